// The factory: the twelve launch overrides, stored settings of the wrong type, and opening the
// index, which sets aside only a damaged index of our own (and says so) and never touches a busy
// database, a file that is no database, another program's database, a newer Ambrel's index or
// an index the user may not write.

#include "app/model/AppModel.h"
#include "app/model/IndexSetAside.h"
#include "app/model/tests/ModelFixture.h"
#include "index/sql/tests/DatabaseLockHolder.h"
#include "index/sql/tests/UnprivilegedUser.h"
#include "index/store/tests/StoreFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ambrel;
using namespace ambrel::test;

// Lets the QTest data columns below carry Destination and ListFilter values, which addColumn and
// QFETCH can only do for types known to Qt's metatype system.
Q_DECLARE_METATYPE(ambrel::Destination)
Q_DECLARE_METATYPE(ambrel::ListFilter)

namespace {

// A file that is missing or cannot be opened gives an empty array, so a comparison against
// expected bytes fails rather than the helper throwing.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the open succeeds and every byte is written, so the QVERIFY around each call
// catches a short write as well as a failed open.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Files of the folder whose names start with "index.sqlite.broken-".
QStringList setAside(const QTemporaryDir& directory)
{
    // The pattern also matches companions such as a set-aside copy's -wal file, so a count of one
    // means the copy was moved alone; QDir::Name keeps the order stable between runs.
    return QDir(directory.path())
        .entryList({QStringLiteral("index.sqlite.broken-*")}, QDir::Files, QDir::Name);
}

// An SQLite header followed by bytes no SQLite reader accepts.
QByteArray damagedDatabase()
{
    // The header is passed with an explicit size of 16 so its closing NUL is kept, where the bare
    // literal would stop before it; 4080 bytes of 0xff follow, 4096 in all. The launch sets such a
    // file aside as a damaged index, while fileThatIsNoDatabaseIsNeverTouched expects a file
    // without the header to be refused.
    return QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff');
}

} // namespace

// Each test builds a model through AppModel::makeDefault from launch arguments and a settings
// store, or opens an index directly, then checks the state the model starts in and what is left on
// disk; a refused index shows up as a null model and a message handed to the environment's fatal
// callback.
class AppModelFactoryTest : public QObject {
    Q_OBJECT

private:
    // One folder for the life of the test object: make and roots keep launch.sqlite and
    // roots.sqlite here, so all data rows share those files, while tests about damaged or foreign
    // files make folders of their own.
    QTemporaryDir directory;

    // The row's arguments follow the fixture's pair, and the store defaults to an in-memory one,
    // so no test reads or writes the user's stored settings.
    std::unique_ptr<AppModel> make(ModelEnvironment& environment, QStringList arguments,
        std::unique_ptr<SettingsStore> store = std::make_unique<MemorySettingsStore>())
    {
        // The fixture's own index goes first: a row that ends on a key without a value would
        // otherwise take "-AmbrelDatabase" as that value and open the user's real index.
        const QStringList own {"-AmbrelDatabase", directory.filePath("launch.sqlite"),
            "-AmbrelRoots", directory.path()};
        // Passes on whatever makeDefault gives, which is null when the index is refused, so
        // callers check the pointer first.
        return AppModel::makeDefault(environment.make(own + arguments, std::move(store)));
    }

private slots:
    // Each row lists launch arguments and the state the model must start in. The values that stay
    // put are home, no search text, no list layout, no inspector, no pending selection, no list
    // filter, newest first and onboarding shown, kept in the locals below so a row names only what
    // it changes.
    void launchOverrides_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<bool>("listLayout");
        QTest::addColumn<bool>("inspector");
        QTest::addColumn<QString>("pendingSelection");
        QTest::addColumn<ListFilter>("listFilter");
        QTest::addColumn<FileSort>("sort");
        QTest::addColumn<bool>("onboarding");

