/*
 * Runs the numbered request-and-answer exchange with one helper as a state machine. ask numbers
 * and frames each request. hear passes the bytes that came through the frame reader and hands each
 * whole payload to take, which accepts the ready message first and after that only the answer
 * numbered one above the last one heard. takeAnswer hands the answers out in the order of the
 * requests. The counters number_, heard_ and taken_, together with the answer queue, decide the
 * state, and once a fault is reached no method leaves it.
 */
#include "index/extraction/ExtractConversation.h"

namespace ambrel {

std::string ExtractConversation::ask(const ExtractProtocol::Request& request)
{
    // Asking before the ready message or after a fault is itself a fault, and the empty string
    // returned holds no frame.
    if (state_ == State::starting || state_ == State::fault) {
        state_ = State::fault;
        return {};
    }
    // In asked or answered the state stays as it is: the new request queues behind those still
    // open, and waitingState finds it later through number_.
    if (state_ == State::idle)
        state_ = State::asked;
    // number_ goes up before encoding, so the first request carries 1, which is heard_ (0) plus
    // one, as take expects.
    return ExtractProtocol::numbered(++number_, ExtractProtocol::encodeRequest(request));
}

void ExtractConversation::hear(std::string_view bytes)
{
    if (state_ == State::fault || bytes.empty())
        return;
    frames_.feed(bytes);
    // Pulling frames stops at the first fault, so nothing sent after an out-of-turn message is
    // taken.
    while (state_ != State::fault) {
        auto payload = frames_.next();
        if (!payload)
            break;
        take(std::move(*payload));
    }
    // Whatever is left is the start of a message nobody asked for, or one that cannot be read.
    const bool asking = state_ == State::starting || heard_ != number_;
    if (frames_.broken() || (!asking && frames_.holdsBytes()))
        state_ = State::fault;
}

void ExtractConversation::take(std::string payload)
{
    switch (state_) {
    case State::starting:
        state_ = ExtractProtocol::decodeReady(payload) ? State::idle : State::fault;
        return;
    case State::asked:
    case State::answered:
        if (const auto message = ExtractProtocol::splitNumber(payload);
            message && heard_ != number_ && message->number == heard_ + 1) {
            ++heard_;
            answers_.emplace_back(message->payload);
            state_ = State::answered;
        } else {
            state_ = State::fault;
        }
        return;
    case State::idle:
    case State::fault:
        state_ = State::fault;
        return;
    }
}

ExtractConversation::State ExtractConversation::waitingState() const
{
    if (!answers_.empty())
        return State::answered;
    return number_ != taken_ ? State::asked : State::idle;
}

std::string ExtractConversation::takeAnswer()
{
    if (state_ != State::answered)
        return {};
    std::string answer = std::move(answers_.front());
    answers_.pop_front();
    // taken_ moving up makes unanswered(), which is number_ - taken_, drop by one.
    ++taken_;
    state_ = waitingState();
    return answer;
}

} // namespace ambrel
