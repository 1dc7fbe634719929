// Application bundles come from anywhere; their Info.plist is read while analysing.
#include "index/tidy/BundleIdentifier.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ambrel::BundleIdentifier::fromInfoPlist(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
