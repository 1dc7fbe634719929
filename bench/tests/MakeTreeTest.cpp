// The tree generator must be reproducible: benchmarks and volume tests compare runs.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <sys/xattr.h>

// Runs the bench/make-tree generator as a child process and checks what it writes through a text
// fingerprint of each tree. generate starts the script with a destination, file count, seed and
// job count, plus any extra options. It returns the script's standard error on failure or an empty
// string on success, so each QCOMPARE against QString() checks success and prints the reason when
// it fails. describe turns a tree into sorted lines of digest, size, mtime, relative path and two
// extended attributes. The tests compare these lists across seeds, job counts and the sparse-tails
// option.
class MakeTreeTest : public QObject {
    Q_OBJECT

    static QString generate(
        const QString& dest, int files, int seed, int jobs, const QStringList& more = {})
    {
        QProcess process;
        process.start(QStringLiteral(AMBREL_SOURCE_DIR "/bench/make-tree"),
            QStringList {dest, "--files", QString::number(files), "--seed", QString::number(seed),
                "--jobs", QString::number(jobs)}
                + more);
        // Waits up to two minutes. On a timeout or a nonzero exit, the script's standard error
        // becomes the result, which QCOMPARE shows next to the expected empty string.
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return QString::fromUtf8(process.readAllStandardError());
        return {};
    }

    // One line per file: content digest, size, mtime, relative path and extended attributes.
    static QStringList describe(const QString& root)
    {
        QStringList lines;
        // Hidden files are listed too. Directories give no line of their own, only the files under
        // them.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray native = QFile::encodeName(path);
            // Zero-initialised, so a failed stat leaves size and mtime at 0 rather than garbage.
            struct stat st { };
            ::stat(native.constData(), &st);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(file.read(64 * 1024)); // large files are sparse; their head suffices
            // The line starts with the 64 hex digits of the SHA-256 digest and one space, which is
            // where the tests cut with left(64) and mid(65). The path is taken relative to root,
            // so trees in different temporary folders can compare equal.
            QString line = QStringLiteral("%1 %2 %3 %4")
                               .arg(QString::fromLatin1(hash.result().toHex()))
                               .arg(st.st_size)
                               .arg(st.st_mtime)
                               .arg(path.mid(root.size()));
            // Only these two attributes are read. When an attribute is absent or the file system
            // has none, getxattr returns -1 and the line gets no suffix.
            for (const char* key : {"user.xdg.origin.url", "user.xdg.referrer.url"}) {
                char value[4096];
                const ssize_t n = ::getxattr(native.constData(), key, value, sizeof value);
                if (n >= 0)
                    line += QStringLiteral(" %1=%2").arg(key, QString::fromUtf8(value, n));
            }
            lines << line;
        }
        // Sorting makes the list independent of the order in which the directory iterator visits
        // files.
        lines.sort();
        return lines;
    }

private slots:
    // Trees a and b share seed 7 but use 1 and 3 jobs, so parallel generation must not change the
    // tree. Tree c uses seed 8 and must differ from a.
    void sameSeedSameTree()
    {
        QTemporaryDir a, b, c;
        QCOMPARE(generate(a.path(), 400, 7, 1), QString());
        QCOMPARE(generate(b.path(), 400, 7, 3), QString());
        QCOMPARE(generate(c.path(), 400, 8, 2), QString());
        const QStringList first = describe(a.path());
        // Exactly 400 lines shows that --files is the exact number of regular files written,
        // hidden ones included.
        QCOMPARE(first.size(), 400);
        QCOMPARE(describe(b.path()), first);
        QVERIFY(describe(c.path()) != first);
    }

    void treeLooksLikeAHomeFolder()
    {
        QTemporaryDir dir;
        QCOMPARE(generate(dir.path(), 600, 1, 2), QString());
        // Each top-level folder must exist as a directory; the folder name is the failure message.
        for (const char* root :
            {"Desktop", "Documents", "Downloads", "Pictures", "Videos", "Music"})
            QVERIFY2(QFileInfo(dir.filePath(root)).isDir(), root);
        const QStringList files = describe(dir.path());
        int screenshots = 0, origins = 0, polish = 0;
        QHash<QString, int> digests;
        // Counts lines naming a "Screenshot " file, lines carrying an origin URL attribute, and
        // lines with at least one of the listed accented letters. Files are also grouped by their
        // first 64 characters, the digest.
        for (const QString& line : files) {
            screenshots += line.contains("/Screenshot ");
            origins += line.contains("user.xdg.origin.url=");
            polish += line.contains(QRegularExpression("[ąćęłńóśźż]"));
            digests[line.left(64)]++;
        }
        QVERIFY(screenshots > 0);
        QVERIFY(polish > 0);
        // A missing origin attribute only warns, because the temporary file system may refuse user
        // attributes.
        if (origins == 0)
            QWARN("no extended attributes: the temporary file system may not support them");
        // Some digest must occur at least twice, so the tree contains files whose first 64 KiB are
        // identical.
        QVERIFY(std::any_of(digests.begin(), digests.end(), [](int n) { return n > 1; }));
    }

    // A sparse-tailed tree is the same home to everything but a reader of contents: the same
    // names, sizes, times and attributes, and the same files identical to each other.
    void sparseTailsKeepTheTreeButNotItsBlocks()
    {
        QTemporaryDir full, sparse;
        QCOMPARE(generate(full.path(), 500, 3, 2), QString());
        // Same seed, count and jobs as the full tree; only --sparse-tails differs.
        QCOMPARE(generate(sparse.path(), 500, 3, 2, {"--sparse-tails"}), QString());
        // Drops the 64-character digest and its space, so size, mtime, path and attributes must
        // match line for line.
        const auto withoutDigests = [](QStringList lines) {
            for (QString& line : lines)
                line = line.mid(65);
            lines.sort();
            return lines;
        };
        // Groups the paths that share a digest and keeps only groups of two or more. Each group is
        // sorted, and so is the list of groups, so the result says which files equal which without
        // depending on the digest values or on hash order.
        const auto identicalGroups = [](const QStringList& lines) {
            QHash<QString, QStringList> groups;
            for (const QString& line : lines)
                groups[line.left(64)] << line.mid(65);
            QList<QStringList> result;
            for (QStringList group : groups)
                if (group.size() > 1) {
                    group.sort();
                    result << group;
                }
            std::sort(result.begin(), result.end());
            return result;
        };
        const QStringList a = describe(full.path()), b = describe(sparse.path());
        QCOMPARE(withoutDigests(b), withoutDigests(a));
        // A non-empty grouping is required; otherwise the equality below would hold trivially.
        QVERIFY(!identicalGroups(a).isEmpty());
        QCOMPARE(identicalGroups(b), identicalGroups(a));
        // Sums st_blocks, the space actually allocated, which can differ even though st_size was
        // already shown to be equal.
        const auto blocks = [](const QString& root) {
            qint64 total = 0;
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                struct stat st { };
                ::stat(QFile::encodeName(it.next()).constData(), &st);
                total += st.st_blocks;
            }
            return total;
        };
        // The sparse tree must use less than half the blocks of the full one. For example, 1000
        // against 2400 passes and 1300 against 2400 fails. The message computes both totals again
        // only for display.
        QVERIFY2(blocks(sparse.path()) * 2 < blocks(full.path()),
            qPrintable(QStringLiteral("%1 vs %2 blocks")
                           .arg(blocks(sparse.path()))
                           .arg(blocks(full.path()))));
    }
};

QTEST_GUILESS_MAIN(MakeTreeTest)
#include "MakeTreeTest.moc"
