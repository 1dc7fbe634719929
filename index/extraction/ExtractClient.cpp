#include "index/extraction/ExtractClient.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ambrel {
namespace {

constexpr int helperSocket = 3; // the descriptor the helper talks on

// Requests sent ahead of their answers when many are asked at once: enough that the helper
// never waits for this side, few enough that a file that crashes the helper sends few again.
constexpr std::size_t requestsAhead = 16;

bool isExecutable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// The program `name` in the folder `helper` (a path of the full helper, links followed) is in;
// empty when it is not there.
std::string programBeside(const std::string& helper, const char* name)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(helper, error);
    if (error)
        return {};
    const std::string beside = (resolved.parent_path() / name).string();
    return isExecutable(beside) ? beside : std::string();
}

} // namespace

ExtractClient::ExtractClient(Options options)
    : options_(std::move(options))
{
    if (options_.program.empty()) {
        options_.program = defaultHelper();
        if (options_.plainTextProgram.empty())
            options_.plainTextProgram = plainTextHelperBeside(options_.program);
        if (options_.mediaProgram.empty())
            options_.mediaProgram = mediaHelperBeside(options_.program);
        if (options_.contentProgram.empty())
            options_.contentProgram = contentHelperBeside(options_.program);
    }
}

ExtractClient::~ExtractClient()
{
    endHelpers();
}

void ExtractClient::endHelpers()
{
    shutdown(decoding_);
    shutdown(plainText_);
    shutdown(media_);
    shutdown(content_);
}

int ExtractClient::runningCount() const
{
    int running = 0;
    for (const Helper* helper : {&decoding_, &plainText_, &media_, &content_})
        running += helper->pid > 0 ? 1 : 0;
    return running;
}

void ExtractClient::endIdleBut(const Helper& needed)
{
    if (options_.idleLimit.count() <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (Helper* helper : {&decoding_, &plainText_, &media_, &content_}) {
        if (helper != &needed && helper->pid > 0 && now - helper->lastUsed > options_.idleLimit)
            shutdown(*helper);
    }
}

ExtractClient::Helper& ExtractClient::helperFor(const ExtractProtocol::Request& request)
{
    using Kind = ExtractProtocol::Kind;
    if (request.kind == Kind::content && request.target.isPlainText()
        && !options_.plainTextProgram.empty())
        return plainText_;
    if (request.kind == Kind::content && !options_.contentProgram.empty())
        return content_;
    if ((request.kind == Kind::media || request.kind == Kind::thumbnail)
        && !options_.mediaProgram.empty())
        return media_;
    return decoding_;
}

std::string& ExtractClient::programOf(const Helper& helper)
{
    if (&helper == &plainText_)
        return options_.plainTextProgram;
    if (&helper == &media_)
        return options_.mediaProgram;
    if (&helper == &content_)
        return options_.contentProgram;
    return options_.program;
}

std::string ExtractClient::defaultHelper()
{
    // Only places that come with the running program: a helper found anywhere else (a build
    // folder named at compile time, a system-wide prefix) may belong to someone else, and it
    // would be handed every indexed file.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute())
        return {};
    const std::filesystem::path folder = self.parent_path();
    const std::string beside = (folder / "ambrel-extract").string();
    if (isExecutable(beside))
        return beside;
    return (folder.parent_path() / "libexec" / "ambrel" / "ambrel-extract").string();
}

std::string ExtractClient::plainTextHelperBeside(const std::string& helper)
{
    return programBeside(helper, "ambrel-extract-text");
}

std::string ExtractClient::mediaHelperBeside(const std::string& helper)
{
    return programBeside(helper, "ambrel-extract-media");
}

std::string ExtractClient::contentHelperBeside(const std::string& helper)
{
    return programBeside(helper, "ambrel-extract-content");
}

bool ExtractClient::start(Helper& helper, std::stop_token stop)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    int childEnd = pair[1];
    if (childEnd == helperSocket) {
        // dup2 onto itself would keep close-on-exec set; move it out of the way first.
        childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
        ::close(pair[1]);
        if (childEnd < 0) {
            ::close(pair[0]);
            return false;
        }
    }

    const bool decoding = &helper == &decoding_;
    const std::string& program = programOf(helper);
    std::vector<std::string> words {program};
    if (decoding)
        words.insert(words.end(), options_.arguments.begin(), options_.arguments.end());
    words.insert(words.end(),
        {"--socket-fd", std::to_string(helperSocket), "--memory-limit",
            std::to_string(options_.memoryLimit)});
    if ((decoding || &helper == &content_) && !options_.classifierFolder.empty())
        words.insert(words.end(), {"--classifier", options_.classifierFolder});
    if (options_.background)
        words.insert(words.end(), {"--priority", "background"});
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Tesseract would otherwise spread one page over every core.
    std::vector<std::string> environment {"OMP_THREAD_LIMIT=1"};
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "OMP_THREAD_LIMIT=", 17) != 0)
            environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, helperSocket);
    pid_t pid = -1;
    const int spawned
        = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(childEnd);
    if (spawned != 0) {
        ::close(pair[0]);
        return false;
    }
    helper.socket = pair[0];
    helper.pid = pid;
    ++starts_;
    helper.conversation = {};

    const auto deadline = std::chrono::steady_clock::now() + options_.startLimit;
    if (receive(helper, deadline, stop) != Exchange::reply) {
        shutdown(helper);
        return false;
    }
    return true;
}

