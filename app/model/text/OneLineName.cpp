/*
 * Replaces each line break in a name with "⏎". It rebuilds the string only when a scan finds at
 * least one break.
 */
#include "app/model/text/OneLineName.h"

#include <algorithm>

namespace ambrel {

QString oneLineName(const QString& name)
{
    const auto isBreak = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x0085 || u == 0x2028
            || u == 0x2029;
    };
    // A name without breaks is returned as it is, with no rebuilt copy.
    if (std::none_of(name.begin(), name.end(), isBreak))
        return name;
    QString line;
    line.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isBreak(name[i])) {
            line += name[i];
            continue;
        }
        // The pair check counts CR LF once, so "a\r\nb" gives "a⏎b".
        line += QChar(0x23CE);
        // CR LF is one break.
        if (name[i] == u'\r' && i + 1 < name.size() && name[i + 1] == u'\n')
            ++i;
    }
    return line;
}

} // namespace ambrel
