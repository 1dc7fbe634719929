// ambrel-probe SUBCOMMAND ARGS...: runs one engine operation and prints what it did.
#include "bench/probe/Probe.h"


#include <cstdio>
#include <cstring>
#include <span>

namespace {

struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(std::span<char*> args);
};

constexpr Subcommand subcommands[] = {
    {"help", "help", nullptr},
};

int usage()
{
    std::fprintf(stderr, "usage:\n");
    for (const auto& command : subcommands)
        std::fprintf(stderr, "  ambrel-probe %s\n", command.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    for (const auto& command : subcommands) {
        if (std::strcmp(argv[1], command.name) == 0 && command.run)
            return command.run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    }
    return usage();
}
