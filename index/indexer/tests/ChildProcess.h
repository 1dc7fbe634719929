#pragma once
// Runs part of a test in a forked child: as another user, or under a lowered descriptor limit,
// without changing the test process itself.

#include "index/sql/DatabaseError.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ambrel::test {

// Lowers the soft descriptor limit so that exactly `count` more descriptors can be opened.
inline bool leaveFreeDescriptors(int count)
{
    // The undefined-behaviour sanitizer checks an object's dynamic type the first time it meets
    // the pair of its type and the static type it is used through, and opens a pipe to read the
    // object safely: with no descriptor left that read fails and the check reports a valid
    // object as invalid. The store's error is what a starved scan builds and reads; meet it
    // here, while descriptors remain, so that the check knows it from then on.
    try {
        throw DatabaseError(DatabaseError::Kind::Other, 0, "no descriptor");
    } catch (const DatabaseError& error) {
        const std::exception& general = error;
        if (error.kind() != DatabaseError::Kind::Other || error.code() != 0
            || general.what() == nullptr)
            return false;
    }
    int limit = 0;
    for (int spare = 0;; ++limit) {
        if (fcntl(limit, F_GETFD) != -1)
            continue;
        if (spare == count)
            break;
        ++spare;
    }
    rlimit descriptors {};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        return false;
    descriptors.rlim_cur = static_cast<rlim_t>(limit);
    return setrlimit(RLIMIT_NOFILE, &descriptors) == 0;
}

// Runs `work` in a child process and returns the text it returned, or nothing when the child
// failed (the work returned nothing, or the child died).
template<typename Work> std::optional<std::string> inChild(Work work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        close(pipeFds[0]);
        const std::optional<std::string> out = work();
        if (!out)
            _exit(3);
        _exit(write(pipeFds[1], out->data(), out->size()) == static_cast<ssize_t>(out->size()) ? 0
                                                                                               : 4);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(count));
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

} // namespace ambrel::test