void ExtractClient::shutdown(Helper& helper)
{
    if (helper.socket >= 0) {
        ::close(helper.socket);
        helper.socket = -1;
    }
    if (helper.pid > 0) {
        ::kill(helper.pid, SIGKILL);
        while (::waitpid(helper.pid, nullptr, 0) < 0 && errno == EINTR) { }
        helper.pid = -1;
    }
    helper.conversation = {};
}

bool ExtractClient::quiet(Helper& helper)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(helper.socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            return false; // the helper died while idle
        helper.conversation.hear(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (helper.conversation.state() != ExtractConversation::State::idle)
            return false;
    }
}

ExtractClient::Exchange ExtractClient::receive(
    Helper& helper, std::chrono::steady_clock::time_point deadline, std::stop_token stop)
{
    using namespace std::chrono;
    using State = ExtractConversation::State;
    char buffer[64 * 1024];
    // A stop wakes the wait at once rather than at the next look: every caller ends a helper
    // whose wait was stopped, so its socket may be shut down under it.
    const auto wake = [socket = helper.socket] { ::shutdown(socket, SHUT_RDWR); };
    const std::stop_callback<decltype(wake)> wakeOnStop(stop, wake);
    for (;;) {
        const State state = helper.conversation.state();
        if (state == State::idle || state == State::answered)
            return Exchange::reply;
        if (state == State::fault)
            return Exchange::failed;
        if (stop.stop_requested())
            return Exchange::cancelled;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0)
            return Exchange::failed;
        pollfd descriptor {helper.socket, POLLIN, 0};
        const int ready
            = ::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (stop.stop_requested())
            return Exchange::cancelled;
        if (ready < 0 && errno != EINTR)
            return Exchange::failed;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(helper.socket, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return Exchange::failed; // the helper died
        helper.conversation.hear(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

ExtractClient::Exchange ExtractClient::exchange(Helper& helper,
    const ExtractProtocol::Request& request, std::string& reply, std::stop_token stop)
{
    // A helper that spoke while nobody asked is not trusted with the next file; one that died
    // while idle is replaced once before the file is blamed.
    if (helper.socket >= 0 && !quiet(helper))
        shutdown(helper);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (helper.socket < 0 && !start(helper))
            return Exchange::unavailable;
        if (ExtractProtocol::sendAll(helper.socket, helper.conversation.ask(request)))
            break;
        shutdown(helper);
        if (attempt == 1)
            return Exchange::unavailable;
    }
    const auto result
        = receive(helper, std::chrono::steady_clock::now() + options_.timeLimit, stop);
    helper.lastUsed = std::chrono::steady_clock::now();
    if (result == Exchange::reply)
        reply = helper.conversation.takeAnswer();
    else
        shutdown(helper); // a crashed, hung, garbling or cancelled helper is replaced next time
    return result;
}

template<typename T, typename Decode>
ExtractClient::Answer<T> ExtractClient::ask(
    ExtractProtocol::Kind kind, const ExtractionTarget& file, std::stop_token stop, Decode decode)
{
    return ask<T>(ExtractProtocol::Request {kind, file}, stop, decode);
}

template<typename T, typename Decode>
ExtractClient::Answer<T> ExtractClient::ask(
    const ExtractProtocol::Request& request, std::stop_token stop, Decode decode)
{
    Helper* helper = &helperFor(request);
    endIdleBut(*helper);
    std::string reply;
    auto result = exchange(*helper, request, reply, stop);
    if (result == Exchange::unavailable && helper != &decoding_) {
        // The helper with every decoder answers these too; one that could not start is not
        // tried again.
        programOf(*helper).clear();
        helper = &decoding_;
        result = exchange(*helper, request, reply, stop);
    }
    switch (result) {
    case Exchange::reply:
        if (std::optional<std::optional<T>> decoded = decode(reply))
            return {true, std::move(*decoded)};
        shutdown(*helper); // a helper that talks nonsense is not trusted with the next file
        return {true, std::nullopt};
    case Exchange::failed:
        return {true, std::nullopt};
    case Exchange::unavailable:
    case Exchange::cancelled:
        break;
    }
    return {};
}

ExtractClient::Answer<ExtractedContent> ExtractClient::content(
    const ExtractionTarget& file, std::stop_token stop)
{
    return ask<ExtractedContent>(
        ExtractProtocol::Kind::content, file, stop, ExtractProtocol::decodeContentReply);
}

ExtractClient::Answer<MediaMetadata> ExtractClient::media(
    const ExtractionTarget& file, std::stop_token stop)
{
    return ask<MediaMetadata>(
        ExtractProtocol::Kind::media, file, stop, ExtractProtocol::decodeMediaReply);
}

ExtractClient::Answer<FeaturePrint::Data> ExtractClient::featurePrint(
    const ExtractionTarget& file, std::stop_token stop)
{
    return ask<FeaturePrint::Data>(
        ExtractProtocol::Kind::featurePrint, file, stop, ExtractProtocol::decodeFeaturePrintReply);
}

std::vector<ExtractClient::Answer<FeaturePrint::Data>> ExtractClient::featurePrints(
    const std::vector<ExtractionTarget>& files, std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    std::vector<Answer<FeaturePrint::Data>> answers(files.size());
    Helper& helper = helperFor(ExtractProtocol::Request {ExtractProtocol::Kind::featurePrint, {}});
    endIdleBut(helper);
    if (helper.socket >= 0 && !quiet(helper))
        shutdown(helper);
    std::size_t sent = 0; // files[done, sent) are with the helper
    std::size_t done = 0;
    Clock::time_point headSince; // when the helper could start on files[done]
    int failedSends = 0; // in a row, to helpers that had nothing in hand
    while (done < files.size()) {
        if (stop.stop_requested())
            break;
        if (helper.socket < 0) {
            if (!start(helper))
                break;
            sent = done;
        }
        while (sent < files.size() && sent - done < requestsAhead) {
            const ExtractProtocol::Request request {
                ExtractProtocol::Kind::featurePrint, files[sent]};
            if (!ExtractProtocol::sendAll(helper.socket, helper.conversation.ask(request)))
                break;
            if (sent == done)
                headSince = Clock::now();
            ++sent;
        }
        if (sent == done) {
            // It died while it had nothing in hand: replaced once before the file is blamed.
            shutdown(helper);
            if (++failedSends == 2)
                break;
            continue;
        }
        failedSends = 0;
        const Exchange result = receive(helper, headSince + options_.timeLimit, stop);
        helper.lastUsed = Clock::now();
        if (result == Exchange::cancelled)
            break;
        if (result != Exchange::reply) {
            // A crashed, hung or garbling helper: the file in hand costs itself.
            answers[done++] = {true, std::nullopt};
            shutdown(helper);
            continue;
        }
        auto decoded = ExtractProtocol::decodeFeaturePrintReply(helper.conversation.takeAnswer());
        answers[done++] = {true, decoded ? std::move(*decoded) : std::nullopt};
        headSince = helper.lastUsed;
        if (!decoded)
            shutdown(helper); // a helper that talks nonsense is not trusted with the next file
    }
    if (helper.socket >= 0 && helper.conversation.unanswered() > 0)
        shutdown(helper); // its late answers would come out of turn
    return answers;
}

ExtractClient::Answer<Thumbnail> ExtractClient::thumbnail(
    const ExtractionTarget& file, int side, std::stop_token stop)
{
    return ask<Thumbnail>(ExtractProtocol::Request {ExtractProtocol::Kind::thumbnail, file, side},
        stop, ExtractProtocol::decodeThumbnailReply);
}

bool ExtractClient::startThumbnailHelper()
{
    return startHelperFor(ExtractProtocol::Kind::thumbnail);
}

bool ExtractClient::startFeaturePrintHelper(std::stop_token stop)
{
    return startHelperFor(ExtractProtocol::Kind::featurePrint, stop);
}

bool ExtractClient::startHelperFor(ExtractProtocol::Kind kind, std::stop_token stop)
{
    Helper& helper = helperFor(ExtractProtocol::Request {kind, {}, 1});
    endIdleBut(helper);
    if (helper.socket >= 0 && !quiet(helper))
        shutdown(helper);
    if (helper.socket < 0 && !start(helper, stop))
        return false;
    helper.lastUsed = std::chrono::steady_clock::now();
    return true;
}

} // namespace ambrel
