#include "extract/readers/MediaContainer.h"

#include <cerrno>
#include <unistd.h>

namespace ambrel {
namespace {

int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

} // namespace

int MediaContainer::DescriptorInput::read(void* opaque, uint8_t* buffer, int length)
{
    auto* self = static_cast<DescriptorInput*>(opaque);
    const ssize_t n = ::pread(self->fd, buffer, static_cast<size_t>(length), self->position);
    if (n < 0)
        return AVERROR(errno);
    if (n == 0)
        return AVERROR_EOF;
    self->position += n;
    return static_cast<int>(n);
}

int64_t MediaContainer::DescriptorInput::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<DescriptorInput*>(opaque);
    if (whence & AVSEEK_SIZE)
        return self->size;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        self->position = offset;
        break;
    case SEEK_CUR:
        self->position += offset;
        break;
    case SEEK_END:
        self->position = self->size + offset;
        break;
    default:
        return -1;
    }
    return self->position;
}

MediaContainer::MediaContainer(const std::string& path)
    : file_(path)
{
    if (!file_.isOpen())
        return;
    input_ = DescriptorInput {file_.descriptor(), file_.size()};
    constexpr int bufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (!buffer)
        return;
    io_ = avio_alloc_context(
        buffer, bufferSize, 0, &input_, &DescriptorInput::read, nullptr, &DescriptorInput::seek);
    if (!io_) {
        av_free(buffer);
        return;
    }
    context_ = avformat_alloc_context();
    if (!context_)
        return;
    context_->pb = io_;
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Playlist and concatenation formats (HLS, DASH, ffconcat) open the files and URLs they
    // name, whatever the file's extension: a downloaded file could make us fetch from the
    // network or read other files. Only the bytes of this one file are read.
    context_->io_open = refuseNestedOpen;
    context_->protocol_whitelist = av_strdup("none"); // no such protocol: nothing matches
    if (avformat_open_input(&context_, path.c_str(), nullptr, nullptr) < 0)
        context_ = nullptr; // freed by the failed open
}

MediaContainer::~MediaContainer()
{
    if (context_)
        avformat_close_input(&context_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

AVStream* firstVideoStream(AVFormatContext* context)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

} // namespace ambrel
