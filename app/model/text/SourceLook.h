#pragma once

// SourceLook: the symbol and tint of a download source on its own (the downloads screen's tiles,
// the From menu, a file's source in lists): the known sources' own, a globe in teal for a
// website, green for any download; a known source without an entry of its own takes the
// download arrow, or the accent colour. Symbols and tints are the names the views map to icons
// and colours, as for destinations.

#include "search/SourceFilter.h"

#include <QString>

namespace ambrel {

QString sourceSymbol(const SourceFilter& source);
QString sourceTint(const SourceFilter& source);

} // namespace ambrel
