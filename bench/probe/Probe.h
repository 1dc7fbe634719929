#pragma once
// The subcommands of ambrel-probe. Each Probe<Name>.cpp defines one and registers it with a
// namespace-scope `ambrel::probe::Registration`, so adding a subcommand touches no other file.

#include <span>
#include <string_view>

namespace ambrel::probe {

// Runs a subcommand on the arguments after its name; returns the process exit code
// (2 for a usage error).
using Run = int (*)(std::span<char*> args);

struct Registration {
    Registration(std::string_view name, std::string_view usage, Run run);
};

} // namespace ambrel::probe
