#include "index/tidy/FileHasher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include <stop_token>

using namespace ambrel;

class FileHasherTest : public QObject {
    Q_OBJECT

private slots:
    void fullDigestMatchesAReferenceDigest_data();
    void fullDigestMatchesAReferenceDigest();
    void quickDigestReadsBothEnds();
    void stagesGiveTheDigestsOfOneRead_data();
    void stagesGiveTheDigestsOfOneRead();
    void preKeysMeetWhereQuickDigestsMeet();
    void onlyRegularFilesAreRead();
    void fullDigestEndsWhenAskedToStop_data();
    void fullDigestEndsWhenAskedToStop();
};

namespace {

QByteArray pattern(qsizetype size, char salt)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + salt) % 251);
    return bytes;
}

std::string write(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    file.write(contents);
    return dir.filePath(name).toStdString();
}

} // namespace

void FileHasherTest::fullDigestMatchesAReferenceDigest_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("one byte") << qsizetype(1);
    QTest::newRow("one block") << qsizetype(FileHasher::fullBlockSize);
    QTest::newRow("one block and a byte") << qsizetype(FileHasher::fullBlockSize + 1);
    QTest::newRow("three and a half blocks") << qsizetype(FileHasher::fullBlockSize * 7 / 2);
}

void FileHasherTest::fullDigestMatchesAReferenceDigest()
{
    QFETCH(qsizetype, size);
    QTemporaryDir dir;
    const QByteArray contents = pattern(size, 3);
    const auto digest = FileHasher::full(write(dir, "f", contents));
    QVERIFY(digest);
    QCOMPARE(QByteArray::fromStdString(FileHasher::hex(*digest)),
        QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex());
}

void FileHasherTest::quickDigestReadsBothEnds()
{
    QTemporaryDir dir;
    const auto quick = [&](const QByteArray& contents, std::int64_t size) {
        static int n = 0;
        const auto digest = FileHasher::quick(write(dir, QString::number(n++), contents), size);
        return digest ? FileHasher::hex(*digest) : std::string("none");
    };
    const auto reference = [](const QByteArray& data) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
    };
    const qsizetype window = FileHasher::quickWindow;

    // Up to twice the window only the head counts.
    for (const qsizetype size : {window + 1, 2 * window}) {
        const QByteArray a = pattern(size, 1);
        QByteArray b = a;
        b[size - 1] = char(b[size - 1] + 1);
        QCOMPARE(quick(a, size), reference(a.left(window)));
        QCOMPARE(quick(a, size), quick(b, size));
    }
    // One byte more and the tail is read too; the middle never is.
    const qsizetype size = 2 * window + 1;
    const QByteArray a = pattern(size, 1);
    QCOMPARE(quick(a, size), reference(a.left(window) + a.right(window)));
    QByteArray middle = a;
    middle[window] = char(middle[window] + 1);
    QCOMPARE(quick(middle, size), quick(a, size));
    QByteArray tail = a;
    tail[size - 1] = char(tail[size - 1] + 1);
    QVERIFY(quick(tail, size) != quick(a, size));

    // A small file is its own head; an empty file and one shorter than its indexed size give none.
    QCOMPARE(quick("abc", 3), reference("abc"));
    QCOMPARE(quick("", 0), std::string("none"));
    QCOMPARE(quick(pattern(1000, 2), 3 * window), std::string("none"));
}

void FileHasherTest::stagesGiveTheDigestsOfOneRead_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("stages"); // p: pre-key, q: quick, f: full
    const qsizetype window = FileHasher::quickWindow;
    const std::pair<const char*, qsizetype> sizes[]
        = {{"small", 10000}, {"one window", window}, {"a window and a byte", window + 1},
            {"two windows", 2 * window}, {"two windows and a byte", 2 * window + 1},
            {"blocks", qsizetype(FileHasher::fullBlockSize) * 7 / 2}};
    for (const auto& [name, size] : sizes) {
        for (const char* stages : {"pqf", "pf", "qf", "f", "pq"})
            QTest::addRow("%s, %s", name, stages) << size << QString(stages);
    }
}

