#pragma once
// The indexer's side of the talk with one helper process. The helper speaks only when spoken to:
// first its ready message, then one answer to each request, carrying the request's number. A
// second answer, an answer to another request, bytes while nothing was asked or a frame that
// cannot be read is a fault: from then on nothing the helper says is taken, and it is replaced.

#include "index/extraction/ExtractProtocol.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ambrel {

class ExtractConversation {
public:
    enum class State {
        starting, // waiting for the ready message
        idle, // nothing asked
        asked, // waiting for the answer to the request in hand
        answered, // the answer came: take it
        fault, // the helper spoke out of turn or sent what cannot be read
    };

    State state() const { return state_; }

    // The frame of the request, numbered; the conversation then waits for its answer. When
    // not idle, a fault.
    std::string ask(const ExtractProtocol::Request& request);
    // Takes what the helper sent, in pieces of any size.
    void hear(std::string_view bytes);
    // The answer's payload without its number; the conversation is idle again. Empty unless
    // answered.
    std::string takeAnswer();

private:
    void take(std::string payload);

    State state_ = State::starting;
    std::uint32_t number_ = 0; // of the last request
    std::string answer_;
    ExtractProtocol::FrameReader frames_;
};

} // namespace ambrel
