/*
 * Runs the helper's request loop. It first sends a ready frame, then reads the socket in 64 KiB
 * chunks into a FrameReader. For each complete frame it splits off the request number, decodes the
 * request, calls the matching handler and sends the reply under the same number. Requests are
 * answered one at a time in arrival order.
 */
#include "extract/readers/ExtractServer.h"

#include "index/extraction/ExtractProtocol.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace ambrel {

namespace {

// The handler's answer to one request, as a whole frame without its number; a reply that would
// not fit the largest payload once numbered becomes "nothing found".
std::string replyTo(const ExtractProtocol::Request& request,
    const ExtractServer::ContentHandler& content, const ExtractServer::MediaHandler& media,
    const ExtractServer::FeaturePrintHandler& featurePrint,
    const ExtractServer::ThumbnailHandler& thumbnail)
{
    using namespace ExtractProtocol;
    // Only the thumbnail handler may be empty, in which case the answer is nothing found; the
    // other three are called unchecked, so they must be set.
    if (request.kind == Kind::thumbnail) // at most Thumbnail::maxSide square: within a frame
        return encodeThumbnailReply(
            thumbnail ? thumbnail(request.target, request.side) : std::nullopt);
    if (request.kind == Kind::featurePrint)
        return encodeFeaturePrintReply(featurePrint(request.target)); // a few bytes
    if (request.kind == Kind::media) {
        // Media and content replies grow with the file, so each is checked against maxPayload and
        // replaced by the nothing-found reply when too large.
        auto reply = encodeMediaReply(media(request.target));
        return reply.size() <= maxPayload ? reply : encodeMediaReply(std::nullopt);
    }
    // Any kind not matched above is answered as a content request.
    auto reply = encodeContentReply(content(request.target));
    return reply.size() <= maxPayload ? reply : encodeContentReply(std::nullopt);
}

} // namespace

int ExtractServer::serve(int socket, const ContentHandler& content, const MediaHandler& media,
    const FeaturePrintHandler& featurePrint, const ThumbnailHandler& thumbnail)
{
    using namespace ExtractProtocol;
    if (!ExtractProtocol::sendAll(socket, encodeReady()))
        return 1;
    FrameReader frames;
    char buffer[64 * 1024];
    for (;;) {
        // Every complete frame is answered before reading again, since one read may carry several
        // requests.
        while (auto payload = frames.next()) {
            const auto message = splitNumber(*payload);
            const auto request = message ? decodeRequest(message->payload) : std::nullopt;
            // One undecodable frame ends the helper with status 1 rather than skipping it.
            if (!request)
                return 1;
            // The request's number goes back on the reply so the indexer can match answers to
            // questions.
            if (!ExtractProtocol::sendAll(socket,
                    numbered(message->number,
                        replyTo(*request, content, media, featurePrint, thumbnail))))
                return 1;
        }
        if (frames.broken())
            return 1;
        const ssize_t n = ::read(socket, buffer, sizeof buffer);
        // An interrupted read is retried; the buffered frames were already drained, so nothing is
        // lost.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        // End of file means the indexer closed the socket, the normal way out.
        if (n == 0)
            return 0;
        frames.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

} // namespace ambrel
