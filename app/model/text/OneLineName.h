#pragma once
// A name for one line of text: each line break (LF, CR, CR LF, vertical tab, form feed, next
// line, line and paragraph separators) drawn as "⏎", so that a file name holding one shows its
// end and extension instead of its first line alone. Names without breaks come back as they are.

#include <QString>

namespace ambrel {

QString oneLineName(const QString& name);

} // namespace ambrel
