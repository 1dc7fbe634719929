/*
 * Checks that the SymbolIcons table covers every symbol name the model and views produce, and that
 * each table entry resolves to an icon file and renders in the colour asked for. tableSymbols
 * turns the table into a set of QStrings that the coverage test looks names up in. initTestCase
 * calls Views::prepare once, before any test slot runs. Unknown symbols must give an empty file
 * name and a null image, and the icon names built for a file record must include one that
 * IconTheme::find turns into a file renderFile can draw.
 */
#include "app/views/SymbolIcons.h"
#include "app/model/Destination.h"
#include "app/model/text/FileDisplay.h"
#include "app/model/text/SourceLook.h"
#include "app/views/IconTheme.h"
#include "app/views/Views.h"
#include "core/KnownSource.h"

#include <QtTest>

#include <set>

using namespace ambrel;

namespace {

// Built as a set so each lookup is by string value; a symbol listed twice in the table collapses
// to one element.
std::set<QString> tableSymbols()
{
    std::set<QString> symbols;
    for (const auto& entry : SymbolIcons::table())
        symbols.insert(QString::fromLatin1(entry.symbol));
    return symbols;
}

} // namespace

// Every symbol the model can name has an icon, and each icon draws.
class SymbolIconsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Views::prepare(); }

    void everySymbolOfTheModelIsInTheTable()
    {
        const auto symbols = tableSymbols();
        QStringList named;
        for (const auto& destination : Destination::all())
            named << destination.symbol();
        for (const auto& category : FileCategory::allCases())
            named << Destination::category(category).symbol();
        for (const auto& source : KnownSource::all())
            named << sourceSymbol(SourceFilter::known(source.id));
        // Website and any-download filters are not among KnownSource::all, so their symbols are
        // added by hand.
        named << sourceSymbol(SourceFilter::website("example.com"))
              << sourceSymbol(SourceFilter::anyDownload());
        for (auto collection : ShelfCollection::allCases())
            named << Destination::collection(collection).symbol();
        for (auto kind : CleanupCard::allKinds())
            named << Destination::cleanupCard(kind).symbol();
        // The file helpers' symbols and the toasts'.
        named << "iphone"
              << "camera"
              << "camera.viewfinder"
              << "record.circle"
              << "doc.on.clipboard"
              << "trash"
              << "arrow.uturn.backward"
              << "exclamationmark.triangle";
        // count on a set is 0 or 1, so a missing symbol fails and its name is printed.
        for (const QString& symbol : named)
            QVERIFY2(symbols.count(symbol), qPrintable(symbol));
    }

    // Each entry is drawn by the icon theme or by one of our own drawings.
    void everyEntryDraws()
    {
        for (const auto& entry : SymbolIcons::table()) {
            const QString symbol = QString::fromLatin1(entry.symbol);
            const QString file = SymbolIcons::iconFile(symbol, 16);
            QVERIFY2(!file.isEmpty(), entry.symbol);
            // An entry the theme does not supply must come from the application's own Qt
            // resources, whose paths start with ":/".
            if (!entry.themeIcon)
                QVERIFY2(file.startsWith(QLatin1String(":/")), entry.symbol);
            const QImage image = SymbolIcons::render(symbol, {24, 24}, QColor(200, 30, 40));
            QVERIFY2(!image.isNull(), entry.symbol);
            int painted = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Only nearly opaque pixels are tested, so antialiased edges with partial
                    // alpha don't fail the colour check, which allows red within 200 ± 2 and green
                    // below 35.
                    if (pixel.alpha() > 200) {
                        ++painted;
                        // Drawn in the colour asked for.
                        QVERIFY2(qAbs(pixel.red() - 200) < 3 && pixel.green() < 35, entry.symbol);
                    }
                }
            }
            // More than 10 of the 576 pixels of a 24 × 24 image must be opaque, so an image that
            // exists but is blank still fails.
            QVERIFY2(painted > 10, entry.symbol);
        }
    }

    void unknownSymbolsDrawNothing()
    {
        QVERIFY(SymbolIcons::iconFile(QStringLiteral("no.such.symbol"), 16).isEmpty());
        QVERIFY(SymbolIcons::render(QStringLiteral("no.such.symbol"), {16, 16}, Qt::red).isNull());
    }

    // A file's icon names end in one the theme has.
    void fileIconsResolve()
    {
        // One record is reused for every type; only contentType changes between rounds.
        FileRecord file;
        for (const char* type : {"application/pdf", "image/png", "video/mp4", "text/plain",
                 "application/x-nothing-known"}) {
            file.contentType = type;
            bool found = false;
            // The || stops rendering once one name has drawn; the unknown type passes only if some
            // fallback name in its list resolves.
            for (const QString& name : iconNames(file))
                found = found
                    || !SymbolIcons::renderFile(IconTheme::find(name, 32), {32, 32}).isNull();
            QVERIFY2(found, type);
        }
    }
};

QTEST_MAIN(SymbolIconsTest)
#include "SymbolIconsTest.moc"
