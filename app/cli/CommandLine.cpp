#include "app/cli/CommandLine.h"

#include "app/model/AmbrelActions.h"
#include "core/UserFolders.h"
#include "index/store/IndexStore.h"
#include "search/QueryParser.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <iostream>
#include <string_view>

namespace ambrel::CommandLine {

namespace {

enum class Format { lines, nul, json };

struct Request {
    std::string action;
    Format format = Format::lines;
    long long limit = AmbrelActions::defaultLimit;
    std::vector<std::string> words;
    bool help = false;
};

struct UsageError {
    std::string message;
};

constexpr std::string_view actions[] = {"find", "latest-download", "search"};

QString usage()
{
    using namespace AmbrelActions;
    return QStringLiteral("Usage:\n"
                          "  ambrel find [--limit N] [--json | -0] TEXT\n"
                          "      %1: %2 (limit 1 to 200, default 20)\n"
                          "  ambrel latest-download [--json | -0]\n"
                          "      %3\n"
                          "  ambrel search TEXT\n"
                          "      %4: %5\n")
        .arg(findFilesTitle(), findSummary(QStringLiteral("TEXT")), latestDownloadTitle(),
            searchTitle(), searchSummary(QStringLiteral("TEXT")));
}

long long parseLimit(const std::string& text)
{
    bool ok = false;
    const long long value = QString::fromStdString(text).toLongLong(&ok);
    if (!ok)
        throw UsageError {AmbrelActions::invalidLimitMessage().toStdString()};
    return value;
}

Request parse(const std::vector<std::string>& arguments)
{
    Request request;
    request.action = arguments.front();
    const bool takesFormat = request.action != "search";
    bool formatGiven = false;
    auto setFormat = [&](Format format) {
        if (!takesFormat || (formatGiven && request.format != format))
            throw UsageError {"--json and -0 go with find and latest-download, one at a time"};
        formatGiven = true;
        request.format = format;
    };
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            request.words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            request.help = true;
        } else if (argument == "--json") {
            setFormat(Format::json);
        } else if (argument == "-0" || argument == "--null") {
            setFormat(Format::nul);
        } else if (request.action == "find" && argument == "--limit") {
            if (i + 1 == arguments.size())
                throw UsageError {"--limit needs a number"};
            request.limit = parseLimit(arguments[++i]);
        } else if (request.action == "find" && argument.rfind("--limit=", 0) == 0) {
            request.limit = parseLimit(argument.substr(8));
        } else {
            throw UsageError {"unknown option " + argument};
        }
    }
    if (request.action == "latest-download" && !request.words.empty())
        throw UsageError {"latest-download takes no text"};
    if (request.action == "find")
        AmbrelActions::checkLimit(request.limit);
    return request;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The text of find or search: the words, else a line read after the question.
std::string queryText(const Request& request)
{
    if (!request.words.empty())
        return joined(request.words);
    std::cerr << AmbrelActions::queryPrompt().toStdString() << ' ' << std::flush;
    std::string line;
    std::getline(std::cin, line);
    return line;
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QJsonObject jsonOf(const std::string& path)
{
    return {{QStringLiteral("path"), QString::fromStdString(path)},
        {QStringLiteral("name"), QString::fromStdString(nameOf(path))}};
}

void write(const std::vector<std::string>& paths, Format format, bool single)
{
    if (format == Format::json) {
        QJsonDocument document;
        if (single) {
            document.setObject(jsonOf(paths.front()));
        } else {
            QJsonArray array;
            for (const std::string& path : paths)
                array.append(jsonOf(path));
            document.setArray(array);
        }
        std::cout << document.toJson(QJsonDocument::Indented).toStdString();
    } else {
        for (const std::string& path : paths) {
            std::cout << path;
            std::cout.put(format == Format::nul ? '\0' : '\n');
        }
    }
    std::cout.flush();
}

// The running application's answer, or none when no application owns the bus name (or it
// runs a version without the actions).
struct BusAnswer {
    QDBusMessage reply;
};

std::optional<BusAnswer> askRunningApplication(const QString& method, const QVariantList& values)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QString::fromLatin1(AmbrelActions::busService)))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(AmbrelActions::busService), QString::fromLatin1(AmbrelActions::busPath),
        QString::fromLatin1(AmbrelActions::busInterface), method);
    call.setArguments(values);
    QDBusMessage reply = bus.call(call, QDBus::Block, 60'000);
    const QString error = reply.errorName();
    if (reply.type() == QDBusMessage::ErrorMessage
        && (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
            || error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")))
        return std::nullopt;
    return BusAnswer {reply};
}

struct ActionFailed {
    std::string message;
};

// The value of a bus answer; its error as ActionFailed.
QVariant valueOf(const BusAnswer& answer)
{
    if (answer.reply.type() != QDBusMessage::ReplyMessage)
        throw ActionFailed {answer.reply.errorMessage().toStdString()};
    if (answer.reply.arguments().isEmpty())
        return {};
    return answer.reply.arguments().front();
}

std::unique_ptr<IndexStore> openDefaultIndex()
{
    const std::string path = IndexStore::defaultURL();
    if (!std::filesystem::exists(path))
        throw ActionFailed {"Ambrel has not made its index yet (" + path + ")."};
    IndexStore::Options options;
    options.readOnly = true;
    try {
        return std::make_unique<IndexStore>(path, options);
    } catch (const std::exception& error) {
        throw ActionFailed {"Ambrel cannot read its index at " + path + ": " + error.what()};
    }
}

std::vector<std::string> find(const Request& request)
{
    const std::string text = queryText(request);
    std::vector<std::string> paths;
    if (const auto answer = askRunningApplication(
            QStringLiteral("Find"), {QString::fromStdString(text), int(request.limit)})) {
        for (const QByteArray& path : qdbus_cast<QList<QByteArray>>(valueOf(*answer)))
            paths.push_back(path.toStdString());
        return paths;
    }
    const auto store = openDefaultIndex();
    for (const FileRecord& record :
        AmbrelActions::findFiles(*store, text, request.limit, QueryParser::systemNow()))
        paths.push_back(record.path);
    return paths;
}

std::string latestDownload()
{
    if (const auto answer = askRunningApplication(QStringLiteral("LatestDownload"), {}))
        return qdbus_cast<QByteArray>(valueOf(*answer)).toStdString();
    const auto store = openDefaultIndex();
    return AmbrelActions::latestDownload(
        *store, IndexConfiguration::defaultFor(UserFolders::home()))
        .path;
}

Result runAction(const Request& request)
{
    if (request.help) {
        std::cout << usage().toStdString();
        return {};
    }
    if (request.action == "find") {
        write(find(request), request.format, false);
        return {};
    }
    if (request.action == "latest-download") {
        write({latestDownload()}, request.format, true);
        return {};
    }
    const std::string text = queryText(request);
    if (const auto answer
        = askRunningApplication(QStringLiteral("Search"), {QString::fromStdString(text)})) {
        valueOf(*answer);
        return {};
    }
    return {0, QStringList {QStringLiteral("-AmbrelSearch"), QString::fromStdString(text)}};
}

} // namespace

bool handles(int argc, char** argv)
{
    if (argc < 2)
        return false;
    for (std::string_view action : actions) {
        if (action == argv[1])
            return true;
    }
    return false;
}

Result run(int argc, char** argv)
{
    // The arguments as given: paths and words are bytes, not text of the locale.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    QCoreApplication application(argc, argv);
    qDBusRegisterMetaType<QList<QByteArray>>();
    try {
        return runAction(parse(arguments));
    } catch (const UsageError& error) {
        std::cerr << "ambrel: " << error.message << '\n' << usage().toStdString();
        return {2, {}};
    } catch (const AmbrelActions::Failure& failure) {
        std::cerr << failure.what() << '\n';
        const bool usageFault = failure.kind() == AmbrelActions::Failure::Kind::invalidLimit;
        return {usageFault ? 2 : 1, {}};
    } catch (const ActionFailed& failure) {
        std::cerr << failure.message << '\n';
        return {1, {}};
    } catch (const std::exception& error) {
        std::cerr << "ambrel: " << error.what() << '\n';
        return {1, {}};
    }
}

} // namespace ambrel::CommandLine
