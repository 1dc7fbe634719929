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
        t["app/model"] = engine;
        t["app/views"] = t["app/model"];
        t["app/views"].insert("app/model");
        // The platform's windows show the views' QML, and it fills in what the views ask of the
        // desktop: it builds on the views, never the reverse.
        t["app/platform"] = t["app/views"];
        t["app/platform"].insert("app/views");
        t["app/cli"] = t["app/model"];
        t["app/cli"].insert("app/model");
        t["app"] = t["extract"];
        for (const char* layer : {"app/model", "app/views", "app/platform", "app/cli"})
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
