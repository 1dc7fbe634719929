// ambrel-probe SUBCOMMAND ARGS...: runs one engine operation and prints what it did.
#include "bench/probe/Probe.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace ambrel::probe {
namespace {

// One registered subcommand: the name compared with argv[1], the usage text printed after that
// name, and the function that receives the remaining arguments.
struct Subcommand {
    std::string name;
    std::string usage;
    Run run;
};

std::vector<Subcommand>& subcommands()
{
    // Function-local static, so Registration objects in other files can append during static
    // initialisation before main, whatever order those files are initialised in.
    static std::vector<Subcommand> all;
    return all;
}

#ifdef AMBREL_PROBE_ENGINE
// Hands the whole command line to the engine probe beside this program; returns only when it
// cannot be started.
int runEngineProbe(char** argv)
{
    std::error_code error;
    // Reads the /proc/self/exe link (Linux); on failure `error` is set and the engine path falls
    // back to the bare name, which is only used in the message.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string engine = (self.parent_path() / AMBREL_PROBE_ENGINE).string();
    if (!error) {
        // The engine gets its own path as argv[0] and every other argument unchanged; execv
        // returns only if it fails, leaving errno set.
        argv[0] = const_cast<char*>(engine.c_str());
        ::execv(engine.c_str(), argv);
    }
    // Reached when the link could not be read or execv failed; the message shows whichever error
    // applies.
    std::fprintf(stderr, "ambrel-probe: cannot start %s: %s\n", engine.c_str(),
        error ? error.message().c_str() : std::strerror(errno));
    return 2;
}
#else
int usage()
{
    // Sorts a copy so the registry that main scans keeps its order; the listing is alphabetical
    // whatever order registration happened in.
    auto all = subcommands();
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::fprintf(stderr, "usage:\n");
    for (const auto& command : all)
        std::fprintf(stderr, "  ambrel-probe %s %s\n", command.name.c_str(), command.usage.c_str());
    return 2;
}
#endif

} // namespace

Registration::Registration(std::string_view name, std::string_view usage, Run run)
{
    // Called by each file's static Registration object, before main runs.
    subcommands().push_back({std::string(name), std::string(usage), run});
}

} // namespace ambrel::probe

int main(int argc, char** argv)
{
    using namespace ambrel::probe;
    // Linear scan; if two subcommands share a name, the first one registered wins.
    for (const auto& command : subcommands()) {
        // The span skips the program name and the subcommand, so "ambrel-probe parse today" passes
        // run the single argument "today".
        if (argc >= 2 && command.name == argv[1])
            return command.run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    }
#ifdef AMBREL_PROBE_ENGINE
    // With no subcommand, or an unknown one, the whole command line goes to the engine probe.
    return runEngineProbe(argv);
#else
    return usage();
#endif
}
