/*
 * Runs one named trial and turns its outcome into an exit status: worked, refused or unknown.
 * `runHere` splits the trial text at its first colon and picks the attempt. `run` either calls it
 * on the calling thread or passes the text through a promise to the thread `startEarlyThread` made
 * before confinement, then joins that thread and returns the status it set.
 */
#include "extract/SandboxTrial.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to execve so the program runs with the helper's own environment.
extern char** environ;

namespace ambrel::SandboxTrial {
namespace {

constexpr int worked = 0;
constexpr int refused = 3;
constexpr int unknown = 2;

int refusal(const std::string& what)
{
    // Reads errno when printing, so it must be called right after the failing call.
    std::fprintf(stderr, "trial %s: refused (%s)\n", what.c_str(), std::strerror(errno));
    return refused;
}

int tryConnect(const std::string& port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return refusal("connect (socket)");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // A port that is not a number gives 0 through atoi.
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port.c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return refusal("connect");
    ::close(socket);
    return worked;
}

int tryExecute(const std::string& program)
{
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), arguments, environ);
    // execve returns only when it failed; on success the program replaces the helper, and its exit
    // status is the trial's.
    return refusal("execute");
}

int tryFork()
{
    const pid_t child = ::fork();
    if (child < 0)
        return refusal("fork");
    if (child == 0)
        ::_exit(0);
    int status = 0;
    // waitpid is retried when a signal interrupts it; only the fork's success decides the result.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return worked;
}

int tryWrite(const std::string& file)
{
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return refusal("write (open)");
    const bool written = ::write(descriptor, "x", 1) == 1;
    ::close(descriptor);
    return written ? worked : refusal("write");
}

int tryDescriptor(const std::string& number)
{
    char byte = 0;
    // Only an error such as EBADF counts as refused; reading zero bytes at end of file counts as
    // worked.
    if (::read(std::atoi(number.c_str()), &byte, 1) < 0)
        return refusal("descriptor");
    return worked;
}

int runHere(const std::string& text)
{
    // "write:/tmp/x" gives what "write" and argument "/tmp/x"; "fork" with no colon gives the
    // whole text as what and an empty argument.
    const auto colon = text.find(':');
    const std::string what = text.substr(0, colon);
    const std::string argument
        = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (what == "connect")
        return tryConnect(argument);
    if (what == "execute")
        return tryExecute(argument);
    if (what == "fork")
        return tryFork();
    if (what == "write")
        return tryWrite(argument);
    if (what == "descriptor")
        return tryDescriptor(argument);
    if (what == "temporary") {
        const char* folder = std::getenv("TMPDIR");
        return folder ? tryWrite(std::string(folder) + "/trial") : refusal("temporary (none)");
    }
    return unknown;
}

// The thread started early: it waits for a trial, runs it and hands back its status.
struct EarlyThread {
    std::promise<std::string> trial;
    std::promise<int> status;
    std::thread thread;
};
EarlyThread* earlyThread = nullptr;

} // namespace

void startEarlyThread()
{
    if (!std::getenv("AMBREL_EXTRACT_TRIAL_THREAD"))
        return;
    earlyThread = new EarlyThread; // left for the exit, which ends the thread if it still waits
    // The thread blocks on the trial's future until `run` sets it, then sets its status from
    // `runHere`.
    earlyThread->thread = std::thread([thread = earlyThread] {
        thread->status.set_value(runHere(thread->trial.get_future().get()));
    });
}

int run(const char* trial)
{
    // Without an early thread the trial runs on the calling thread.
    if (!earlyThread)
        return runHere(trial);
    // Each future can be taken only once. The status future is taken before the trial is handed
    // over, and the thread is joined before its value is read.
    auto status = earlyThread->status.get_future();
    earlyThread->trial.set_value(trial);
    earlyThread->thread.join();
    return status.get();
}

} // namespace ambrel::SandboxTrial
