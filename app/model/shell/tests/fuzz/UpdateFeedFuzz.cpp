// The release feed comes from the network: whatever it holds, every release read from it has a
// version of dotted numbers and an http(s) page, and comparing versions orders them.
#include "app/model/shell/UpdateFeed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ambrel;
    const UpdateFeed feed
        = UpdateFeed::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!feed.error.isEmpty() && !feed.releases.empty())
        std::abort();
    for (const UpdateRelease& release : feed.releases) {
        const QString scheme = release.link.scheme();
        if (!isVersionText(release.version) || !release.link.isValid()
            || release.link.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            std::abort();
        if (compareVersions(release.version, release.version) != 0)
            std::abort();
    }
    for (std::size_t i = 1; i < feed.releases.size(); ++i) {
        const QString& a = feed.releases[i - 1].version;
        const QString& b = feed.releases[i].version;
        if (compareVersions(a, b) != -compareVersions(b, a))
            std::abort();
    }
    const auto update = availableUpdate(feed.releases, {QStringLiteral("beta")}, "0.1.0");
    if (update && compareVersions(update->version, "0.1.0") <= 0)
        std::abort();
    return 0;
}
