// The translation of inotify event buffers over arbitrary bytes: cut records, unknown watches and
// odd masks never crash it, and every event it gives lies at or below the root.
#include "index/platform/InotifyWatchTree.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ambrel;
    int next = 1;
    InotifyWatchTree::Calls calls {
        [&next](const std::string& path, std::uint32_t) {
            // Only the root and a few names below it "exist" as watchable folders.
            return path.size() < 40 && next < 8 ? next++ : -ENOENT;
        },
        [](int) {},
    };
    const std::string root = "/nonexistent-fuzz-root";
    InotifyWatchTree tree({root}, calls, {});
    tree.watchAll();
    const auto events = tree.translate(
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size));
    for (const auto& event : events) {
        if (event.path.compare(0, root.size(), root) != 0)
            std::abort();
    }
    return 0;
}
