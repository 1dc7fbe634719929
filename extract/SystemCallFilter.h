#pragma once
// The helper's system-call allow-list (seccomp, through libseccomp). What decoders of images,
// PDFs, audio and video need to read a file, think and answer on the helper's socket is
// allowed; everything else fails with EPERM, never with a kill, so a library that probes for
// a feature gets an answer and goes on. Refused among others: every new socket and connection,
// running programs, new processes (threads only), tracing, signals to other processes,
// namespaces, mounts and keyrings.

namespace ambrel::SystemCallFilter {

// Loads the filter for every thread of the process; false when the kernel or libseccomp
// cannot, and nothing changed. Needs no_new_privs set first.
bool install();

} // namespace ambrel::SystemCallFilter
