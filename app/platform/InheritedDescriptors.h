#pragma once
// InheritedDescriptors: the descriptors a process was started with beyond standard input, output
// and error. Whatever started Ambrel may leave some open without close-on-exec (a shell's saved
// /dev/null, the write end of a pipe it waits on); Ambrel never uses them, but every program it
// starts (the extraction helpers, xdg-open, the mail program) would inherit them in turn, and a
// pipe held open that way keeps its reader waiting for as long as the child runs. The descriptors
// are marked close-on-exec, not closed: one may still be in use by a library loaded before main.
//
//   int main(int argc, char** argv) { ambrel::keepInheritedDescriptorsFromChildren(); ... }

namespace ambrel {

// Marks every descriptor above 2 close-on-exec. Call first thing in main, before any thread
// starts a child; Ambrel's own descriptors are opened close-on-exec already.
void keepInheritedDescriptorsFromChildren();

} // namespace ambrel
