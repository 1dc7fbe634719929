#pragma once

// CommandLine: `ambrel find`, `ambrel latest-download` and `ambrel search`, the actions other
// programs and scripts run (AmbrelActions.h has their rules and texts).
//
//   ambrel find [--limit N] [--json | -0] TEXT…    the indexed files matching TEXT, best first
//   ambrel latest-download [--json | -0]           the newest file in the Downloads folder
//   ambrel search TEXT…                            the main window, searching for TEXT
//
// A running application answers over the session bus from its own index; without one, or when
// it does not answer within two seconds, find and latest-download open the default index for
// reading only (never creating, migrating or resetting it) and latest-download takes the default
// folders of the user's home. Without one, search starts the application with the text (the
// caller does that: see Result); with one that does not answer within two seconds, it fails.
//
// Output: one path a line; -0 ends each path with a NUL byte instead (paths may hold line
// breaks); --json writes [{"path", "name"}] (latest-download: one object), a path that is not
// UTF-8 as "pathBase64" (its bytes) in place of "path". Words given after
// the options form TEXT, joined by spaces; without any, the question "What are you looking
// for?" is put on standard error and a line is read from standard input; a text may have up to
// 4,096 characters. Errors go to standard error: status 1 when the action failed, 2 for a usage
// error (a bad option, limit or text).

#include "app/model/shell/AmbrelActions.h"

#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::CommandLine {

// Whether the first argument (after the program name) names an action, --help or --version.
bool handles(int argc, char** argv);

struct Result {
    int status = 0;
    // search without a running application: launch it with these arguments (without the
    // program name).
    std::optional<QStringList> launchArguments;
};

// An action's arguments, read.
enum class Format { lines, nul, json };
struct Request {
    std::string action;
    Format format = Format::lines;
    long long limit = AmbrelActions::defaultLimit;
    std::vector<std::string> words;
    bool help = false;
};
// A mistake in the arguments, with its message.
struct UsageError {
    std::string message;
};

// Reads an action's arguments, the action first. Throws UsageError, and AmbrelActions::Failure
// for a limit out of range.
Request parse(const std::vector<std::string>& arguments);

// One file in --json output.
QJsonObject jsonOf(const std::string& path);

// Runs the action on a QCoreApplication of its own, gone when this returns; --help and --version
// (`version` is this build's) print without one.
Result run(int argc, char** argv, const QString& version);

} // namespace ambrel::CommandLine
