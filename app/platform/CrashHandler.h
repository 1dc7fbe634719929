#pragma once

// CrashHandler: writes a crash report when the application dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT), then lets the signal end the process as it would have.
//
// The report is text only: the signal, the version, the build and a symbolised backtrace in
// which every module is named by its file name alone (no folders, so no path under the home
// folder). It holds no memory, no environment, no arguments and nothing of the user's files.
// It goes to <folder>/Ambrel-<UTC time>-<process id>.crash (folder 0700, file 0600, never
// following a link or replacing a file), where CrashReports finds it at the next launch.
//
// Everything the handler needs is prepared by install(); the handler itself only makes
// async-signal-safe calls (open, write, lseek, read, close, getpid, time, backtrace on a
// library loaded beforehand) and runs on an alternate stack, so a stack overflow is reported too.

#include <string>

namespace ambrel::CrashHandler {

// Creates the folder (0700) and installs the handler for the process. Returns false, with the
// reason in `error`, when the folder cannot be made; the handler is then not installed. Call
// once, early, on the main thread.
bool install(const std::string& folder, const std::string& version, const std::string& build,
    std::string* error = nullptr);

} // namespace ambrel::CrashHandler
