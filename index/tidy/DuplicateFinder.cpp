/*
 * Holds the ranking and grouping helpers of duplicate finding: which member of a group to keep,
 * whether a name reads like a copy, the quick hash, group ordering and look-alike group building.
 * chooseKeep over records builds KeepFacts views into those records and defers to the KeepFacts
 * overload, so both use one ranking; the views live only for that call. looksLikeCopy supplies the
 * copy-named rank. quickHash is the only function here that touches a file, and it does so through
 * FileHasher.
 */
#include "index/tidy/DuplicateFinder.h"

#include "index/platform/PathText.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ambrel::DuplicateFinder {
namespace {

// Counts non-empty components, so "/a//b/" and "a/b" both give 2.
std::size_t pathDepth(std::string_view path)
{
    std::size_t depth = 0;
    bool inComponent = false;
    for (const char c : path) {
        if (c == '/') {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++depth;
        }
    }
    return depth;
}

} // namespace

const FileRecord& chooseKeep(
    const std::vector<FileRecord>& files, const std::optional<std::string>& downloadsFolder)
{
    std::vector<KeepFacts> facts;
    facts.reserve(files.size());
    for (const FileRecord& file : files)
        facts.push_back({file.path, file.name, file.createdAt.value_or(file.modifiedAt)});
    // `facts` holds one entry per record in the same order, so the returned number indexes `files`
    // too.
    return files[chooseKeep(facts, downloadsFolder)];
}

std::size_t chooseKeep(
    const std::vector<KeepFacts>& files, const std::optional<std::string>& downloadsFolder)
{
    std::optional<std::string> prefix;
    if (downloadsFolder) {
        // A slash is appended so "/Downloads" does not also match "/Downloads2/x". An empty folder
        // becomes "/", which every absolute path starts with.
        prefix = *downloadsFolder;
        if (prefix->empty() || prefix->back() != '/')
            prefix->push_back('/');
    }
    struct Traits {
        bool inFolder;
        bool copyNamed;
        std::size_t depth;
        double date;
    };
    const auto traitsOf = [&](const KeepFacts& file) {
        return Traits {prefix && file.path.starts_with(*prefix), looksLikeCopy(file.name),
            pathDepth(file.path), file.date};
    };
    // The first member starts as best and is replaced only by a strictly better one, so a full tie
    // keeps the earlier member. Example: "~/Downloads/a.pdf" against "~/Docs/a copy.pdf": the
    // folder test decides first, so the Docs file is kept despite its copy name.
    std::size_t best = 0;
    Traits bestTraits = traitsOf(files.front());
    for (std::size_t i = 1; i < files.size(); ++i) {
        const Traits candidate = traitsOf(files[i]);
        bool better = false;
        if (candidate.inFolder != bestTraits.inFolder)
            better = !candidate.inFolder;
        else if (candidate.copyNamed != bestTraits.copyNamed)
            better = !candidate.copyNamed;
        else if (candidate.depth != bestTraits.depth)
            better = candidate.depth < bestTraits.depth;
        else
            better = candidate.date < bestTraits.date;
        if (better) {
            best = i;
            bestTraits = candidate;
        }
    }
    return best;
}

