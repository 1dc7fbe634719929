#include "app/cli/CommandLine.h"

#include "app/model/shell/AmbrelActions.h"
#include "core/UserFolders.h"
#include "index/sql/DatabaseError.h"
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

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace ambrel::CommandLine {

namespace {

constexpr std::string_view actions[] = {"find", "latest-download", "search"};
constexpr std::string_view helpOptions[] = {"--help", "-h"};
constexpr std::string_view versionOptions[] = {"--version", "-V"};

// How long a running application has to answer before the command reads the index itself (or,
// for search, gives up): it answers on a thread of its own in milliseconds, whatever its window
// is doing, unless it is hung or stopped.
constexpr int busAnswerTimeoutMs = 2000;

template<std::size_t n> bool isOneOf(std::string_view argument, const std::string_view (&list)[n])
{
    return std::find(std::begin(list), std::end(list), argument) != std::end(list);
}

QString usage()
{
    using namespace AmbrelActions;
    return QStringLiteral("Usage:\n"
                          "  ambrel [--toggle-quick-search]\n"
                          "      the main window, or the quick-search panel shown or hidden\n"
                          "  ambrel find [--limit N] [--json | -0] TEXT\n"
                          "      %1: %2 (limit 1 to 200, default 20)\n"
                          "  ambrel latest-download [--json | -0]\n"
                          "      %3\n"
                          "  ambrel search TEXT\n"
                          "      %4: %5\n"
                          "  ambrel --help | --version\n")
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

} // namespace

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

namespace {

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The text of find or search: the words, else a line read after the question. A text longer
// than the actions take fails here, before it goes anywhere.
std::string queryText(const Request& request)
{
    std::string text = joined(request.words);
    if (request.words.empty()) {
        std::cerr << AmbrelActions::queryPrompt().toStdString() << ' ' << std::flush;
        std::getline(std::cin, text);
    }
    AmbrelActions::checkText(text);
    return text;
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// JSON holds text only. A path that is not UTF-8 would come out with U+FFFD in place of its
// odd bytes and name another file, so it goes out as its bytes in base64 instead ("pathBase64",
// no "path"); "name" is for showing and may carry U+FFFD.
QJsonObject jsonOf(const std::string& path)
{
    const QByteArray bytes = QByteArray::fromStdString(path);
    const QString text = QString::fromUtf8(bytes);
    QJsonObject object {{QStringLiteral("name"), QString::fromStdString(nameOf(path))}};
    if (text.toUtf8() == bytes)
        object.insert(QStringLiteral("path"), text);
    else
        object.insert(QStringLiteral("pathBase64"), QString::fromLatin1(bytes.toBase64()));
    return object;
}

namespace {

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

// The running application's answer, or none when no application owns the bus name, it runs a
// version without the actions, or it does not answer in time.
struct BusAnswer {
    QDBusMessage reply;
};

struct ActionFailed {
    std::string message;
};

bool isBusFailure(const QDBusMessage& reply)
{
    static const QLatin1String unanswered[] = {
        QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"),
        QLatin1String("org.freedesktop.DBus.Error.UnknownObject"),
        QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"),
        QLatin1String("org.freedesktop.DBus.Error.NoReply"),
        QLatin1String("org.freedesktop.DBus.Error.Timeout"),
        QLatin1String("org.freedesktop.DBus.Error.Disconnected"),
    };
    return reply.type() == QDBusMessage::ErrorMessage
        && std::find(std::begin(unanswered), std::end(unanswered), reply.errorName())
        != std::end(unanswered);
}

// Whether an application holds the bus name, answering or not.
bool isRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QString::fromLatin1(AmbrelActions::busService));
}

std::optional<BusAnswer> askRunningApplication(const QString& method, const QVariantList& values)
{
    if (!isRunning())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(AmbrelActions::busService), QString::fromLatin1(AmbrelActions::busPath),
        QString::fromLatin1(AmbrelActions::busInterface), method);
    call.setArguments(values);
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, busAnswerTimeoutMs);
    if (isBusFailure(reply))
        return std::nullopt;
    return BusAnswer {reply};
}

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
    } catch (const DatabaseError& error) {
        // The store names the file and what is wrong with it.
        throw ActionFailed {std::string("Ambrel cannot read its index: ") + error.what()};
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
    // A running application that did not answer keeps its bus name: a new one would only hand
    // the text over to it again.
    if (isRunning())
        throw ActionFailed {"Ambrel is running but does not answer; it may be hung or stopped."};
    return {0, QStringList {QStringLiteral("-AmbrelSearch"), QString::fromStdString(text)}};
}

} // namespace

bool handles(int argc, char** argv)
{
    return argc >= 2
        && (isOneOf(argv[1], actions) || isOneOf(argv[1], helpOptions)
            || isOneOf(argv[1], versionOptions));
}

Result run(int argc, char** argv, const QString& version)
{
    // Help and version need nothing else, not even a bus.
    if (isOneOf(argv[1], helpOptions)) {
        std::cout << usage().toStdString() << std::flush;
        return {};
    }
    if (isOneOf(argv[1], versionOptions)) {
        std::cout << "Ambrel " << version.toStdString() << '\n' << std::flush;
        return {};
    }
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
        const bool usageFault = failure.kind() != AmbrelActions::Failure::Kind::noDownloads;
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
