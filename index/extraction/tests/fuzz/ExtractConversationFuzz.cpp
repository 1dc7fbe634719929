// Plays a helper that a hostile file may have subverted: arbitrary bytes, in pieces, reach the
// indexer's side of the conversation, which asks for files as the client does, one at a time
// or several ahead of their answers, and decodes each answer it takes. Whatever it takes must be
// the answer in turn and within what the index keeps; anything else traps.
#include "index/extraction/ExtractConversation.h"
#include "search/Text.h"

#include <cstddef>
#include <cstdint>
#include <deque>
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

// The first byte chooses the size of the pieces the bytes arrive in (its low six bits) and how
// many requests are made ahead of their answers (its high two: one to four), the second the
// kinds of the first four requests (two bits each, repeating); the rest is what the helper sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::size_t ahead = 1 + data[0] / 64;
    const std::uint8_t kinds = data[1];
    const std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    using State = ExtractConversation::State;
    ExtractConversation conversation;
    std::size_t asked = 0;
    std::deque<Kind> waiting; // the kinds of the requests whose answers were not taken
    for (std::size_t i = 0; i < stream.size() && conversation.state() != State::fault; i += piece) {
        while (conversation.state() != State::starting && waiting.size() < ahead) {
            const Kind kind = static_cast<Kind>(1 + ((kinds >> (2 * (asked % 4))) & 3));
            const Request request {kind, {"/home/u/file", "images", "jpg", false, 0}, 64};
            const auto sent = conversation.ask(request);
            require(splitNumber(std::string_view(sent).substr(4))->number == ++asked);
            waiting.push_back(kind);
        }
        conversation.hear(stream.substr(i, piece));
        while (conversation.state() == State::answered) {
            require(!waiting.empty());
            checkAnswer(waiting.front(), conversation.takeAnswer());
            waiting.pop_front();
        }
        require(
            conversation.state() == State::fault || conversation.unanswered() == waiting.size());
    }
    return 0;
}
