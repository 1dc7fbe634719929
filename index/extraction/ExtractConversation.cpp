#include "index/extraction/ExtractConversation.h"

namespace ambrel {

std::string ExtractConversation::ask(const ExtractProtocol::Request& request)
{
    if (state_ != State::idle) {
        state_ = State::fault;
        return {};
    }
    state_ = State::asked;
    return ExtractProtocol::numbered(++number_, ExtractProtocol::encodeRequest(request));
}

void ExtractConversation::hear(std::string_view bytes)
{
    if (state_ == State::fault || bytes.empty())
        return;
    frames_.feed(bytes);
    while (state_ != State::fault) {
        auto payload = frames_.next();
        if (!payload)
            break;
        take(std::move(*payload));
    }
    // Whatever is left is the start of a message nobody asked for, or one that cannot be read.
    const bool asking = state_ == State::starting || state_ == State::asked;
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
        if (const auto message = ExtractProtocol::splitNumber(payload);
            message && message->number == number_) {
            answer_ = std::string(message->payload);
            state_ = State::answered;
        } else {
            state_ = State::fault;
        }
        return;
    case State::idle:
    case State::answered:
    case State::fault:
        state_ = State::fault;
        return;
    }
}

std::string ExtractConversation::takeAnswer()
{
    if (state_ != State::answered)
        return {};
    state_ = State::idle;
    return std::move(answer_);
}

} // namespace ambrel
