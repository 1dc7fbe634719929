#pragma once

// ShellServices: hands the application shell's model to QML as the singleton Shell of the
// module Ambrel — the shell's settings, the index rebuild, the menu commands, the words of the
// settings window and of the welcome sheet, and the global hot key:
//
//   ShellServices::setShell(&shell);   // before an engine loads a shell screen
//   Shell.preferences.minimalLook, Shell.commands.states.of("rebuildIndex").enabled, ...
//
// The model itself is never registered from its own headers (QmlTypes.h does): it stays free of
// QtQml.

namespace ambrel {

class ShellModel;

namespace ShellServices {

// Engines created afterwards see this object as Shell (null: Shell is null). The caller keeps it
// alive longer than those engines.
void setShell(ShellModel* shell);
// What setShell handed over last.
ShellModel* shell();

} // namespace ShellServices
} // namespace ambrel