bool looksLikeCopy(std::string_view name)
{
    // Lower-cased and stripped of its extension, so "Report Copy.PDF" is tested as "report copy".
    const std::string lowered = PathText::lowerCased(PathText::withoutExtension(name));
    const std::string_view text = lowered;
    // The byte length of the decimal digit (of any script, as a regular expression's \d) that
    // ends `s`, or 0.
    const auto trailingDigit = [](std::string_view s) -> std::size_t {
        if (s.empty())
            return 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
        auto at = std::int32_t(s.size());
        UChar32 c = 0;
        // Steps back one code point from the end. An ill-formed sequence gives a negative code
        // point, which counts as no digit.
        U8_PREV(bytes, 0, at, c);
        return c >= 0 && u_isdigit(c) ? s.size() - std::size_t(at) : 0;
    };
    const auto withoutDigits = [&](std::string_view s) {
        // Strips every trailing digit, for example "photo 12" becomes "photo ".
        while (const std::size_t digit = trailingDigit(s))
            s.remove_suffix(digit);
        return s;
    };
    // " word( \d+)?$"
    const auto endsWithWord = [&](std::string_view word) {
        if (text.ends_with(word))
            return true;
        const std::string_view rest = withoutDigits(text);
        // The size check demands at least one stripped digit. Example: "report copy 2" strips to
        // "report copy ", which ends with " copy ".
        return rest.size() < text.size() && rest.ends_with(std::string(word) + " ");
    };
    // " \(\d+\)$"
    const auto endsWithNumberInBrackets = [&] {
        if (!text.ends_with(')'))
            return false;
        const std::string_view inside = text.substr(0, text.size() - 1);
        const std::string_view rest = withoutDigits(inside);
        // Example: "report (1)" gives the inside "report (1", which strips to "report (", so it
        // matches; "report ()" strips nothing and does not.
        return rest.size() < inside.size() && rest.ends_with(" (");
    };
    // "[-_ ]\d$"
    const auto endsWithSeparatedDigit = [&] {
        const std::size_t digit = trailingDigit(text);
        // Only one trailing digit is tested: "photo_3" matches, but in "photo_12" the byte before
        // "2" is "1", so it does not. The length test keeps a bare "7" from matching.
        return digit > 0 && text.size() > digit
            && std::string_view("-_ ").find(text[text.size() - digit - 1])
            != std::string_view::npos;
    };
    // Besides the suffix forms, a name beginning "kopia " also counts.
    return endsWithWord(" copy") || endsWithWord(" kopia") || text.starts_with("kopia ")
        || endsWithNumberInBrackets() || endsWithSeparatedDigit();
}

std::optional<std::string> quickHash(const std::string& path, std::int64_t size)
{
    const auto digest = FileHasher::quick(path, size);
    // None when FileHasher cannot read the file; otherwise the digest as hex.
    return digest ? std::optional(hexDigest(*digest)) : std::nullopt;
}

std::string hexDigest(const FileHasher::Digest& digest)
{
    return FileHasher::hex(digest);
}

void sortByReclaimableBytes(std::vector<DuplicateGroup>& groups)
{
    // The sort is stable, so groups with equal reclaimable bytes keep their incoming order.
    std::stable_sort(groups.begin(), groups.end(),
        [](const auto& a, const auto& b) { return a.reclaimableBytes() > b.reclaimableBytes(); });
}

DuplicateGroup makeLookAlikeGroup(
    const std::vector<std::size_t>& cluster, const std::vector<LookAlikeCandidate>& candidates)
{
    const auto area = [](const FileRecord& file) {
        // A missing dimension counts as 0, so a photo without dimensions loses to any that has
        // both.
        return file.pixelWidth.value_or(0) * file.pixelHeight.value_or(0);
    };
    // Starts at the first member and switches only on a strictly better one, so ties keep the
    // lowest candidate number.
    std::size_t keep = cluster.front();
    for (const std::size_t member : cluster) {
        const FileRecord& best = candidates[keep].record;
        const FileRecord& file = candidates[member].record;
        bool better = false;
        if (area(file) != area(best))
            better = area(file) > area(best);
        else if (file.size != best.size)
            better = file.size > best.size;
        else
            better = file.modifiedAt < best.modifiedAt;
        if (better)
            keep = member;
    }
    DuplicateGroup group;
    group.kind = DuplicateGroup::Kind::lookAlike;
    group.suggestedKeep = candidates[keep].record.path;
    // The id is built from the keep's path, so a cluster gets the same id whenever it keeps the
    // same photo.
    group.id = "look-alike:" + group.suggestedKeep;
    // The keep goes first, then the other members in cluster order. A member whose path equals the
    // keep's is not added a second time.
    group.files.push_back(candidates[keep].record);
    for (const std::size_t member : cluster) {
        if (candidates[member].record.path != group.suggestedKeep)
            group.files.push_back(candidates[member].record);
    }
    return group;
}

} // namespace ambrel::DuplicateFinder
