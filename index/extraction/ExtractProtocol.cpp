/*
 * Encodes and decodes the messages between the indexer and its extraction helpers. Each message is
 * a frame: a 4-byte little-endian length, then the payload. numbered puts a 4-byte number between
 * the two, and splitNumber takes it off again. Writer and Reader lay out little-endian integers,
 * bit-copied doubles and strings prefixed with a u32 length. Each decoder returns nullopt on
 * short, trailing or out-of-range bytes, and keeps a malformed reply (outer optional empty) apart
 * from one that found nothing (inner optional empty). FrameReader buffers the bytes that came and
 * cuts whole frames out of them.
 */
#include "index/extraction/ExtractProtocol.h"

#include "search/Text.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace ambrel::ExtractProtocol {
namespace {

class Writer {
public:
    Writer& byte(std::uint8_t value)
    {
        out_.push_back(static_cast<char>(value));
        return *this;
    }
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    Writer& u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    Writer& u64(std::uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    // The double's bit pattern is sent as is, so Reader::f64 gets back exactly the same value.
    Writer& f64(double value) { return u64(std::bit_cast<std::uint64_t>(value)); }
    // A u32 byte count, then the raw bytes with no terminator, so a string may hold any byte.
    Writer& string(std::string_view value)
    {
        u32(static_cast<std::uint32_t>(value.size()));
        out_.append(value);
        return *this;
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Each read returns false when the data runs short or is out of range; every caller then gives up
// on the whole message, so what a failed read consumed does not matter.
class Reader {
public:
    explicit Reader(std::string_view data)
        : data_(data)
    {
    }
    bool byte(std::uint8_t& value)
    {
        if (data_.empty())
            return false;
        value = static_cast<std::uint8_t>(data_[0]);
        data_.remove_prefix(1);
        return true;
    }
    bool u32(std::uint32_t& value)
    {
        std::uint64_t wide = 0;
        if (!fixed(4, wide))
            return false;
        // fixed(4) never sets bits above the low 32, so the narrowing cast loses nothing.
        value = static_cast<std::uint32_t>(wide);
        return true;
    }
    bool u64(std::uint64_t& value) { return fixed(8, value); }
    bool i64(std::int64_t& value)
    {
        std::uint64_t raw = 0;
        if (!u64(raw))
            return false;
        // Two's complement bit copy: raw 0xFFFFFFFFFFFFFFFF becomes -1.
        value = std::bit_cast<std::int64_t>(raw);
        return true;
    }
    bool f64(double& value)
    {
        std::uint64_t raw = 0;
        if (!u64(raw))
            return false;
        value = std::bit_cast<double>(raw);
        return true;
    }
    bool string(std::string& value)
    {
        std::uint32_t length = 0;
        // A length claiming more than remains fails before substr, e.g. 1000 with 10 bytes left.
        if (!u32(length) || length > data_.size())
            return false;
        value.assign(data_.substr(0, length));
        data_.remove_prefix(length);
        return true;
    }
    bool flag(bool& value)
    {
        std::uint8_t raw = 0;
        // Only 0 or 1 is a flag, so a byte of 2 makes the message malformed and encoders must
        // write exactly 1 for true.
        if (!byte(raw) || raw > 1)
            return false;
        value = raw == 1;
        return true;
    }
    bool atEnd() const { return data_.empty(); }

private:
    // Nothing is consumed when too few bytes remain; the bytes 04 03 02 01 give 0x01020304.
    bool fixed(int bytes, std::uint64_t& value)
    {
        if (data_.size() < static_cast<std::size_t>(bytes))
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t(static_cast<std::uint8_t>(data_[static_cast<std::size_t>(i)]))
                << (8 * i);
        data_.remove_prefix(static_cast<std::size_t>(bytes));
        return true;
    }

    std::string_view data_;
};

// One bit per optional media field; all six together make 63, the bound decodeMediaReply checks.
enum MediaField : std::uint8_t {
    width = 1,
    height = 2,
    duration = 4,
    make = 8,
    model = 16,
    pages = 32,
};

// How a reply begins: its kind, then whether anything was found.
enum class ReplyHead { malformed, nothingFound, found };

// A reply that says nothing was found must end there.
ReplyHead readReplyHead(Reader& reader, Kind kind)
{
    std::uint8_t head = 0;
    bool found = false;
    // The first byte must be the expected kind, so a reply of another kind counts as malformed.
    if (!reader.byte(head) || head != std::uint8_t(kind) || !reader.flag(found))
        return ReplyHead::malformed;
    // For a content reply, the bytes [kind, 0] mean nothing found, and [kind, 0, x] are malformed.
    if (!found)
        return reader.atEnd() ? ReplyHead::nothingFound : ReplyHead::malformed;
    return ReplyHead::found;
}

} // namespace

bool sendAll(int socket, std::string_view data)
{
    while (!data.empty()) {
        // send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL
        // makes a closed peer an error return rather than SIGPIPE, and EINTR is retried.
        const ssize_t n = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 is treated as failure so the loop cannot spin.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string frame(std::string_view payload)
{
    Writer writer;
    // A 10-byte payload gives a 14-byte frame.
    writer.u32(static_cast<std::uint32_t>(payload.size()));
    std::string out = writer.take();
    out.append(payload);
    return out;
}

std::string encodeRequest(const Request& request)
{
    Writer writer;
    // The field order must match decodeRequest: kind, path, category, extension, the cloud-only
    // flag, and the side only for thumbnails.
    writer.byte(static_cast<std::uint8_t>(request.kind))
        .string(request.target.path)
        .string(request.target.category)
        .string(request.target.fileExtension)
        .byte(request.target.isCloudOnly ? 1 : 0);
    if (request.kind == Kind::thumbnail)
        writer.u32(static_cast<std::uint32_t>(request.side));
    return frame(writer.take());
}

std::string encodeReady()
{
    Writer writer;
    // Exactly one byte, which is the only form decodeReady accepts.
    writer.byte(static_cast<std::uint8_t>(Kind::ready));
    return frame(writer.take());
}

std::string encodeContentReply(const std::optional<ExtractedContent>& content)
{
    Writer writer;
    // The kind byte and the found flag form the head that readReplyHead checks.
    writer.byte(static_cast<std::uint8_t>(Kind::content)).byte(content ? 1 : 0);
    if (content) {
        // The text flag keeps "no text" apart from an empty text.
        writer.byte(content->text ? 1 : 0);
        if (content->text)
            writer.string(*content->text);
        writer.u32(static_cast<std::uint32_t>(content->tags.size()));
        for (const auto& tag : content->tags)
            writer.string(tag);
    }
    return frame(writer.take());
}

std::string encodeMediaReply(const std::optional<MediaMetadata>& media)
{
    Writer writer;
    writer.byte(static_cast<std::uint8_t>(Kind::media)).byte(media ? 1 : 0);
    if (media) {
        // The mask names the fields present, and their values follow in the same order the decoder
        // reads them: width, height, duration, make, model, pages.
        std::uint8_t mask = 0;
        mask |= media->pixelWidth ? width : 0;
        mask |= media->pixelHeight ? height : 0;
        mask |= media->duration ? duration : 0;
        mask |= media->deviceMake ? make : 0;
        mask |= media->deviceModel ? model : 0;
        mask |= media->pageCount ? pages : 0;
        writer.byte(mask);
        if (media->pixelWidth)
            writer.u64(static_cast<std::uint64_t>(*media->pixelWidth));
        if (media->pixelHeight)
            writer.u64(static_cast<std::uint64_t>(*media->pixelHeight));
        if (media->duration)
            writer.f64(*media->duration);
        if (media->deviceMake)
            writer.string(*media->deviceMake);
        if (media->deviceModel)
            writer.string(*media->deviceModel);
        if (media->pageCount)
            writer.u64(static_cast<std::uint64_t>(*media->pageCount));
    }
    return frame(writer.take());
}

std::string encodeFeaturePrintReply(const std::optional<FeaturePrint::Data>& print)
{
    Writer writer;
    writer.byte(static_cast<std::uint8_t>(Kind::featurePrint)).byte(print ? 1 : 0);
    if (print)
        writer.string(
            std::string_view(reinterpret_cast<const char*>(print->data()), print->size()));
    return frame(writer.take());
}

std::optional<Request> decodeRequest(std::string_view payload)
{
    Reader reader(payload);
    std::uint8_t kind = 0;
    Request request;
    // Only kind values from content through thumbnail are accepted as requests.
    if (!reader.byte(kind) || kind < std::uint8_t(Kind::content)
        || kind > std::uint8_t(Kind::thumbnail))
        return std::nullopt;
    request.kind = static_cast<Kind>(kind);
    if (!reader.string(request.target.path) || !reader.string(request.target.category)
        || !reader.string(request.target.fileExtension) || !reader.flag(request.target.isCloudOnly))
        return std::nullopt;
    if (request.kind == Kind::thumbnail) {
        std::uint32_t side = 0;
        // The side must lie within 1...Thumbnail::maxSide, the range thumbnail() documents.
        if (!reader.u32(side) || side < 1 || side > std::uint32_t(Thumbnail::maxSide))
            return std::nullopt;
        request.side = static_cast<int>(side);
    }
    // Trailing bytes after the last field make the request malformed.
    if (!reader.atEnd())
        return std::nullopt;
    // A path is handed to open(): it must be absolute and hold no NUL byte.
    if (request.target.path.empty() || request.target.path[0] != '/'
        || request.target.path.find('\0') != std::string::npos)
        return std::nullopt;
    return request;
}

bool decodeReady(std::string_view payload)
{
    return payload.size() == 1
        && static_cast<std::uint8_t>(payload[0]) == std::uint8_t(Kind::ready);
}

std::optional<std::optional<ExtractedContent>> decodeContentReply(std::string_view payload)
{
    Reader reader(payload);
    const ReplyHead head = readReplyHead(reader, Kind::content);
    if (head == ReplyHead::malformed)
        return std::nullopt;
    if (head == ReplyHead::nothingFound)
        return std::optional<ExtractedContent>();
    ExtractedContent content;
    bool hasText = false;
    if (!reader.flag(hasText))
        return std::nullopt;
    if (hasText) {
        std::string text;
        if (!reader.string(text))
            return std::nullopt;
        content.text = std::move(text);
    }
    std::uint32_t count = 0;
    // The count is bounded before the loop, so a huge claimed count is refused at once.
    if (!reader.u32(count) || count > ExtractedContent::maxTags)
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string tag;
        // Each tag must pass ExtractedContent::isTag, or the whole reply is dropped.
        if (!reader.string(tag) || !ExtractedContent::isTag(tag))
            return std::nullopt;
        content.tags.push_back(std::move(tag));
    }
    if (!reader.atEnd())
        return std::nullopt;
    // No more than the index keeps: every character holds at least one byte, so a text of at
    // most maxCharacters bytes is whole.
    if (content.text && content.text->size() > ExtractedContent::maxCharacters)
        content.text = text::graphemePrefix(*content.text, ExtractedContent::maxCharacters);
    return std::optional<ExtractedContent>(std::move(content));
}

std::optional<std::optional<MediaMetadata>> decodeMediaReply(std::string_view payload)
{
    Reader reader(payload);
    const ReplyHead head = readReplyHead(reader, Kind::media);
    if (head == ReplyHead::malformed)
        return std::nullopt;
    if (head == ReplyHead::nothingFound)
        return std::optional<MediaMetadata>();
    std::uint8_t mask = 0;
    // A mask above 63 sets a bit that no field has.
    if (!reader.byte(mask) || mask > 63)
        return std::nullopt;
    MediaMetadata media;
    // A field is read only when its bit is set; fields that are absent stay empty.
    auto integer = [&](std::uint8_t bit, std::optional<std::int64_t>& field) {
        if (!(mask & bit))
            return true;
        std::int64_t value = 0;
        if (!reader.i64(value))
            return false;
        field = value;
        return true;
    };
    auto text = [&](std::uint8_t bit, std::optional<std::string>& field) {
        if (!(mask & bit))
            return true;
        std::string value;
        if (!reader.string(value))
            return false;
        field = std::move(value);
        return true;
    };
    if (!integer(width, media.pixelWidth) || !integer(height, media.pixelHeight))
        return std::nullopt;
    if (mask & duration) {
        double value = 0;
        if (!reader.f64(value))
            return std::nullopt;
        media.duration = value;
    }
    // isInRange is checked only after every field was read and no bytes remain.
    if (!text(make, media.deviceMake) || !text(model, media.deviceModel)
        || !integer(pages, media.pageCount) || !reader.atEnd() || !media.isInRange())
        return std::nullopt;
    return std::optional<MediaMetadata>(std::move(media));
}

std::optional<std::optional<FeaturePrint::Data>> decodeFeaturePrintReply(std::string_view payload)
{
    Reader reader(payload);
    const ReplyHead head = readReplyHead(reader, Kind::featurePrint);
    if (head == ReplyHead::malformed)
        return std::nullopt;
    if (head == ReplyHead::nothingFound)
        return std::optional<FeaturePrint::Data>();
    std::string bytes;
    if (!reader.string(bytes) || !reader.atEnd())
        return std::nullopt;
    FeaturePrint::Data print(bytes.begin(), bytes.end());
    // Only a valid print or the not-an-image marker is kept.
    if (!FeaturePrint::isValid(print) && !FeaturePrint::isNotAnImage(print))
        return std::nullopt;
    return std::optional<FeaturePrint::Data>(std::move(print));
}

std::string encodeThumbnailReply(const std::optional<Thumbnail>& thumbnail)
{
    Writer writer;
    // An invalid thumbnail goes out as nothing found, since decodeThumbnailReply would treat it as
    // malformed.
    const bool found = thumbnail && thumbnail->isValid();
    writer.byte(static_cast<std::uint8_t>(Kind::thumbnail)).byte(found ? 1 : 0);
    if (found) {
        writer.u32(static_cast<std::uint32_t>(thumbnail->width))
            .u32(static_cast<std::uint32_t>(thumbnail->height))
            .string(thumbnail->pixels);
    }
    return frame(writer.take());
}

std::optional<std::optional<Thumbnail>> decodeThumbnailReply(std::string_view payload)
{
    Reader reader(payload);
    const ReplyHead head = readReplyHead(reader, Kind::thumbnail);
    if (head == ReplyHead::malformed)
        return std::nullopt;
    if (head == ReplyHead::nothingFound)
        return std::optional<Thumbnail>();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Thumbnail thumbnail;
    // Both sides are capped at maxSide before the cast to int, so the cast cannot overflow.
    if (!reader.u32(width) || !reader.u32(height) || width > std::uint32_t(Thumbnail::maxSide)
        || height > std::uint32_t(Thumbnail::maxSide) || !reader.string(thumbnail.pixels)
        || !reader.atEnd())
        return std::nullopt;
    thumbnail.width = static_cast<int>(width);
    thumbnail.height = static_cast<int>(height);
    if (!thumbnail.isValid())
        return std::nullopt;
    return std::optional<Thumbnail>(std::move(thumbnail));
}

std::string numbered(std::uint32_t number, std::string_view frame)
{
    Writer writer;
    writer.u32(static_cast<std::uint32_t>(frame.size())).u32(number);
    std::string out = writer.take();
    // Drops the old length prefix. The new length is the old frame's whole size: a 10-byte payload
    // framed in 14 bytes becomes length 14, the number, and then those 10 bytes. A frame shorter
    // than 4 bytes makes substr throw.
    out.append(frame.substr(4));
    return out;
}

std::optional<Numbered> splitNumber(std::string_view payload)
{
    Reader reader(payload);
    std::uint32_t number = 0;
    if (!reader.u32(number))
        return std::nullopt;
    // The payload is a view into the caller's buffer and must be copied before that buffer goes.
    return Numbered {number, payload.substr(4)};
}

std::optional<std::string> FrameReader::next()
{
    // A broken reader stays broken, since nothing here clears broken_.
    if (broken_ || buffer_.size() < 4)
        return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= std::uint32_t(static_cast<std::uint8_t>(buffer_[static_cast<std::size_t>(i)]))
            << (8 * i);
    // An oversized length is refused at once rather than buffered toward.
    if (length > maxPayload) {
        broken_ = true;
        return std::nullopt;
    }
    if (buffer_.size() < 4 + std::size_t(length))
        return std::nullopt;
    std::string payload = buffer_.substr(4, length);
    // The bytes left start the next frame.
    buffer_.erase(0, 4 + std::size_t(length));
    return payload;
}

} // namespace ambrel::ExtractProtocol
