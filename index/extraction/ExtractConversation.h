#pragma once
// The indexer's side of the talk with one helper process. The helper speaks only when spoken to:
// first its ready message, then one answer to each request, carrying the request's number, in
// the order the requests were made (the next requests may be made before the answers to the
// earlier ones came). A second answer, an answer to another request, bytes while nothing was
// asked or a frame that cannot be read is a fault: from then on nothing the helper says is
// taken, and it is replaced.

#include "index/extraction/ExtractProtocol.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace ambrel {

class ExtractConversation {
public:
    enum class State {
        starting, // waiting for the ready message
        idle, // nothing asked, or every answer taken
        asked, // waiting for the answer to the earliest request not answered
        answered, // the answer to the earliest request not taken came: take it
        fault, // the helper spoke out of turn or sent what cannot be read
    };

    State state() const { return state_; }

    // The frame of the request, numbered; the conversation then waits for its answer, after
    // those of the requests made before it. Before the ready message, or after a fault, a fault.
    std::string ask(const ExtractProtocol::Request& request);
    // Takes what the helper sent, in pieces of any size.
    void hear(std::string_view bytes);
    // The payload of the earliest answer not taken, without its number; the conversation then
    // goes on with the next answer, waits for it, or is idle. Empty unless answered.
    std::string takeAnswer();
    // The requests made whose answers were not taken yet.
    std::size_t unanswered() const { return std::size_t(number_ - taken_); }

private:
    void take(std::string payload);
    // The state once the answers that came are taken or awaited.
    State waitingState() const;

    State state_ = State::starting;
    std::uint32_t number_ = 0; // of the last request
    std::uint32_t heard_ = 0; // of the last request answered
    std::uint32_t taken_ = 0; // of the last request whose answer was taken
    std::deque<std::string> answers_; // those of heard_ - taken_ requests
    ExtractProtocol::FrameReader frames_;
};

} // namespace ambrel
