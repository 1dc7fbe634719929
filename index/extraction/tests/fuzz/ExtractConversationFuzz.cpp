// Plays a helper that a hostile file may have subverted: arbitrary bytes, in pieces, reach the
// indexer's side of the conversation, which asks for one file after another as the client does
// and decodes each answer it takes. Whatever it takes must be the answer in turn and within what
// the index keeps; anything else traps.
#include "index/extraction/ExtractConversation.h"
#include "search/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ambrel;
using namespace ambrel::ExtractProtocol;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkAnswer(Kind kind, const std::string& payload)
{
    if (kind == Kind::content) {
        const auto reply = decodeContentReply(payload);
        if (!reply || !*reply)
            return;
        const ExtractedContent& content = **reply;
        require(content.tags.size() <= ExtractedContent::maxTags);
        for (const auto& tag : content.tags)
            require(ExtractedContent::isTag(tag));
        if (content.text && content.text->size() > ExtractedContent::maxCharacters)
            require(text::graphemeCount(*content.text) <= ExtractedContent::maxCharacters);
    } else if (kind == Kind::media) {
        const auto reply = decodeMediaReply(payload);
        if (reply && *reply)
            require((*reply)->isInRange());
    } else if (kind == Kind::featurePrint) {
        const auto reply = decodeFeaturePrintReply(payload);
        if (reply && *reply)
            require(FeaturePrint::isValid(**reply));
    } else {
        const auto reply = decodeThumbnailReply(payload);
        if (reply && *reply)
            require((*reply)->isValid());
    }
}

} // namespace

// The first byte chooses the size of the pieces the bytes arrive in, the second the kinds of the
// first four requests (two bits each, repeating); the rest is what the helper sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::uint8_t kinds = data[1];
    const std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    using State = ExtractConversation::State;
    ExtractConversation conversation;
    std::size_t asked = 0;
    Kind kind = Kind::content;
    for (std::size_t i = 0; i < stream.size() && conversation.state() != State::fault; i += piece) {
        if (conversation.state() == State::idle) {
            kind = static_cast<Kind>(1 + ((kinds >> (2 * (asked % 4))) & 3));
            const Request request {kind, {"/home/u/file", "images", "jpg", false, 0}, 64};
            const auto sent = conversation.ask(request);
            require(splitNumber(std::string_view(sent).substr(4))->number == ++asked);
        }
        conversation.hear(stream.substr(i, piece));
        if (conversation.state() == State::answered)
            checkAnswer(kind, conversation.takeAnswer());
        require(conversation.state() != State::answered);
    }
    return 0;
}
