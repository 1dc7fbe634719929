#pragma once
// The messages between the indexer and the ambrel-extract helper. Each message is one frame: a
// 32-bit little-endian payload length, then the payload. Payloads are built from bytes, 32-bit
// little-endian counts, 64-bit little-endian integers and doubles, and strings (a count, then
// that many bytes). Decoders accept exactly one well-formed payload and nothing else: a reply
// that does not decode counts as a failed extraction. After the ready message, each request and
// its reply travel numbered: the payload begins with the request's number (see numbered), so an
// answer is known to be the one to the request in hand.

#include "index/extraction/ExtractedContent.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/extraction/FeaturePrint.h"
#include "index/extraction/MediaMetadata.h"
#include "index/extraction/Thumbnail.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::ExtractProtocol {

// Longest payload either side sends or accepts.
constexpr std::uint32_t maxPayload = 32u << 20;

enum class Kind : std::uint8_t {
    ready = 0,
    content = 1,
    media = 2,
    featurePrint = 3,
    thumbnail = 4,
};

struct Request {
    Kind kind = Kind::content;
    ExtractionTarget target; // modifiedAt is not sent: the helper does not need it
    int side = 0; // thumbnail only: the longest side wanted, in pixels (1...Thumbnail::maxSide)
};

// A whole frame (length and payload) for each message.
std::string frame(std::string_view payload);
std::string encodeRequest(const Request& request);
std::string encodeReady();
std::string encodeContentReply(const std::optional<ExtractedContent>& content);
std::string encodeMediaReply(const std::optional<MediaMetadata>& media);
std::string encodeFeaturePrintReply(const std::optional<FeaturePrint::Data>& print);
// An invalid thumbnail is sent as nothing found.
std::string encodeThumbnailReply(const std::optional<Thumbnail>& thumbnail);

// Payload decoders (without the length).
std::optional<Request> decodeRequest(std::string_view payload);
bool decodeReady(std::string_view payload);
// The outer optional is absent when the payload is malformed; the inner one is the answer.
// More tags than the index keeps, or a tag that is not a label, makes the payload malformed; a
// text longer than the index keeps is cut there.
std::optional<std::optional<ExtractedContent>> decodeContentReply(std::string_view payload);
// A value outside its field's range (MediaMetadata::isInRange) makes the payload malformed.
std::optional<std::optional<MediaMetadata>> decodeMediaReply(std::string_view payload);
// A print that is neither in the current stored form nor the not-an-image mark makes the
// payload malformed.
std::optional<std::optional<FeaturePrint::Data>> decodeFeaturePrintReply(std::string_view payload);
// A thumbnail that is not valid (see Thumbnail::isValid) makes the payload malformed.
std::optional<std::optional<Thumbnail>> decodeThumbnailReply(std::string_view payload);

// The frame with `number` put before its payload.
std::string numbered(std::uint32_t number, std::string_view frame);
struct Numbered {
    std::uint32_t number = 0;
    std::string_view payload; // the message without its number
};
// The number and message of a numbered payload; nothing when it is too short to hold one.
std::optional<Numbered> splitNumber(std::string_view payload);

// Writes all of data to a socket, retrying short writes and EINTR, without raising SIGPIPE.
bool sendAll(int socket, std::string_view data);

// Splits a byte stream into payloads: feed it what was read, then take payloads while there are.
class FrameReader {
public:
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole payload, or nothing when more bytes are needed or the stream is broken.
    std::optional<std::string> next();
    // A length above maxPayload was announced: the stream cannot be trusted any more.
    bool broken() const { return broken_; }
    // Bytes fed and not yet taken as a payload (the start of a frame still coming).
    bool holdsBytes() const { return !buffer_.empty(); }

private:
    std::string buffer_;
    bool broken_ = false;
};

} // namespace ambrel::ExtractProtocol
