/*
 * Runs a command-line request when CommandLine::handles claims the arguments, and otherwise the
 * application. A request whose result carries launch arguments starts the application with those
 * arguments after the program name, in place of the ones given.
 */
#include "app/AmbrelApp.h"
#include "app/cli/CommandLine.h"
#include "app/platform/InheritedDescriptors.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    ambrel::keepInheritedDescriptorsFromChildren();
    if (!ambrel::CommandLine::handles(argc, argv))
        return ambrel::runAmbrel(argc, argv);
    const auto result = ambrel::CommandLine::run(argc, argv, ambrel::versionText());
    if (!result.launchArguments)
        return result.status;
    // `ambrel search` with no application running: start one that searches for the text.
    std::vector<std::string> arguments {argv[0]};
    for (const QString& argument : *result.launchArguments)
        arguments.push_back(argument.toStdString());
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // An argv array ends with a null pointer. The strings in arguments stay alive for the whole
    // runAmbrel call that uses these pointers.
    pointers.push_back(nullptr);
    return ambrel::runAmbrel(int(arguments.size()), pointers.data());
}
