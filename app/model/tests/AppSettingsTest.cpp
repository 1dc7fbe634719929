// Settings: launch arguments over stored settings, never written; values read by type, Booleans
// from YES, true and 1 only; a write is read back at once and reaches the file without the
// writer waiting for the file, also while another writer holds the file's lock.

#include "app/model/AppSettings.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace ambrel;

class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("text"); // invalid: absent
        QTest::addColumn<bool>("boolean");

        QTest::newRow("absent") << QVariant() << QVariant() << false;
        QTest::newRow("text") << QVariant("pdf") << QVariant("pdf") << false;
        QTest::newRow("empty text") << QVariant("") << QVariant("") << false;
        QTest::newRow("YES") << QVariant("YES") << QVariant("YES") << true;
        QTest::newRow("yes") << QVariant("yes") << QVariant("yes") << true;
        QTest::newRow("true") << QVariant("true") << QVariant("true") << true;
        QTest::newRow("1") << QVariant("1") << QVariant("1") << true;
        QTest::newRow("no") << QVariant("no") << QVariant("no") << false;
        QTest::newRow("2 as text") << QVariant("2") << QVariant("2") << false;
        QTest::newRow("Boolean") << QVariant(true) << QVariant("true") << true;
        QTest::newRow("number") << QVariant(3) << QVariant("3") << true;
        QTest::newRow("zero") << QVariant(0) << QVariant("0") << false;
        QTest::newRow("bytes") << QVariant(QByteArray("videos")) << QVariant("videos") << false;
        QTest::newRow("list") << QVariant(QStringList {"a", "b"}) << QVariant() << false;
        QTest::newRow("map") << QVariant(QVariantMap {{"a", 1}}) << QVariant() << false;
    }

    void reading()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, text);
        QFETCH(bool, boolean);
        auto store = std::make_unique<MemorySettingsStore>();
        if (stored.isValid())
            store->setValue(QStringLiteral("Key"), stored);
        const AppSettings settings({}, std::move(store));
        const auto read = settings.string(QStringLiteral("Key"));
        QCOMPARE(read.has_value(), text.isValid());
        if (read)
            QCOMPARE(QString::fromStdString(*read), text.toString());
        QCOMPARE(settings.boolean(QStringLiteral("Key")), boolean);
    }

    void launchArgumentsComeFirstAndAreNeverWritten()
    {
        auto store = std::make_unique<MemorySettingsStore>();
        store->setValue(QStringLiteral("AmbrelSearch"), QStringLiteral("stored"));
        auto* stored = store.get();
        AppSettings settings(
            {QStringLiteral("-AmbrelSearch"), QStringLiteral("launched"), QStringLiteral("plain"),
                QStringLiteral("-AmbrelEmpty"), QString(), QStringLiteral("-AmbrelLast")},
            std::move(store));
        QCOMPARE(settings.string(QStringLiteral("AmbrelSearch")),
            std::optional<std::string>("launched"));
        QCOMPARE(settings.string(QStringLiteral("AmbrelEmpty")), std::optional<std::string>(""));
        QVERIFY(!settings.string(QStringLiteral("AmbrelLast")));
        QVERIFY(!settings.string(QStringLiteral("plain")));

        settings.setValue(QStringLiteral("AmbrelSearch"), QStringLiteral("written"));
        QCOMPARE(settings.string(QStringLiteral("AmbrelSearch")),
            std::optional<std::string>("launched"));
        QCOMPARE(
            stored->value(QStringLiteral("AmbrelSearch")).toString(), QStringLiteral("written"));
    }

    void storedSettingsLiveInTheConfigurationFile()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath("Ambrel/Ambrel.conf");
        {
            AppSettings settings({}, makeFileSettingsStore(path));
            settings.setValue(QStringLiteral("didFinishOnboarding"), true);
        }
        const AppSettings reread({}, makeFileSettingsStore(path));
        QVERIFY(reread.boolean(QStringLiteral("didFinishOnboarding")));
        QVERIFY(QFile::exists(path));
    }

    // While another writer holds the file's lock, a write returns and reads back at once; the
    // file has it once the lock is let go, and a store made afterwards reads it.
    void writesDoNotWaitForTheFile()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath("Ambrel.conf");
        QLockFile otherWriter(path + ".lock");
        QVERIFY(otherWriter.tryLock());
        {
            AppSettings settings({}, makeFileSettingsStore(path));
            std::atomic<bool> written = false;
            std::thread writing([&] {
                settings.setValue(QStringLiteral("lastSeenCrashReport"), "2027-01-15T08:00:00Z");
                written = true;
            });
            const bool returned = QTest::qWaitFor([&] { return written.load(); }, 10000);
            // A write that waits for the lock ends once it is let go.
            otherWriter.unlock();
            writing.join();
            QVERIFY2(returned, "the write waited for the file's lock");
            QCOMPARE(settings.string(QStringLiteral("lastSeenCrashReport")),
                std::optional<std::string>("2027-01-15T08:00:00Z"));
            QTRY_VERIFY_WITH_TIMEOUT(fileText(path).contains("2027-01-15T08:00:00Z"), 10000);
        }
        const AppSettings reread({}, makeFileSettingsStore(path));
        QCOMPARE(reread.string(QStringLiteral("lastSeenCrashReport")),
            std::optional<std::string>("2027-01-15T08:00:00Z"));
    }

    // Every write of a burst reaches the file, the last of a key winning, when the store goes
    // right after it.
    void aBurstOfWritesIsKeptWhenTheStoreGoes()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath("Ambrel.conf");
        {
            AppSettings settings({}, makeFileSettingsStore(path));
            for (int i = 0; i < 50; ++i) {
                settings.setValue(QStringLiteral("key%1").arg(i % 10), i);
                settings.setValue(QStringLiteral("last"), i);
            }
        }
        const AppSettings reread({}, makeFileSettingsStore(path));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(reread.value(QStringLiteral("key%1").arg(i)).toInt(), 40 + i);
        QCOMPARE(reread.value(QStringLiteral("last")).toInt(), 49);
    }

private:
    static QString fileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
