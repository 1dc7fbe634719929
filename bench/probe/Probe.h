#pragma once
// The subcommands of ambrel-probe. Each takes the arguments after its name and returns the
// process exit code (2 for a usage error).

#include <span>

namespace ambrel::probe {
} // namespace ambrel::probe
