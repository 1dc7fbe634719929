/*
 * Turns the tidy state's duplicate report into the duplicates screen's texts and choices: which
 * content shows, the summary line, the section texts, group headers, card lines and the recording
 * of a keep choice. Every sum comes from TidyState (duplicateBytes, filesToRemove, keptPath,
 * reclaimableBytes), so these functions only pick and format them. A section holds texts only; its
 * groups are read back from the report through sectionGroups when its files are needed.
 * duplicatesShowKeepHint reuses duplicatesContent, so the hint and the content always agree.
 */
#include "app/model/tidy/DuplicatesSummary.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"
#include "search/ByteSize.h"

#include <QHash>

#include <algorithm>

namespace ambrel {

namespace {

// Joins the parts of the summary, a group header and a card's details line.
const QString separator = QStringLiteral(" \u00B7 ");

QString bytesText(std::int64_t bytes)
{
    return QString::fromStdString(ByteSize::format(bytes));
}

QString toFreeText(std::int64_t bytes)
{
    return localizedWithText("%@ to free", bytesText(bytes));
}

} // namespace

// The order of checks decides: an unready index wins even over an existing report, and a report
// wins over a running search. So with a report and a progress both set, the content is report, and
// progress shows only while no report exists yet.
DuplicatesContent duplicatesContent(bool indexReady, const TidyState& tidy)
{
    if (!indexReady)
        return DuplicatesContent::indexing;
    if (tidy.duplicates)
        return DuplicatesContent::report;
    return tidy.duplicateProgress ? DuplicatesContent::progress : DuplicatesContent::nothing;
}

// The report is checked before the index here, so a report's parts still show while the index is
// not ready; "Waiting for the index" comes only with no report at all.
QString duplicatesSummary(bool indexReady, const TidyState& tidy)
{
    if (!tidy.duplicates)
        return indexReady ? localized("Comparing files…") : localized("Waiting for the index");
    const DuplicateReport& report = *tidy.duplicates;
    if (report.identical.empty() && report.lookAlikes.empty())
        return localized("Nothing to remove");
    // The identical part counts what the sidebar's badge and the clean-up tile count. Look-alike
    // photos are only candidates: named apart, with the size their section's button moves.
    QStringList parts;
    if (!report.identical.empty()) {
        parts << groupCountText(static_cast<std::int64_t>(report.identical.size()))
              << extraCopiesText(tidy.duplicates.totals().extraCopies)
              << toFreeText(tidy.duplicateBytes(DuplicateGroup::Kind::identical));
    }
    if (!report.lookAlikes.empty()) {
        parts << lookAlikeGroupCountText(static_cast<std::int64_t>(report.lookAlikes.size()))
              << bytesText(tidy.duplicateBytes(DuplicateGroup::Kind::lookAlike));
    }
    return parts.join(separator);
}

// The total is clamped and the value is not: done 0 and total 0 give {0, 1}, done 12 and total 10
// give {12, 10}.
std::pair<std::int64_t, std::int64_t> duplicatesProgressBar(const TidyState::Progress& progress)
{
    return {progress.done, std::max<std::int64_t>(progress.total, 1)};
}

// Example: total 0 is busy, done 10 of 10 is busy, done 12 of 10 is busy, done 3 of 10 is not.
bool duplicatesProgressIsBusy(const TidyState::Progress& progress)
{
    return progress.total <= 0 || progress.done >= progress.total;
}

bool duplicatesShowKeepHint(bool indexReady, const TidyState& tidy)
{
    // The && stops before the report is dereferenced unless the content is report, which needs
    // tidy.duplicates to be set; an empty report hides the hint.
    return duplicatesContent(indexReady, tidy) == DuplicatesContent::report
        && !(tidy.duplicates->identical.empty() && tidy.duplicates->lookAlikes.empty());
}

std::vector<DuplicateSection> duplicateSections(const TidyState& tidy)
{
    std::vector<DuplicateSection> sections;
    if (!tidy.duplicates)
        return sections;
    // A kind with no groups adds no section, so the vector holds zero, one or two entries,
    // identical first by the order of the calls below.
    const auto add = [&](const std::vector<DuplicateGroup>& groups, DuplicateGroup::Kind kind) {
        if (groups.empty())
            return;
        const bool identical = kind == DuplicateGroup::Kind::identical;
        // The same sum the summary line shows for this kind, so the button and the summary name
        // one size.
        const std::int64_t bytes = tidy.duplicateBytes(kind);
        sections.push_back({kind,
            identical ? localized("Identical Files") : localized("Look-alike Photos"),
            identical ? QString()
                      : localized("Bursts, resized or re-saved copies, and the same shot as HEIC "
                                  "and JPEG. Check them before trashing."),
            identical ? localizedWithText("Move Extra Copies to Trash (%@)", bytesText(bytes))
                      : localizedWithText("Move Look-alikes to Trash (%@)", bytesText(bytes))});
    };
    add(tidy.duplicates->identical, DuplicateGroup::Kind::identical);
    add(tidy.duplicates->lookAlikes, DuplicateGroup::Kind::lookAlike);
    return sections;
}

const std::vector<DuplicateGroup>& sectionGroups(const TidyState& tidy, DuplicateGroup::Kind kind)
{
    // A static empty vector lets the function return a reference without a report; any other
    // reference points into tidy's report and lives only as long as it does.
    static const std::vector<DuplicateGroup> none;
    if (!tidy.duplicates)
        return none;
    return kind == DuplicateGroup::Kind::identical ? tidy.duplicates->identical
                                                   : tidy.duplicates->lookAlikes;
}

std::vector<FileRecord> sectionFilesToRemove(const TidyState& tidy, DuplicateGroup::Kind kind)
{
    return tidy.filesToRemove(sectionGroups(tidy, kind));
}

QString groupHeaderDetail(const TidyState& tidy, const DuplicateGroup& group)
{
    return groupHeaderDetail(group, tidy.keptPath(group));
}

QString groupHeaderDetail(const DuplicateGroup& group, const std::string& keptPath)
{
    // Example: a group of 3 files gives "3 copies" and the bytes of every copy but the one at
    // keptPath.
    return copiesText(static_cast<std::int64_t>(group.files.size())) + separator
        + toFreeText(group.reclaimableBytes(keptPath));
}

QString copyDetailsText(const FileRecord& file)
{
    QStringList parts;
    // Both sides must be known; a file with only one side gets no pixel part.
    if (file.pixelWidth && file.pixelHeight)
        parts << QString::number(*file.pixelWidth) + QChar(0x00D7)
                + QString::number(*file.pixelHeight);
    parts << sizeText(file) << dateText(file);
    // The no-break spaces go in before the join, so the separator keeps its ordinary spaces and
    // stays a place to wrap.
    for (QString& part : parts)
        part.replace(QLatin1Char(' '), QChar(0x00A0));
    return parts.join(separator);
}

// Two passes: the first counts copies per abbreviated folder, the second names only the copies
// whose folder is counted more than once. Example: copies in ~/A, ~/A and ~/B give their two names
// and an empty string.
std::vector<QString> copyNamesShown(const DuplicateGroup& group)
{
    std::vector<QString> folders;
    folders.reserve(group.files.size());
    QHash<QString, int> copiesIn;
    for (const FileRecord& file : group.files) {
        folders.push_back(abbreviatedFolderPath(file));
        ++copiesIn[folders.back()];
    }
    std::vector<QString> names(group.files.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (copiesIn.value(folders[i]) > 1)
            names[i] = QString::fromStdString(group.files[i].name);
    }
    return names;
}

QString copyAccessibleLabel(const FileRecord& file)
{
    return QString::fromStdString(file.name) + QStringLiteral(", ") + abbreviatedFolderPath(file)
        + QStringLiteral(", ") + sizeText(file);
}

QString keepBadgeText(bool isKept)
{
    return isKept ? localized("Keep") : localized("Trash");
}

void recordKeepChoice(TidyState& tidy, const DuplicateGroup& group, const std::string& path)
{
    // A path outside the group, as from a stale click, leaves the choices untouched.
    const bool member = std::any_of(group.files.begin(), group.files.end(),
        [&](const FileRecord& file) { return file.path == path; });
    if (!member)
        return;
    // Choosing the suggested copy erases the entry instead of storing it, so the group goes on
    // following its suggestion.
    if (path == group.suggestedKeep)
        tidy.keep.erase(group.id);
    else
        tidy.keep[group.id] = path;
}

} // namespace ambrel
