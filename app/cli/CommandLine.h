#pragma once

// CommandLine: `ambrel find`, `ambrel latest-download` and `ambrel search`, the actions other
// programs and scripts run (AmbrelActions.h has their rules and texts).
//
//   ambrel find [--limit N] [--json | -0] TEXT…    the indexed files matching TEXT, best first
//   ambrel latest-download [--json | -0]           the newest file in the Downloads folder
//   ambrel search TEXT…                            the main window, searching for TEXT
//
// A running application answers over the session bus from its own index; without one, find
// and latest-download open the default index for reading only (never creating, migrating or
// resetting it) and latest-download takes the default folders of the user's home. Without one,
// search starts the application with the text (the caller does that: see Result).
//
// Output: one path a line; -0 ends each path with a NUL byte instead (paths may hold line
// breaks); --json writes [{"path", "name"}] (latest-download: one object). Words given after
// the options form TEXT, joined by spaces; without any, the question "What are you looking
// for?" is put on standard error and a line is read from standard input. Errors go to standard
// error: status 1 when the action failed, 2 for a usage error.

#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::CommandLine {

// Whether the first argument (after the program name) names an action.
bool handles(int argc, char** argv);

struct Result {
    int status = 0;
    // search without a running application: launch it with these arguments (without the
    // program name).
    std::optional<QStringList> launchArguments;
};

// Runs the action on a QCoreApplication of its own, gone when this returns.
Result run(int argc, char** argv);

} // namespace ambrel::CommandLine
