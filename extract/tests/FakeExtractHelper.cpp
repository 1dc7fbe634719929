// A stand-in for ambrel-extract that speaks the real protocol and misbehaves by file name:
// ".../crash" aborts, ".../hang" never answers, ".../garbage" sends a malformed reply,
// ".../env" answers with its OMP_THREAD_LIMIT, ".../twice" answers twice, ".../other" first
// answers the next request; any other file's text is its own path. Feature prints are real,
// except that ".../crash.*" aborts and ".../hang.*" never answers; so do thumbnails, which are
// otherwise one white pixel. With --print-log FILE the path of each file whose feature print is
// asked for is added to FILE, a line each, before it is answered.

#include "extract/readers/ExtractServer.h"
#include "extract/readers/FeaturePrintMaker.h"
#include "index/extraction/ExtractProtocol.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Feature prints and thumbnails of ".../crash.*" abort, of ".../hang.*" never come.
void misbehaveByExtension(const ambrel::ExtractionTarget& file)
{
    const std::string name = file.path.substr(file.path.rfind('/') + 1);
    if (name.starts_with("crash."))
        std::abort();
    if (name.starts_with("hang."))
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

int main(int argc, char** argv)
{
    // Requests are numbered from 1 in the order they come, one handler call each.
    std::uint32_t requests = 0;
    int socket = -1;
    std::string printLog;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--socket-fd")
            socket = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--print-log")
            printLog = argv[i + 1];
    }
    const auto logPrintAsked = [&](const std::string& path) {
        if (printLog.empty())
            return;
        const int log = ::open(printLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const std::string line = path + "\n";
        if (log < 0 || ::write(log, line.data(), line.size()) != ssize_t(line.size()))
            std::abort();
        ::close(log);
    };
    if (std::getenv("FAKE_HELPER_NEVER_READY")) {
        std::this_thread::sleep_for(std::chrono::hours(1));
        return 0;
    }
    return ambrel::ExtractServer::serve(
        socket,
        [&](const ambrel::ExtractionTarget& file) -> std::optional<ambrel::ExtractedContent> {
            using namespace ambrel::ExtractProtocol;
            const std::uint32_t number = ++requests;
            const std::string name = file.path.substr(file.path.rfind('/') + 1);
            const ambrel::ExtractedContent own {file.path, {}};
            if (name == "twice")
                sendAll(socket, numbered(number, encodeContentReply(own)));
            if (name == "other")
                sendAll(socket, numbered(number + 1, encodeContentReply(own)));
            if (name == "crash")
                std::abort();
            if (name == "hang")
                std::this_thread::sleep_for(std::chrono::hours(1));
            if (name == "garbage") {
                ambrel::ExtractProtocol::sendAll(
                    socket, ambrel::ExtractProtocol::frame("\x01\x07"));
                return std::nullopt;
            }
            if (name == "env") {
                const char* limit = std::getenv("OMP_THREAD_LIMIT");
                return ambrel::ExtractedContent {limit ? limit : "unset", {}};
            }
            if (name == "nothing")
                return std::nullopt;
            return own;
        },
        [&](const ambrel::ExtractionTarget&) {
            ++requests;
            return std::optional<ambrel::MediaMetadata>();
        },
        [&](const ambrel::ExtractionTarget& file) {
            ++requests;
            logPrintAsked(file.path);
            misbehaveByExtension(file);
            return ambrel::FeaturePrintMaker::ofFile(file.path);
        },
        [&](const ambrel::ExtractionTarget& file, int) {
            ++requests;
            misbehaveByExtension(file);
            return std::optional<ambrel::Thumbnail>(
                ambrel::Thumbnail {1, 1, std::string(4, '\xff')});
        });
}
