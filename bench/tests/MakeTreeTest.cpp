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

class MakeTreeTest : public QObject {
    Q_OBJECT

    static QString generate(const QString& dest, int files, int seed, int jobs)
    {
        QProcess process;
        process.start(QStringLiteral(AMBREL_SOURCE_DIR "/bench/make-tree"),
            {dest, "--files", QString::number(files), "--seed", QString::number(seed), "--jobs",
                QString::number(jobs)});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return QString::fromUtf8(process.readAllStandardError());
        return {};
    }

    // One line per file: content digest, size, mtime, relative path and extended attributes.
    static QStringList describe(const QString& root)
    {
        QStringList lines;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray native = QFile::encodeName(path);
            struct stat st { };
            ::stat(native.constData(), &st);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(file.read(64 * 1024)); // large files are sparse; their head suffices
            QString line = QStringLiteral("%1 %2 %3 %4")
                               .arg(QString::fromLatin1(hash.result().toHex()))
                               .arg(st.st_size)
                               .arg(st.st_mtime)
                               .arg(path.mid(root.size()));
            for (const char* key : {"user.xdg.origin.url", "user.xdg.referrer.url"}) {
                char value[4096];
                const ssize_t n = ::getxattr(native.constData(), key, value, sizeof value);
                if (n >= 0)
                    line += QStringLiteral(" %1=%2").arg(key, QString::fromUtf8(value, n));
            }
            lines << line;
        }
        lines.sort();
        return lines;
    }

private slots:
    void sameSeedSameTree()
    {
        QTemporaryDir a, b, c;
        QCOMPARE(generate(a.path(), 400, 7, 1), QString());
        QCOMPARE(generate(b.path(), 400, 7, 3), QString());
        QCOMPARE(generate(c.path(), 400, 8, 2), QString());
        const QStringList first = describe(a.path());
        QCOMPARE(first.size(), 400);
        QCOMPARE(describe(b.path()), first);
        QVERIFY(describe(c.path()) != first);
    }

    void treeLooksLikeAHomeFolder()
    {
        QTemporaryDir dir;
        QCOMPARE(generate(dir.path(), 600, 1, 2), QString());
        for (const char* root :
            {"Desktop", "Documents", "Downloads", "Pictures", "Videos", "Music"})
            QVERIFY2(QFileInfo(dir.filePath(root)).isDir(), root);
        const QStringList files = describe(dir.path());
        int screenshots = 0, origins = 0, polish = 0;
        QHash<QString, int> digests;
        for (const QString& line : files) {
            screenshots += line.contains("/Screenshot ");
            origins += line.contains("user.xdg.origin.url=");
            polish += line.contains(QRegularExpression("[ąćęłńóśźż]"));
            digests[line.left(64)]++;
        }
        QVERIFY(screenshots > 0);
        QVERIFY(polish > 0);
        if (origins == 0)
            QWARN("no extended attributes: the temporary file system may not support them");
        QVERIFY(std::any_of(digests.begin(), digests.end(), [](int n) { return n > 1; }));
    }
};

QTEST_GUILESS_MAIN(MakeTreeTest)
#include "MakeTreeTest.moc"