        const Destination home = Destination::home();
        const ListFilter none;
        const FileSort newest = FileSort::newest;
        QTest::newRow("nothing") << QStringList {} << home << "" << false << false << "" << none
                                 << newest << true;
        // YES, true and 1 each hide onboarding; the no row further down leaves it shown.
        QTest::newRow("skip onboarding YES")
            << QStringList {"-AmbrelSkipOnboarding", "YES"} << home << "" << false << false << ""
            << none << newest << false;
        QTest::newRow("skip onboarding true")
            << QStringList {"-AmbrelSkipOnboarding", "true"} << home << "" << false << false << ""
            << none << newest << false;
        QTest::newRow("skip onboarding 1") << QStringList {"-AmbrelSkipOnboarding", "1"} << home
                                           << "" << false << false << "" << none << newest << false;
        QTest::newRow("skip onboarding no") << QStringList {"-AmbrelSkipOnboarding", "no"} << home
                                            << "" << false << false << "" << none << newest << true;
        // didFinishOnboarding, the key that finishOnboarding stores, also hides onboarding when
        // given as a launch argument.
        QTest::newRow("onboarding finished before")
            << QStringList {"-didFinishOnboarding", "YES"} << home << "" << false << false << ""
            << none << newest << false;
        QTest::newRow("search") << QStringList {"-AmbrelSearch", "pdf from gmail"} << home
                                << "pdf from gmail" << false << false << "" << none << newest
                                << true;
        // The search text comes before the destination, yet it ends up empty: choosing a
        // destination clears the search.
        QTest::newRow("search cleared by a destination")
            << QStringList {"-AmbrelSearch", "pdf", "-AmbrelDestination", "music"}
            << Destination::category(FileCategory::music) << "" << false << false << "" << none
            << newest << true;
        // The layout value is matched case for case: list gives the list layout, while List in the
        // next row leaves the default.
        QTest::newRow("list layout") << QStringList {"-AmbrelLayout", "list"} << home << "" << true
                                     << false << "" << none << newest << true;
        QTest::newRow("other layout") << QStringList {"-AmbrelLayout", "List"} << home << ""
                                      << false << false << "" << none << newest << true;
        QTest::newRow("inspector") << QStringList {"-AmbrelInspector", "YES"} << home << "" << false
                                   << true << "" << none << newest << true;
        QTest::newRow("select") << QStringList {"-AmbrelSelect", "/home/u/a.pdf"} << home << ""
                                << false << false << "/home/u/a.pdf" << none << newest << true;
        // Destination names map onto several kinds: screenshots and installers open clean-up
        // cards, videos and apps open categories, downloads, largeFiles, cleanup and duplicates
        // open their screens, and source names, web among them, open a known source filter.
        QTest::newRow("screenshots card")
            << QStringList {"-AmbrelDestination", "screenshots"}
            << Destination::cleanupCard(CleanupCard::Kind::screenshots) << "" << false << false
            << "" << none << newest << true;
        QTest::newRow("videos category") << QStringList {"-AmbrelDestination", "videos"}
                                         << Destination::category(FileCategory::videos) << ""
                                         << false << false << "" << none << newest << true;
        QTest::newRow("apps category") << QStringList {"-AmbrelDestination", "apps"}
                                       << Destination::category(FileCategory::apps) << "" << false
                                       << false << "" << none << newest << true;
        QTest::newRow("downloads screen")
            << QStringList {"-AmbrelDestination", "downloads"} << Destination::downloads() << ""
            << false << false << "" << none << newest << true;
        QTest::newRow("large files")
            << QStringList {"-AmbrelDestination", "largeFiles"} << Destination::largeFiles() << ""
            << false << false << "" << none << newest << true;
        QTest::newRow("installers card") << QStringList {"-AmbrelDestination", "installers"}
                                         << Destination::cleanupCard(CleanupCard::Kind::installers)
                                         << "" << false << false << "" << none << newest << true;
        QTest::newRow("clean-up") << QStringList {"-AmbrelDestination", "cleanup"}
                                  << Destination::cleanup() << "" << false << false << "" << none
                                  << newest << true;
        QTest::newRow("duplicates")
            << QStringList {"-AmbrelDestination", "duplicates"} << Destination::duplicates() << ""
            << false << false << "" << none << newest << true;
        QTest::newRow("known source") << QStringList {"-AmbrelDestination", "gmail"}
                                      << Destination::source(SourceFilter::known("gmail")) << ""
                                      << false << false << "" << none << newest << true;
        QTest::newRow("any website") << QStringList {"-AmbrelDestination", "web"}
                                     << Destination::source(SourceFilter::known("web")) << ""
                                     << false << false << "" << none << newest << true;
        // home, recents and an empty value all leave the starting destination at home.
        QTest::newRow("home changes nothing")
            << QStringList {"-AmbrelDestination", "home"} << home << "" << false << false << ""
            << none << newest << true;
        QTest::newRow("recents changes nothing")
            << QStringList {"-AmbrelDestination", "recents"} << home << "" << false << false << ""
            << none << newest << true;
        QTest::newRow("empty destination") << QStringList {"-AmbrelDestination", ""} << home << ""
                                           << false << false << "" << none << newest << true;
        // A known collection name wins over the destination given before it; the next row's
        // lower-case spelling is not recognised, so the videos category stays.
        QTest::newRow("collection wins")
            << QStringList {"-AmbrelDestination", "videos", "-AmbrelCollection", "oldArchives"}
            << Destination::collection(ShelfCollection::oldArchives) << "" << false << false << ""
            << none << newest << true;
        QTest::newRow("unknown collection")
            << QStringList {"-AmbrelDestination", "videos", "-AmbrelCollection", "oldarchives"}
            << Destination::category(FileCategory::videos) << "" << false << false << "" << none
            << newest << true;
        // The recognised date filter applies even though the size value beside it is unknown and
        // dropped.
        ListFilter week;
        week.date = ListFilter::DateRange::pastWeek;
        QTest::newRow("date filter, unknown size")
            << QStringList {"-AmbrelDateFilter", "pastWeek", "-AmbrelSizeFilter", "huge"} << home
            << "" << false << false << "" << week << newest << true;
        ListFilter big;
        big.size = ListFilter::SizeRange::over1GB;
        QTest::newRow("size filter") << QStringList {"-AmbrelSizeFilter", "over1GB"} << home << ""
                                     << false << false << "" << big << newest << true;
        QTest::newRow("sort") << QStringList {"-AmbrelSort", "largest"} << home << "" << false
                              << false << "" << none << FileSort(FileSort::largest) << true;
        // biggest is no sort name, so newest stays.
        QTest::newRow("unknown sort") << QStringList {"-AmbrelSort", "biggest"} << home << ""
                                      << false << false << "" << none << newest << true;
        // -AmbrelSort ends the list with no value; it is ignored and the earlier layout override
        // still applies.
        QTest::newRow("key without a value")
            << QStringList {"-AmbrelLayout", "list", "-AmbrelSort"} << home << "" << true << false
            << "" << none << newest << true;
    }

    // The assertions read the model straight after makeDefault, before any queued job has run, so
    // every override must already be in place when construction returns.
    void launchOverrides()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Destination, destination);
        QFETCH(QString, searchText);
        QFETCH(bool, listLayout);
        QFETCH(bool, inspector);
        QFETCH(QString, pendingSelection);
        QFETCH(ListFilter, listFilter);
        QFETCH(FileSort, sort);
        QFETCH(bool, onboarding);

        ModelEnvironment environment;
        auto model = make(environment, arguments);
        QVERIFY(model);
        QCOMPARE(model->destination(), std::optional(destination));
        QCOMPARE(QString::fromStdString(model->searchText()), searchText);
        QCOMPARE(model->layout() == AppModel::Layout::list, listLayout);
        QCOMPARE(model->showsInspector(), inspector);
        QCOMPARE(QString::fromStdString(model->pendingSelection().value_or("")), pendingSelection);
        QCOMPARE(model->listFilter(), listFilter);
        QCOMPARE(model->sort(), sort);
        QCOMPARE(model->showsOnboarding(), onboarding);
        // Overrides that change something load before start.
        QVERIFY(environment.jobs->settle());
        // Even after the queued jobs settle the engine's start count is zero, so building the
        // model this way never starts it.
        QCOMPARE(environment.engine->startCount, 0);
    }

    // finishOnboarding does write didFinishOnboarding, which shows this is the store the model
    // writes to; the skip argument and the database path that make adds never appear in it.
    void launchArgumentsAreNeverStored()
    {
        ModelEnvironment environment;
        auto store = std::make_unique<MemorySettingsStore>();
        auto* stored = store.get();
        auto model = make(environment, {"-AmbrelSkipOnboarding", "YES"}, std::move(store));
        model->finishOnboarding();
        QVERIFY(!stored->value(QStringLiteral("AmbrelSkipOnboarding")).isValid());
        QVERIFY(!stored->value(QStringLiteral("AmbrelDatabase")).isValid());
        QCOMPARE(stored->value(QStringLiteral("didFinishOnboarding")).toBool(), true);
    }

    // The value is split on colons and empty pieces dropped: /a::/b: splits into /a, an empty
    // piece, /b and another empty piece and keeps two; an empty value or separators alone give no
    // roots.
    void roots_data()
    {
        QTest::addColumn<QString>("roots");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty pieces dropped") << "/a::/b:" << QStringList {"/a", "/b"};
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("separators only") << ":::" << QStringList {};
    }

    void roots()
    {
        QFETCH(QString, roots);
        QFETCH(QStringList, expected);
        ModelEnvironment environment;
        // Built here rather than through make, which would put the fixture's own -AmbrelRoots
        // first, so the row's value is the only roots setting given.
        auto model = AppModel::makeDefault(environment.make(
            {"-AmbrelRoots", roots, "-AmbrelDatabase", directory.filePath("roots.sqlite")}));
        QStringList actual;
        for (const auto& root : model->indexer().configuration().roots)
            actual << QString::fromStdString(root);
        QCOMPARE(actual, expected);
        QVERIFY(environment.jobs->settle());
    }

    // Hand-edited or damaged settings: values of the wrong type read as absent and nothing fails.
    void storedSettingsOfTheWrongTypeAreIgnored()
    {
        // Written in the INI format that the file settings store reads; most values are of the
        // wrong type, cannot be parsed or are empty.
        const QString path = directory.filePath("Ambrel.conf");
        QVERIFY(write(path,
            "[General]\n"
            "AmbrelSearch=pdf, docs\n"
            "AmbrelSkipOnboarding=maybe\n"
            "didFinishOnboarding=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5garbage)\n"
            "AmbrelDestination=@ByteArray(videos)\n"
            "AmbrelSort=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
            "AmbrelCollection=\n"
            "savedSearches=not json at all\n"));
        ModelEnvironment environment;
        auto model = make(environment, {}, makeFileSettingsStore(path));
        QVERIFY(model);
        // QSettings reads an unquoted value with a comma as a list of strings, so the search text
        // has the wrong type and reads as absent.
        QCOMPARE(model->searchText(), std::string());
        // maybe is no boolean, and the variant stored for didFinishOnboarding is not taken as a
        // finished flag either, so onboarding still shows.
        QVERIFY(model->showsOnboarding());
        // A byte array holding videos is still read as the destination name, so this value takes
        // effect, and the empty collection key does not replace it.
        QCOMPARE(model->destination(), std::optional(Destination::category(FileCategory::videos)));
        // The sort stored as a variant is not accepted, so newest first stays.
        QCOMPARE(model->sort(), FileSort(FileSort::newest));
        // Saved searches that are not JSON give an empty list rather than an error.
        QVERIFY(model->savedSearches().empty());
        QVERIFY(environment.jobs->settle());
    }

    // A first scan cut short left indexes waiting. The launch opens the index on the interface
    // thread before the window shows: it leaves them to the indexer's scan, which resumes the
    // first and builds them at its end, where quitting stops the build.
    void indexesLeftWaitingAreLeftToTheScan()
    {
        const std::string file = directory.filePath("cut-short.sqlite").toStdString();
        const auto waitingIn = [](IndexStore& store) {
            return store.pool().read([](DatabaseConnection& db) {
                return db.fetchValue("SELECT COUNT(*) FROM deferredIndex")
                    ->toInteger()
                    .value_or(-1);
            });
        };
        std::int64_t waiting = 0;
        {
            // The store lives in its own block so it is destroyed before makeDefault opens the
            // same file.
            IndexStore first(file);
            // Deferring indexes for a first scan and then upserting two records leaves rows in
            // deferredIndex; the count taken here must be above zero for the later comparison to
            // mean anything.
            QVERIFY(first.deferIndexesForFirstScan(true));
            first.upsert(
                {makeRecord("/home/u/a.txt"), makeRecord("/home/u/b.jpg", FileCategory::images)});
            waiting = waitingIn(first);
        }
        QVERIFY(waiting > 0);
        ModelEnvironment environment;
        auto model = AppModel::makeDefault(environment.make(
            {"-AmbrelDatabase", QString::fromStdString(file), "-AmbrelRoots", directory.path()}));
        QVERIFY(model);
        // The launch keeps the same number of waiting rows and both records, so opening the index
        // did not build the deferred indexes itself.
        QCOMPARE(waitingIn(model->store()), waiting);
        QCOMPARE(model->store().count(), std::int64_t(2));
        QVERIFY(environment.jobs->settle());
    }

    // The launch sets a damaged index aside, makes a new one and tells the user so.
    void damagedIndexIsSetAsideAndRecreated()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("index.sqlite");
        QVERIFY(write(path, damagedDatabase()));

        ModelEnvironment environment;
        auto model = AppModel::makeDefault(
            environment.make({"-AmbrelDatabase", path, "-AmbrelRoots", folder.path()}));
        QVERIFY(model);
        // The new index is empty: nothing of the damaged file was carried over.
        QCOMPARE(model->store().count(), std::int64_t(0));
        const QStringList aside = setAside(folder);
        // Exactly one set-aside copy, byte for byte the damaged file, so it was moved away rather
        // than rewritten or repaired.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(contents(folder.filePath(aside.front())), damagedDatabase());
        const QString notice = QString::fromStdString(model->indexNotice());
        // The notice must say the index was damaged and name the copy by its full path.
        QVERIFY2(notice.contains("was damaged") && notice.contains(folder.filePath(aside.front())),
            qPrintable(notice));
        QVERIFY(environment.jobs->settle());
    }

    // A newer Ambrel's index, another program's database and an index the user may not write
    // (opened as an unprivileged user: root writes any file) are refused in plain words and stay
    // as they were, byte for byte, with no log or shared-memory file left beside them.
    void filesThisVersionMustNotWriteStayAsTheyWere_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("said");
        QTest::newRow("another program's database") << "foreign"
                                                    << "the file is not an index";
        QTest::newRow("another program's database in WAL mode") << "foreign wal"
                                                                << "the file is not an index";
        QTest::newRow("an index made by a newer Ambrel") << "newer"
                                                         << "made by a newer version of Ambrel";
        QTest::newRow("a read-only index") << "read-only"
                                           << "the index file cannot be written";
    }
    void filesThisVersionMustNotWriteStayAsTheyWere()
    {
        QFETCH(QString, file);
        QFETCH(QString, said);
        QTemporaryDir folder;
        // Every row hands the folder over through giveToUnprivilegedUser, though only the
        // read-only row opens the index as that user below.
        QVERIFY(giveToUnprivilegedUser(folder.path()));
        const QString path = folder.filePath("index.sqlite");
        // The newer and read-only rows start from a real index with one record; the newer row adds
        // a migration name the running code does not know.
        if (file == "newer" || file == "read-only") {
            IndexStore store(path.toStdString());
            store.upsert({makeRecord("/home/u/a.txt")});
            if (file == "newer") {
                store.pool().write([](DatabaseConnection& db) {
                    db.execute("INSERT INTO schemaMigrations VALUES ('v99-from-the-future')");
                });
            }
        } else {
            // The other rows make a plain SQLite database holding an unrelated table, one of them
            // in WAL mode; the connection goes out of scope at the end of the block.
            DatabaseConnection db(path.toStdString(), DatabaseConnection::Mode::ReadWriteCreate,
                std::chrono::milliseconds(1000));
            if (file == "foreign wal")
                db.fetchValue("PRAGMA journal_mode = WAL");
            db.executeScript("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                             "INSERT INTO notes (text) VALUES ('groceries'), ('a poem');");
        }
        std::optional<UnprivilegedUser> user;
        if (file == "read-only") {
            // The file becomes readable only, for owner, group and others, before the unprivileged
            // user is set up, so the open as that user meets a file it cannot write.
            QVERIFY(QFile::setPermissions(
                path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            user.emplace();
            QVERIFY(user->ready());
        }
        // Before the open the folder holds only index.sqlite; the same listing afterwards proves
        // no -wal or -shm file was left beside it.
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(files, QStringList {"index.sqlite"});
        // A SHA-256 of the bytes lets the check after the refused open compare the file byte for
        // byte.
        const QByteArray before
            = QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256);

        ModelEnvironment environment;
        std::string fatal;
        AppEnvironment appEnvironment
            = environment.make({"-AmbrelDatabase", path, "-AmbrelRoots", folder.path()});
        // The fatal callback only records the message, which the checks read after makeDefault
        // returns null.
        appEnvironment.fatal = [&](const std::string& message) { fatal = message; };
        QVERIFY(!AppModel::makeDefault(std::move(appEnvironment)));
        user.reset();
        QVERIFY2(QString::fromStdString(fatal).contains(said), fatal.c_str());
        QVERIFY2(QString::fromStdString(fatal).contains(path), fatal.c_str());
        // Every refusal says the file was left as it is, beside the row's own phrase and the path.
        QVERIFY(QString::fromStdString(fatal).contains("left as it is"));
        QCOMPARE(QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), files);
    }

    // setAside moves the index and its -wal and -shm files to names ending in .broken- and the
    // given stamp, and never reuses a name already taken.
    void settingAsideMovesTheLogFilesAndOverwritesNothing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("index.sqlite");
        const auto damage = [&](const QByteArray& mark) {
            QVERIFY(write(path, damagedDatabase() + mark));
            QVERIFY(write(path + "-wal", "log " + mark));
            QVERIFY(write(path + "-shm", "shared memory " + mark));
        };
        damage("1");
        const std::string first = IndexSetAside::setAside(path.toStdString(), "20240313-150000");
        QCOMPARE(QString::fromStdString(first), path + ".broken-20240313-150000");
        damage("2");
        const std::string second = IndexSetAside::setAside(path.toStdString(), "20240313-150000");
        // The second call with the same stamp finds the plain name taken and adds -2, so the first
        // copy survives.
        QCOMPARE(QString::fromStdString(second), path + ".broken-20240313-150000-2");

        QVERIFY(
            !QFile::exists(path) && !QFile::exists(path + "-wal") && !QFile::exists(path + "-shm"));
        // Each copy keeps its own mark in all three files, so neither call overwrote the other's.
        for (const auto& [base, mark] : {std::pair {first, "1"}, std::pair {second, "2"}}) {
            const QString name = QString::fromStdString(base);
            QCOMPARE(contents(name), damagedDatabase() + mark);
            QCOMPARE(contents(name + "-wal"), QByteArray("log ") + mark);
            QCOMPARE(contents(name + "-shm"), QByteArray("shared memory ") + mark);
        }
        // isSQLiteFile accepts the moved copy, which starts with the SQLite header, and rejects
        // its -wal file, which starts with log.
        QVERIFY(IndexSetAside::isSQLiteFile(QString::fromStdString(first).toStdString()));
        QVERIFY(
            !IndexSetAside::isSQLiteFile((QString::fromStdString(first) + "-wal").toStdString()));
    }

    void busyIndexIsLeftAlone()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("index.sqlite");
        {
            IndexStore store(path.toStdString());
        }
        const QByteArray before = contents(path);
        // The holder keeps the database locked for the rest of the test; locked() confirms it took
        // the lock.
        DatabaseLockHolder holder(path.toStdString());
        QVERIFY(holder.locked());

        IndexStore::Options quick;
        // A busy timeout of 100 milliseconds bounds how long the open waits on the lock.
        quick.busyTimeout = std::chrono::milliseconds(100);
        try {
            // openIndexStore must throw; returning at all fails the test.
            AppModel::openIndexStore(path.toStdString(), quick);
            QFAIL("a locked index opened");
        } catch (const IndexOpenError& error) {
            // The error says another program is using the file and names its path.
            QVERIFY2(
                QByteArray(error.what()).contains("another program is using it"), error.what());
            QVERIFY(QByteArray(error.what()).contains(path.toUtf8()));
        }
        QCOMPARE(contents(path), before);
        // The file is unchanged and nothing was set aside: a busy index is never taken for a
        // damaged one.
        QVERIFY(setAside(folder).isEmpty());
    }

    // An empty -AmbrelDatabase value makes makeDefault throw IndexOpenError, unlike the refused
    // files, which go through fatal and a null model.
    void emptyDatabaseSettingIsAnError()
    {
        ModelEnvironment environment;
        QVERIFY_THROWS_EXCEPTION(
            IndexOpenError, AppModel::makeDefault(environment.make({"-AmbrelDatabase", ""})));
    }

    // The bytes do not begin with the SQLite header; the launch must refuse the file through
    // fatal, naming its path and saying it is not an index, leave its bytes as they were and
    // create nothing beside it.
    void fileThatIsNoDatabaseIsNeverTouched()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("thesis.odt");
        const QByteArray document = "PK\x03\x04 a document the user wrote, not an index at all";
        QVERIFY(write(path, document));

        ModelEnvironment environment;
        std::string fatal;
        AppEnvironment appEnvironment = environment.make({"-AmbrelDatabase", path});
        appEnvironment.fatal = [&](const std::string& message) { fatal = message; };
        QVERIFY(!AppModel::makeDefault(std::move(appEnvironment)));
        QVERIFY2(QString::fromStdString(fatal).contains(path), fatal.c_str());
        QVERIFY(QString::fromStdString(fatal).contains(QStringLiteral("not an index")));
        QCOMPARE(contents(path), document);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList {"thesis.odt"});
    }
};

QTEST_GUILESS_MAIN(AppModelFactoryTest)
#include "AppModelFactoryTest.moc"
