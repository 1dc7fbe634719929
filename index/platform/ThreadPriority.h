#pragma once
// CPU and I/O priority of the calling thread, for work nobody waits on right now: such threads
// give way to the interface thread and to reads the user asked for, which otherwise wait in the
// processor's queue behind them.

namespace ambrel {

enum class ThreadPriority {
    utility, // below interactive work: nice 10, lowest best-effort I/O level
    background, // lowest: nice 19, idle I/O class
};

// Lowers the calling thread alone (on Linux a thread's nice value and I/O priority are its own).
// An unprivileged thread cannot raise them again, so it is meant for threads that run nothing
// else afterwards.
void lowerCallingThreadPriority(ThreadPriority priority);

} // namespace ambrel
