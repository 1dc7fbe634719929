// The desktop's recently-used list is written by any application of the session.
#include "index/platform/RecentlyUsedFiles.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xbel(reinterpret_cast<const char*>(data), qsizetype(size));
    ambrel::RecentlyUsedFiles::parse(xbel);
    ambrel::RecentlyUsedFiles::parseTimestamp(std::string_view(xbel.constData(), size));
    return 0;
}
