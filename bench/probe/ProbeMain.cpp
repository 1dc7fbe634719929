// ambrel-probe SUBCOMMAND ARGS...: runs one engine operation and prints what it did.
#include "bench/probe/Probe.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace ambrel::probe {
namespace {

struct Subcommand {
    std::string name;
    std::string usage;
    Run run;
};

std::vector<Subcommand>& subcommands()
{
    static std::vector<Subcommand> all;
    return all;
}

int usage()
{
    auto all = subcommands();
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::fprintf(stderr, "usage:\n");
    for (const auto& command : all)
        std::fprintf(stderr, "  ambrel-probe %s %s\n", command.name.c_str(), command.usage.c_str());
    return 2;
}

} // namespace

Registration::Registration(std::string_view name, std::string_view usage, Run run)
{
    subcommands().push_back({std::string(name), std::string(usage), run});
}

} // namespace ambrel::probe

int main(int argc, char** argv)
{
    using namespace ambrel::probe;
    if (argc < 2)
        return usage();
    for (const auto& command : subcommands()) {
        if (command.name == argv[1])
            return command.run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    }
    return usage();
}
