// Every project include points down the layers. All folders share one include root, so an
// upward include would compile; this test is what keeps the direction from drifting.

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of the application model that hold one screen's faces and rules.
const std::vector<std::string>& modelScreenFolders()
{
    static const std::vector<std::string> folders = {"app/model/library", "app/model/tidy",
        "app/model/window", "app/model/quicksearch", "app/model/shell"};
    return folders;
}

// Every folder of the application model: the shared state, its lists and texts, the screens.
std::vector<std::string> modelFolders()
{
    std::vector<std::string> folders = {"app/model", "app/model/lists", "app/model/text"};
    folders.insert(folders.end(), modelScreenFolders().begin(), modelScreenFolders().end());
    return folders;
}

// Each layer folder with the layers it may include besides itself (transitively closed).
const std::map<std::string, std::set<std::string>>& allowedIncludes()
{
    static const std::set<std::string> engine = {"core", "search", "index/sql", "index/platform",
        "index/extraction", "index/store", "index/indexer", "index/tidy", "index"};
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> t;
        t["core"] = {};
        t["search"] = {"core"};
        t["index/sql"] = {};
        t["index/platform"] = {"core"};
        t["index/extraction"] = {"search", "core"};
        t["index/store"] = {"index/sql", "index/extraction", "search", "core"};
        t["index/indexer"]
            = {"index/store", "index/sql", "index/platform", "index/extraction", "search", "core"};
        t["index/tidy"] = t["index/indexer"];
        t["index/tidy"].erase("index/indexer");
        t["extract/readers"] = {"index/extraction", "index/platform", "search", "core"};
        // The helper's main and its tests: the readers and the whole engine they serve.
        t["extract"] = engine;
        t["extract"].insert("extract/readers");
        // The application model: display texts and list adapters at the bottom, the shared
        // state over them, and a folder per screen over the state; no screen folder includes
        // another, so that what one screen needs is found in its own folder.
        t["app/model/text"] = engine;
        t["app/model/lists"] = engine;
        t["app/model/lists"].insert("app/model/text");
        t["app/model"] = t["app/model/lists"];
        t["app/model"].insert("app/model/lists");
        for (const auto& screen : modelScreenFolders()) {
            t[screen] = t["app/model"];
            t[screen].insert("app/model");
        }
        std::set<std::string> model = t["app/model"];
        for (const auto& folder : modelFolders())
            model.insert(folder);
        t["app/views"] = model;
        // The platform's windows show the views' QML, and it fills in what the views ask of the
        // desktop: it builds on the views, never the reverse.
        t["app/platform"] = model;
        t["app/platform"].insert("app/views");
        t["app/cli"] = model;
        t["app"] = t["extract"];
        t["app"].insert(model.begin(), model.end());
        for (const char* layer : {"app/views", "app/platform", "app/cli"})
            t["app"].insert(layer);
        t["bench"] = t["app"];
        t["bench"].insert("app");
        t["index"] = engine; // the umbrella's own tests
        return t;
    }();
    return table;
}

// The layer folder a project path belongs to: the longest layer folder that prefixes it.
std::string layerOf(const std::string& relativePath)
{
    std::string best;
    for (const auto& [layer, allowed] : allowedIncludes()) {
        (void)allowed;
        if (relativePath.rfind(layer + "/", 0) == 0 && layer.size() > best.size())
            best = layer;
    }
    return best;
}

// A folder under app/model with no row of its own would pass as the shared state, which every
// screen may include.
bool inModelFolderOutsideTheTable(const std::string& relativePath)
{
    const std::string model = "app/model/";
    if (relativePath.rfind(model, 0) != 0)
        return false;
    const auto slash = relativePath.find('/', model.size());
    if (slash == std::string::npos)
        return false;
    const std::string folder = relativePath.substr(model.size(), slash - model.size());
    return folder != "tests" && !allowedIncludes().contains(model + folder);
}

bool isTestPath(const std::string& relativePath)
{
    return relativePath.find("/tests/") != std::string::npos;
}

// The file named by a line `#include "..."`, or an empty text for any other line.
QString quotedInclude(const QString& line)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    const auto match = include.match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

struct Include {
    std::string file;
    int line;
    std::string target;
};

std::vector<Include> projectIncludes(const fs::path& root)
{
    std::vector<Include> found;
    for (const char* top : {"core", "search", "index", "extract", "app", "bench"}) {
        if (!fs::exists(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                const QString target = quotedInclude(QString::fromStdString(text));
                if (target.contains(QLatin1Char('/')))
                    found.push_back({file, line, target.toStdString()});
            }
        }
    }
    return found;
}

// The file named by any include line, in quotes or in angle brackets; empty for other lines.
std::string anyInclude(const std::string& line)
{
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"));
    const auto match = include.match(QString::fromStdString(line));
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

// Every name under which a header of Qt's GUI, QML or Quick module can be included: the module
// folder with each of its files ("QtGui/QColor", "QtGui/qcolor.h"), and each file alone
// ("QColor", "qcolor.h") as the module folder is on the include path of whoever links it.
std::set<std::string> guiHeaderNames()
{
    std::set<std::string> names;
    for (const char* folder :
        {AMBREL_QT_GUI_HEADERS, AMBREL_QT_QML_HEADERS, AMBREL_QT_QUICK_HEADERS}) {
        const fs::path module(folder);
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(module, error)) {
            if (!entry.is_regular_file())
                continue;
            const std::string inModule = fs::relative(entry.path(), module).generic_string();
            names.insert(module.filename().generic_string() + "/" + inModule);
            names.insert(inModule);
        }
    }
    return names;
}

} // namespace

