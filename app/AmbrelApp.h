#pragma once
// AmbrelApp: the program's entry. One process per session (SingleInstance): a later launch hands
// its arguments to the running one and exits. One process per index (IndexLock): a later launch
// on an index another Ambrel holds, which the bus did not reach (no bus, another session's),
// says that Ambrel is running and exits with 1. The first builds the AppDelegate, which owns the
// model and the windows, and runs the event loop; when the index cannot be opened it shows why
// in a window and exits with 1 once that window is closed. Without a display to show a window
// on, a launch still hands its arguments to a running Ambrel; with none running it says so in
// one line and exits with 1.

#include <QString>

#include <functional>

namespace ambrel {

class AppDelegate;

// This build's version and revision: "0.1.0 (abc1234)".
QString versionText();

// `started` runs once the delegate is built and the main window shown (a benchmark watches the
// first frames there). Returns the process's exit status.
int runAmbrel(int argc, char** argv, std::function<void(AppDelegate&)> started = {});

} // namespace ambrel