void FileHasherTest::stagesGiveTheDigestsOfOneRead()
{
    QFETCH(qsizetype, size);
    QFETCH(QString, stages);
    QTemporaryDir dir;
    const QByteArray contents = pattern(size, 5);
    const std::string path = write(dir, "f", contents);
    FileHasher::StagedDigest staged(path, size);
    if (stages.contains('p'))
        QVERIFY(staged.preKey());
    if (stages.contains('q')) {
        const auto quick = staged.quick();
        QVERIFY(quick);
        QCOMPARE(FileHasher::hex(*quick), FileHasher::hex(*FileHasher::quick(path, size)));
    }
    if (stages.contains('f')) {
        // Each block read is told of, from where the stages before left off: the bytes a
        // run's progress counts.
        const qsizetype window = FileHasher::quickWindow;
        const qsizetype before = stages.contains('q')
            ? std::min(window, size)
            : (stages.contains('p') ? std::min(qsizetype(FileHasher::preKeyWindow), size) : 0);
        std::int64_t read = 0;
        bool inBlocks = true;
        const auto full = staged.full({}, [&](std::int64_t bytes) {
            read += bytes;
            inBlocks = inBlocks && bytes > 0 && bytes <= std::int64_t(FileHasher::fullBlockSize);
        });
        QVERIFY(full);
        QCOMPARE(read, std::int64_t(size - before));
        QVERIFY(inBlocks);
        QCOMPARE(QByteArray::fromStdString(FileHasher::hex(*full)),
            QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex());
        // A finished digest takes no further stage.
        QVERIFY(!staged.full());
    }
}

void FileHasherTest::preKeysMeetWhereQuickDigestsMeet()
{
    QTemporaryDir dir;
    const auto preKey = [&](const QByteArray& contents) {
        static int n = 0;
        const std::string path = write(dir, "k" + QString::number(n++), contents);
        return FileHasher::StagedDigest(path, contents.size()).preKey();
    };
    const qsizetype window = FileHasher::quickWindow;
    const qsizetype ends = FileHasher::preKeyWindow;
    const auto changed = [](QByteArray bytes, qsizetype at) {
        bytes[at] = char(bytes[at] + 1);
        return bytes;
    };

    // Beyond two windows the quick digest reads both ends, and so does the pre-key.
    const QByteArray large = pattern(3 * window, 1);
    QVERIFY(preKey(large));
    QCOMPARE(preKey(changed(large, ends)), preKey(large));
    QCOMPARE(preKey(changed(large, large.size() - ends - 1)), preKey(large));
    QVERIFY(preKey(changed(large, ends - 1)) != preKey(large));
    QVERIFY(preKey(changed(large, large.size() - 1)) != preKey(large));
    // Up to two windows the quick digest reads the head only: so must the pre-key, or two files
    // with one quick digest could be told apart by their pre-keys.
    const QByteArray medium = pattern(2 * window, 1);
    QCOMPARE(preKey(changed(medium, medium.size() - 1)), preKey(medium));
    QVERIFY(preKey(changed(medium, 0)) != preKey(medium));
}

void FileHasherTest::onlyRegularFilesAreRead()
{
    QTemporaryDir dir;
    // A FIFO with no writer would block any reader that opened it; it must not be opened.
    const std::string fifo = dir.filePath("pipe").toStdString();
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    QVERIFY(!FileHasher::full(fifo));
    QVERIFY(!FileHasher::quick(fifo, 20000));
    QVERIFY(!FileHasher::StagedDigest(fifo, 20000).preKey());
    QVERIFY(!FileHasher::full(dir.path().toStdString()));
    QVERIFY(!FileHasher::quick(dir.path().toStdString(), 20000));
    QVERIFY(!FileHasher::full("/dev/zero"));
    QVERIFY(!FileHasher::full(dir.filePath("missing").toStdString()));
}

void FileHasherTest::fullDigestEndsWhenAskedToStop_data()
{
    QTest::addColumn<bool>("staged");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("whole file, stop asked") << false << true;
    QTest::newRow("after the quick digest, stop asked") << true << true;
    QTest::newRow("after the quick digest, no stop") << true << false;
}

// A finder that is told to stop gives up on the file it reads, and gives no digest of the bytes
// it got so far: a digest of part of a file would be stored as the whole file's.
void FileHasherTest::fullDigestEndsWhenAskedToStop()
{
    QFETCH(bool, staged);
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    const QByteArray contents = pattern(qsizetype(FileHasher::fullBlockSize) * 7 / 2, 5);
    const std::string path = write(dir, "f", contents);
    FileHasher::StagedDigest digest(path, contents.size());
    if (staged) {
        QVERIFY(digest.preKey());
        QVERIFY(digest.quick());
    }
    std::stop_source stop;
    if (stopped)
        stop.request_stop();
    const auto full = digest.full(stop.get_token());
    QCOMPARE(bool(full), !stopped);
    if (full) {
        QCOMPARE(QByteArray::fromStdString(FileHasher::hex(*full)),
            QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex());
    }
}

QTEST_GUILESS_MAIN(FileHasherTest)
#include "FileHasherTest.moc"
