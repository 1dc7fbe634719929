#pragma once
// Built into the test helper only (ambrel-extract-trial): tries one thing a taken-over decoder
// might, from inside the helper as it would serve, and says whether it worked. The tests run
// it confined, where each must be refused, and unconfined, where each must work, so that a
// trial that cannot succeed anyway proves nothing.
//
// AMBREL_EXTRACT_TRIAL=<what>:<argument>, one of
//   connect:<port>       a TCP connection to 127.0.0.1:<port>
//   execute:<program>    running <program> in place of the helper (it exits 0)
//   fork:                a new process
//   write:<file>         creating <file> and writing into it
//   temporary:           the same in the helper's own temporary folder ($TMPDIR)
//   descriptor:<number>  reading a descriptor the helper's parent left open
// Exit status 0 when it worked, 3 when it was refused (the reason on standard error), 2 when
// the trial is not known.
//
// With AMBREL_EXTRACT_TRIAL_THREAD set as well, the trial runs on a thread the helper started
// before it confined itself, as a library that starts a thread when it is loaded would.

namespace ambrel::SandboxTrial {

// Starts that thread, when the environment asks for it; call before the helper confines itself.
void startEarlyThread();

// Runs the trial, on the early thread when one was started.
int run(const char* trial);

} // namespace ambrel::SandboxTrial
