// Trash records may be written by any program of the session.
#include "index/platform/FreedesktopTrash.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ambrel::FreedesktopTrash::originalPathFromInfo(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "/mnt/disk");
    return 0;
}
