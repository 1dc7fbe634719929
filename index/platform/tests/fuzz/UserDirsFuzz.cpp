// user-dirs.dirs parsing over arbitrary text: every folder it yields is absolute.
#include "index/platform/XdgUserDirectories.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Whatever the text, each of the six folders must be non-empty and start with '/';
    // "/home/user" is passed as the home folder.
    const auto folders = ambrel::XdgUserDirectories::parse(text, "/home/user");
    for (const auto* folder : {&folders.desktop, &folders.documents, &folders.download,
             &folders.pictures, &folders.videos, &folders.music}) {
        // abort makes the fuzzer record the input as a failure.
        if (folder->empty() || folder->front() != '/')
            std::abort();
    }
    return 0;
}
