// The command line comes from whoever runs the program, and the paths --json writes come from
// file names: whatever the arguments, reading them ends in a request or a usage error, a
// request's limit is one the store takes, and every path written as JSON gives back its bytes.
//
// Input: the arguments after the program name, each ended by a NUL byte.
#include "app/cli/CommandLine.h"
#include "app/model/AppSettings.h"
#include "app/model/shell/ShellLaunch.h"
#include "app/model/tests/fuzz/FuzzApplication.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkJson(const std::string& path)
{
    const QJsonObject object = ambrel::CommandLine::jsonOf(path);
    const QByteArray written = object.contains(QStringLiteral("path"))
        ? object.value(QStringLiteral("path")).toString().toUtf8()
        : QByteArray::fromBase64(object.value(QStringLiteral("pathBase64")).toString().toLatin1());
    if (written.toStdString() != path
        || object.contains(QStringLiteral("path")) == object.contains(QStringLiteral("pathBase64")))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ambrel;
    test::keepFuzzApplication();

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    QStringList texts;
    std::size_t start = 0;
    while (start < input.size() && arguments.size() < 64) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.push_back(input.substr(start, end - start));
        texts << QString::fromStdString(arguments.back());
        start = end + 1;
    }

    static char program[] = "ambrel";
    std::vector<char*> pointers {program};
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    if (CommandLine::handles(int(pointers.size() - 1), pointers.data()) && !arguments.empty()) {
        try {
            const CommandLine::Request request = CommandLine::parse(arguments);
            if (request.limit < AmbrelActions::minimumLimit
                || request.limit > AmbrelActions::maximumLimit)
                std::abort();
        } catch (const CommandLine::UsageError&) {
        } catch (const AmbrelActions::Failure& failure) {
            if (failure.kind() != AmbrelActions::Failure::Kind::invalidLimit)
                std::abort();
        }
    }

    // The window's launch arguments: "-Key value" pairs and --toggle-quick-search.
    const AppSettings settings(texts, nullptr);
    (void)LaunchKeys::read(settings);
    (void)indexDatabasePath(settings);
    (void)activationFor(texts);

    for (const std::string& argument : arguments)
        checkJson(argument);
    return 0;
}
