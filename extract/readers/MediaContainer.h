#pragma once
// An FFmpeg container opened on one untrusted file. FFmpeg reads only through our descriptor
// (opened without touching the access time) and never opens anything itself: playlist and
// concatenation formats that name other files or URLs are refused.

#include "index/platform/QuietFile.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ambrel {

class MediaContainer {
public:
    // context() is null when the file cannot be opened or is no container FFmpeg reads.
    explicit MediaContainer(const std::string& path);
    ~MediaContainer();
    MediaContainer(const MediaContainer&) = delete;
    MediaContainer& operator=(const MediaContainer&) = delete;

    AVFormatContext* context() const { return context_; }

private:
    // FFmpeg reads through our descriptor instead of opening the path itself.
    struct DescriptorInput {
        int fd;
        std::int64_t size;
        std::int64_t position = 0;

        static int read(void* opaque, uint8_t* buffer, int length);
        static int64_t seek(void* opaque, int64_t offset, int whence);
    };

    QuietFile file_;
    DescriptorInput input_ {-1, 0};
    AVIOContext* io_ = nullptr;
    AVFormatContext* context_ = nullptr;
};

// The first video track that is not an attached cover picture; null when there is none.
AVStream* firstVideoStream(AVFormatContext* context);

} // namespace ambrel
