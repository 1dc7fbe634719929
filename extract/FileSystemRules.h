#pragma once
// The helper's file-system rules (Landlock): it may read every file and folder, and write,
// create or remove only inside its own temporary folder (and write to /dev/null). Running
// programs is refused too.

#include <string>

namespace ambrel::FileSystemRules {

// The kernel's Landlock version, 0 when it offers none (too old, or turned off at boot).
int kernelVersion();

// Restricts the calling process (and the threads and processes it starts later); false when
// the kernel offers no Landlock or refused the rules, and nothing changed. An empty
// `writableFolder` leaves no place writable. Needs no_new_privs set first; call before any
// other thread starts, since threads running already keep their rights.
bool restrict(const std::string& writableFolder);

} // namespace ambrel::FileSystemRules
