#pragma once

// FileOpening: what "Open" does with a file. A click never starts a program: executables,
// scripts, desktop launchers, AppImages and Windows programs are shown in the file manager
// instead, where the user can start them deliberately; every other file opens in the desktop's
// default application for its type.
//
// A file is judged by its type from its name and from its content (so a program named like a
// photo is still a program) and by its execute permission: a script or a binary without it
// cannot run and opens like any document, while launchers and Windows programs are shown in the
// file manager either way, since the desktop's handlers for them run them.

#include <QMimeType>

#include <string>

namespace ambrel {

enum class OpenAction { open, reveal };

// Reads the file's type and permission; a file that cannot be read opens (and fails quietly).
OpenAction openActionFor(const std::string& path);

// The rule itself, for one type and the execute permission.
bool launchesProgram(const QMimeType& type, bool executable);

} // namespace ambrel
