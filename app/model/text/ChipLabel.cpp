/*
 * Turns each chip of a search query into the facet the browser removes and the text it shows,
 * taking that text from the query's own values where there is one and from the chip's stored label
 * otherwise. chipLabels walks query.chips() in their order and calls make once per chip, so both
 * the order and the facets are the query's. hash combines the facet's hash with the label's, so
 * two ChipLabels that compare equal always hash equal, as the std::hash specialization needs.
 */
#include "app/model/text/ChipLabel.h"

#include "app/model/text/DisplayText.h"
#include "core/Hasher.h"
#include "search/ByteSize.h"

#include <QHashFunctions>

namespace ambrel {

ChipLabel ChipLabel::make(const QueryChip& chip, const SearchQuery& query)
{
    const QString ownLabel = QString::fromStdString(chip.label);
    QString label;
    switch (chip.facet.which) {
    case QueryFacet::Case::kind:
        // A kind facet with no file kind falls back to the chip's own label, like the date, source
        // and device cases below.
        label = chip.facet.fileKind ? localizedPluralTitle(*chip.facet.fileKind) : ownLabel;
        break;
    case QueryFacet::Case::term:
        label = localizedWithText("\u201c%@\u201d", QString::fromStdString(chip.facet.text));
        break;
    case QueryFacet::Case::date:
        label = query.date ? localizedTitle(*query.date) : ownLabel;
        break;
    // Unlike those cases, a size chip whose query has no minimum does not fall back: value_or(0)
    // formats zero bytes after the sign.
    case QueryFacet::Case::minSize:
        // Byte counts read the same in every locale.
        label = QStringLiteral("\u2265 ")
            + QString::fromStdString(ByteSize::format(query.minSize.value_or(0)));
        break;
    case QueryFacet::Case::maxSize:
        label = QStringLiteral("\u2264 ")
            + QString::fromStdString(ByteSize::format(query.maxSize.value_or(0)));
        break;
    case QueryFacet::Case::source:
        label = query.source ? chipTitle(*query.source) : ownLabel;
        break;
    case QueryFacet::Case::device:
        label = query.device ? localizedTitle(*query.device) : ownLabel;
        break;
    case QueryFacet::Case::minDuration:
        label = minimumDurationText(query.minDuration.value_or(0));
        break;
    }
    return {chip.facet, label};
}

std::size_t ChipLabel::hash() const
{
    Hasher hasher;
    // Both hashes are widened to 64 bits first, so the Hasher gets the same input width whatever
    // the width of std::size_t or of Qt's hash type.
    hasher.add(static_cast<std::uint64_t>(facet.hash()));
    hasher.add(static_cast<std::uint64_t>(qHash(label)));
    return hasher.result();
}

std::vector<ChipLabel> chipLabels(const SearchQuery& query)
{
    std::vector<ChipLabel> labels;
    for (const QueryChip& chip : query.chips())
        labels.push_back(ChipLabel::make(chip, query));
    return labels;
}

} // namespace ambrel
