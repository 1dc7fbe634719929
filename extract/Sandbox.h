#pragma once
// Confines the extraction helper before it reads anything it was asked about. Hostile files
// reach decoders written in C and C++; a decoder an attacker takes over should find a process
// that can read files and answer on its socket, and little else. In this order:
//
//  - descriptors: everything the helper inherited is closed but its socket and standard error
//    (standard input reads /dev/null, standard output is standard error);
//  - limits: no core files, and files it writes stay small (`fileSizeLimit`);
//  - no_new_privs: nothing it could run gains rights (and the two layers below need it);
//  - file-system rules (Landlock): read everything, write only in its own temporary folder;
//  - system-call filter (seccomp): no sockets, programs, processes, tracing and the like.
//
// Each layer the kernel lacks is skipped, never fatal: the helper then runs with what is left.

#include <string>

namespace ambrel::Sandbox {

constexpr unsigned long long fileSizeLimit = 16ull << 20;

struct Layers {
    int closedDescriptors = -1; // how many inherited descriptors were closed; -1: by range
    bool limits = false;
    bool noNewPrivileges = false;
    int landlockVersion = 0; // 0: no file-system rules
    bool systemCallFilter = false;
    std::string temporaryFolder; // the one writable place; empty: none
    // Why nothing was set up (see confine); empty when the layers above are what is on.
    std::string refusal;

    // One line for the helper's debug output: which layers are on.
    std::string describe() const;
};

// Closes every descriptor but 2 and `socket`, and points 0 at /dev/null and 1 at 2. Call first,
// before any library opens descriptors of its own. Returns how many were closed, -1 when they
// could not be listed (no /proc) and were closed by range.
int closeInheritedDescriptors(int socket);

// How many threads the process runs, from /proc; 0 when it cannot be read.
int threadCount();

// Sets the limits, no_new_privs, the file-system rules and the system-call filter; the
// `writableFolder` is the one place left writable (empty: none). Call while the process has one
// thread: the file-system rules bind the calling thread and the threads it starts later, not
// one that runs already. With more threads it sets nothing and says so in `refusal`; the
// helper must not go on then. Where /proc cannot be read the threads are not counted.
Layers confine(const std::string& writableFolder);

} // namespace ambrel::Sandbox
