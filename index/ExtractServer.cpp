/*
 * Runs the helper's side of the extraction socket. It announces readiness, then reads bytes into a
 * FrameReader, answers each complete request with the matching handler, and writes the reply. The
 * result is 0 when the peer closes the connection and 1 on any send, read, decode or framing
 * failure.
 */
#include "index/ExtractServer.h"

#include "index/ExtractProtocol.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace ambrel {

bool ExtractServer::sendAll(int socket, std::string_view data)
{
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A send of zero bytes is treated as failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int ExtractServer::serve(int socket, const ContentHandler& content, const MediaHandler& media)
{
    using namespace ExtractProtocol;
    if (!sendAll(socket, encodeReady()))
        return 1;
    FrameReader frames;
    char buffer[64 * 1024];
    for (;;) {
        // All complete frames already buffered are answered before the socket is read again.
        while (auto payload = frames.next()) {
            const auto request = decodeRequest(*payload);
            if (!request)
                return 1;
            std::string reply;
            if (request->kind == Kind::content)
                reply = encodeContentReply(content(request->target));
            else
                reply = encodeMediaReply(media(request->target));
            // A reply whose content, beyond its first four bytes, exceeds maxPayload is replaced
            // by the empty answer of the same kind.
            if (reply.size() - 4 > maxPayload)
                reply = request->kind == Kind::content ? encodeContentReply(std::nullopt)
                                                       : encodeMediaReply(std::nullopt);
            if (!sendAll(socket, reply))
                return 1;
        }
        // Bytes that can never form a valid frame end the session.
        if (frames.broken())
            return 1;
        const ssize_t n = ::read(socket, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        if (n == 0)
            return 0;
        frames.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

} // namespace ambrel
