// The inspector's model over a real index: its state for the selection, the reads of one file
// (media through the reader, text from the index) run once per selected path and off the main
// thread, the reads of an earlier selection never reach a later one, a reload of the same file
// shows its new values without reading again, and a failing text read shows no text.

#include "app/model/window/FileInspectorModel.h"
#include "app/model/tests/ListModelCheck.h"
#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/ViewValue.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// The list of a section's rows as QML reads it: "informationRows" or "detailRows".
QAbstractItemModel& rowsOf(const FileInspectorModel& inspector, const char* section)
{
    return *inspector.property(section).value<IdentityListModel*>();
}

// The value of the row with this label, read by the names QML reads.
QString valueOf(const QAbstractItemModel& rows, const QString& label)
{
    const int role = rows.roleNames().key("modelData");
    for (int at = 0; at < rows.rowCount(); ++at) {
        const QVariant row = rows.data(rows.index(at, 0), role);
        if (viewValue(row, "label").toString() == label)
            return viewValue(row, "value").toString();
    }
    return QStringLiteral("<absent>");
}

QString valueOf(const FileInspectorModel& inspector, const char* section, const QString& label)
{
    return valueOf(rowsOf(inspector, section), label);
}

// A field of the shown file, as QML reads it.
QVariant fileValue(const FileInspectorModel& inspector, const char* name)
{
    return viewValue(inspector.property("file"), name);
}

struct Inspector {
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model;
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<FileInspectorModel> inspector;

    explicit Inspector(TemporaryLibrary& library)
        : model(library.model(environment))
    {
        // The page count stands for the file it was read from: its name's length.
        inspector
            = std::make_unique<FileInspectorModel>(*model, [reads = reads](const FileRecord& file) {
                  ++*reads;
                  MediaMetadata media;
                  media.pageCount = static_cast<std::int64_t>(file.name.size());
                  return media;
              });
        model->reload();
        settle();
    }
    void settle() { QVERIFY(environment.jobs->settle()); }
};

void storeText(TemporaryLibrary& library, const std::string& relative, const std::string& text)
{
    const auto record = library.store->record(library.path(relative)).value();
    ExtractedContent content;
    content.text = text;
    library.store->updateText({{record.path, record.modifiedAt, content}});
}

} // namespace

class FileInspectorModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryLibrary> library;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        library = std::make_unique<TemporaryLibrary>();
        storeText(*library, "Documents/budget.pdf", "Total 42");
    }

    void oneFile()
    {
        Inspector inspector(*library);
        QCOMPARE(inspector.inspector->stateName(), QString("nothing"));
        QCOMPARE(inspector.inspector->placeholder().title, QString("No Selection"));

        inspector.model->setSelection({library->path("Documents/budget.pdf")});
        QCOMPARE(inspector.inspector->stateName(), QString("file"));
        const FileInspectorModel& shown = *inspector.inspector;
        QCOMPARE(fileValue(shown, "name").toString(), QString("budget.pdf"));
        QVERIFY(fileValue(shown, "titleLine").toString().endsWith(" \u00B7 300 KB"));
        QCOMPARE(fileValue(shown, "folder").toString(), library->path("Documents").c_str());
        QVERIFY(!fileValue(shown, "hasDownload").toBool());
        QVERIFY(viewValue(fileValue(shown, "address"), "url").toString().isEmpty());
        QCOMPARE(valueOf(shown, "informationRows", "Size"), QString("300 KB (300,000 bytes)"));
        // Record-based rows at once; the reads' results when they land.
        QVERIFY(!inspector.inspector->mediaLoaded());
        QVERIFY(!inspector.inspector->hasText());
        inspector.settle();
        QCOMPARE(inspector.reads->load(), 1);
        QCOMPARE(valueOf(shown, "detailRows", "Pages"), QString("10"));
        QCOMPARE(inspector.inspector->textForView(), QString("Total 42"));

        // Copy Text goes through the model, which copies the stored text.
        inspector.inspector->copyText();
        inspector.settle();
        QCOMPARE(inspector.environment.recorded->clipboard, std::vector<std::string> {"Total 42"});
    }

    // A download's source and its web address.
    void download()
    {
        Inspector inspector(*library);
        inspector.model->setSelection({library->path("Downloads/photo.jpg")});
        const FileInspectorModel& shown = *inspector.inspector;
        QVERIFY(fileValue(shown, "hasDownload").toBool());
        QCOMPARE(fileValue(shown, "source").toString(), QString("example.com"));
        const QVariant address = fileValue(shown, "address");
        QCOMPARE(viewValue(address, "text").toString(), QString("example.com"));
        QCOMPARE(viewValue(address, "url").toString(), QString("https://example.com/file"));
        QCOMPARE(viewValue(address, "help").toString(), QString("https://example.com/file"));
    }

    // Reads asked for by an earlier selection never show for a later one.
    void anotherFile()
    {
        Inspector inspector(*library);
        inspector.environment.jobs->hold(true);
        inspector.model->setSelection({library->path("Documents/budget.pdf")});
        inspector.model->setSelection({library->path("Documents/notes.txt")});
        QCOMPARE(inspector.environment.jobs->heldCount(), 4);
        for (int job = 0; job < 4; ++job)
            inspector.environment.jobs->runHeld(job);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(inspector.inspector->file().name, QString("notes.txt"));
        QCOMPARE(valueOf(*inspector.inspector, "detailRows", "Pages"), QString("9"));
        QVERIFY(!inspector.inspector->hasText());
        QVERIFY(inspector.inspector->textLoaded());
    }

    // A new version of the same file shows at once and is not read again; leaving the file
    // and coming back reads it anew.
    void reloadKeepsReads()
    {
        Inspector inspector(*library);
        const std::string path = library->path("Documents/plan.docx");
        inspector.model->setSelection({path});
        inspector.settle();
        QCOMPARE(inspector.reads->load(), 1);

        auto record = library->store->record(path).value();
        const auto size = record.size;
        record.size = 1'234'567;
        library->store->upsert({record});
        inspector.model->reload();
        inspector.settle();
        QCOMPARE(valueOf(*inspector.inspector, "informationRows", "Size"),
            QString("1.2 MB (1,234,567 bytes)"));
        QCOMPARE(inspector.reads->load(), 1);
        QVERIFY(inspector.inspector->mediaLoaded());

        inspector.model->setSelection({path, library->path("Documents/notes.txt")});
        QCOMPARE(inspector.inspector->stateName(), QString("several"));
        inspector.model->setSelection({path});
        inspector.settle();
        QCOMPARE(inspector.reads->load(), 2);

        record.size = size;
        library->store->upsert({record});
    }

    // The sections' rows change by row, never by a reset: the details read later come in
    // beside the rows shown, and another file's rows take the places of the same labels.
    void rowsChangeByRow()
    {
        Inspector inspector(*library);
        QAbstractItemModel& information = rowsOf(*inspector.inspector, "informationRows");
        QAbstractItemModel& details = rowsOf(*inspector.inspector, "detailRows");
        checkRows(information, *inspector.inspector);
        checkRows(details, *inspector.inspector);
        QSignalSpy informationResets(&information, &QAbstractItemModel::modelReset);
        QSignalSpy detailResets(&details, &QAbstractItemModel::modelReset);
        QSignalSpy detailInserts(&details, &QAbstractItemModel::rowsInserted);

        inspector.model->setSelection({library->path("Documents/budget.pdf")});
        QCOMPARE(valueOf(details, "Pages"), QString("<absent>"));
        const int detailsBefore = details.rowCount();
        const int insertsBefore = detailInserts.count();
        inspector.settle();
        QCOMPARE(valueOf(details, "Pages"), QString("10"));
        QCOMPARE(details.rowCount(), detailsBefore + 1);
        QCOMPARE(detailInserts.count(), insertsBefore + 1);

        QSignalSpy informationChanges(&information, &QAbstractItemModel::dataChanged);
        inspector.model->setSelection({library->path("Documents/notes.txt")});
        inspector.settle();
        QVERIFY(!informationChanges.isEmpty());
        QCOMPARE(valueOf(information, "Size"), QString("2 KB (2,000 bytes)"));
        QCOMPARE(valueOf(details, "Pages"), QString("9"));
        QCOMPARE(informationResets.count(), 0);
        QCOMPARE(detailResets.count(), 0);
    }

    // Two or more paths: the count and size of the records found.
    void several_data()
    {
        QTest::addColumn<QStringList>("relative");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("both found")
            << QStringList {"Documents/budget.pdf", "Documents/notes.txt"} << "2 files"
            << "302 KB";
        QTest::newRow("one found") << QStringList {"Documents/budget.pdf", "gone.pdf"} << "1 file"
                                   << "300 KB";
        QTest::newRow("none found") << QStringList {"gone.pdf", "gone too.pdf"} << "0 files"
                                    << "Zero KB";
    }

    void several()
    {
        QFETCH(QStringList, relative);
        QFETCH(QString, title);
        QFETCH(QString, description);
        Inspector inspector(*library);
        std::set<std::string> paths;
        for (const QString& item : relative)
            paths.insert(library->path(item.toStdString()));
        inspector.model->setSelection(paths);
        QCOMPARE(inspector.inspector->stateName(), QString("several"));
        QCOMPARE(inspector.inspector->placeholder().title, title);
        QCOMPARE(inspector.inspector->placeholder().symbol, QString("square.stack.3d.up"));
        QCOMPARE(inspector.inspector->placeholder().description, description);
        inspector.settle();
        QCOMPARE(inspector.reads->load(), 0);
    }

    // One selected path that no list holds is no file.
    void unknownPath()
    {
        Inspector inspector(*library);
        inspector.model->setSelection({library->path("Documents/gone.pdf")});
        QCOMPARE(inspector.inspector->stateName(), QString("nothing"));
    }

    // A database error while reading the text shows as a file without text.
    void failingTextRead()
    {
        TemporaryLibrary broken;
        Inspector inspector(broken);
        broken.store->pool().write([](DatabaseConnection& db) {
            db.executeScript("ALTER TABLE file RENAME COLUMN contentText TO gone");
        });
        inspector.model->setSelection({broken.path("Documents/budget.pdf")});
        inspector.settle();
        QVERIFY(inspector.inspector->textLoaded());
        QVERIFY(!inspector.inspector->hasText());
        QVERIFY(inspector.inspector->mediaLoaded());
    }
};

QTEST_GUILESS_MAIN(FileInspectorModelTest)
#include "FileInspectorModelTest.moc"