class LayeringTest : public QObject {
    Q_OBJECT

private slots:
    void includesPointDown()
    {
        const fs::path root = AMBREL_SOURCE_DIR;
        const auto includes = projectIncludes(root);
        QVERIFY2(includes.size() > 300, "the source tree was not found or not read");

        QStringList violations;
        std::set<std::string> layersSeen;
        for (const auto& include : includes) {
            const std::string from = layerOf(include.file);
            const std::string to = layerOf(include.target);
            const QString where = QStringLiteral("%1:%2 includes %3")
                                      .arg(QString::fromStdString(include.file))
                                      .arg(include.line)
                                      .arg(QString::fromStdString(include.target));
            if (from.empty()) {
                violations << where + QStringLiteral(" (file outside every layer)");
                continue;
            }
            layersSeen.insert(from);
            if (inModelFolderOutsideTheTable(include.file)) {
                violations << where + QStringLiteral(" (a model folder with no row in the table)");
                continue;
            }
            if (!fs::exists(root / include.target))
                continue; // another project's header, or a generated file such as moc output
            if (to.empty()) {
                violations << where + QStringLiteral(" (target outside every layer)");
                continue;
            }
            if (isTestPath(include.target) && !isTestPath(include.file)) {
                violations << where + QStringLiteral(" (library code includes a test fixture)");
                continue;
            }
            // A test may borrow another layer's fixtures (sample files, fake helpers): that is
            // no dependency of the product.
            if (isTestPath(include.file) && isTestPath(include.target))
                continue;
            if (to != from && !allowedIncludes().at(from).contains(to))
                violations << where
                        + QStringLiteral(" (%1 may not include %2)")
                              .arg(QString::fromStdString(from), QString::fromStdString(to));
        }
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        for (const char* layer :
            {"core", "search", "index/sql", "index/platform", "index/extraction", "index/store",
                "index/indexer", "index/tidy", "extract/readers"})
            QVERIFY2(layersSeen.contains(layer), layer);
        for (const auto& folder : modelFolders())
            QVERIFY2(layersSeen.contains(folder), folder.c_str());
    }

    // The model runs headless, in tests and in the command line: no header of Qt's GUI, QML or
    // Quick modules anywhere in it, by module path (<QtGui/qcolor.h>) or by class (<QColor>).
    // The names come from the installed modules' own folders, so a class Qt adds is refused too.
    void modelIncludesNoGuiHeader()
    {
        const fs::path root = AMBREL_SOURCE_DIR;
        const auto forbidden = guiHeaderNames();
        QVERIFY2(forbidden.contains("QtGui/QColor") && forbidden.contains("QQuickItem")
                && forbidden.contains("QQmlEngine") && forbidden.contains("qguiapplication.h"),
            "the Qt GUI, QML and Quick header folders were not found");

        QStringList violations;
        int includesRead = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root / "app" / "model")) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                const std::string target = anyInclude(text);
                if (target.empty())
                    continue;
                ++includesRead;
                if (forbidden.contains(target))
                    violations << QStringLiteral("%1:%2 includes %3")
                                      .arg(QString::fromStdString(
                                          fs::relative(entry.path(), root).generic_string()))
                                      .arg(line)
                                      .arg(QString::fromStdString(target));
            }
        }
        QVERIFY2(includesRead > 300, "the model's sources were not found or not read");
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // The application's code creates components by module and type name (Views::component),
    // never from a resource path of the module's files, which moves when a file does.
    void qmlIsLoadedByTypeName()
    {
        const fs::path root = AMBREL_SOURCE_DIR;
        QStringList violations;
        for (const auto& entry : fs::recursive_directory_iterator(root / "app")) {
            const auto extension = entry.path().extension();
            const std::string file = fs::relative(entry.path(), root).generic_string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")
                || isTestPath(file))
                continue;
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                if (text.find("qrc:/qt/qml/Ambrel") != std::string::npos)
                    violations << QStringLiteral("%1:%2 loads QML by its resource path")
                                      .arg(QString::fromStdString(file))
                                      .arg(line);
            }
        }
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void layerOfPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("layer");
        QTest::newRow("engine file") << "index/store/IndexStore.h"
                                     << "index/store";
        QTest::newRow("engine test") << "index/tidy/tests/PhotoFixture.h"
                                     << "index/tidy";
        QTest::newRow("readers") << "extract/readers/ExtractServer.h"
                                 << "extract/readers";
        QTest::newRow("helper main") << "extract/main.cpp"
                                     << "extract";
        QTest::newRow("no prefix match on a longer name") << "index/storeroom/X.h"
                                                          << "index";
        QTest::newRow("model state") << "app/model/AppModel.h"
                                     << "app/model";
        QTest::newRow("model test fixture") << "app/model/tests/ModelFixture.h"
                                            << "app/model";
        QTest::newRow("model lists") << "app/model/lists/FileListModel.h"
                                     << "app/model/lists";
        QTest::newRow("model texts") << "app/model/text/DisplayText.h"
                                     << "app/model/text";
        QTest::newRow("screen folder") << "app/model/tidy/TidyScreenModel.h"
                                       << "app/model/tidy";
        QTest::newRow("screen folder test") << "app/model/shell/tests/UpdatesTest.cpp"
                                            << "app/model/shell";
        QTest::newRow("screen folder fuzz target")
            << "app/model/shell/tests/fuzz/UpdateFeedFuzz.cpp"
            << "app/model/shell";
        QTest::newRow("a model folder with no row") << "app/model/other/X.h"
                                                    << "app/model";
        QTest::newRow("outside") << "third/X.h"
                                 << "";
    }

    void layerOfPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, layer);
        QCOMPARE(QString::fromStdString(layerOf(path.toStdString())), layer);
    }
};

QTEST_GUILESS_MAIN(LayeringTest)
#include "LayeringTest.moc"
