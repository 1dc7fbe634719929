#include "app/views/IconTheme.h"

#include <QtTest>

#include <QTemporaryDir>

using namespace ambrel;

namespace {

void writeIcon(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("icon");
}

} // namespace

// Icons found by name in a theme laid out under the data folders, as the desktop's themes are.
class IconThemeTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir data_;
    QString theme_;

private slots:
    void initTestCase()
    {
        QVERIFY(data_.isValid());
        // The theme's folders are read once, on first use: the data folders are ours before it.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data_.path()));
        theme_ = data_.path() + QStringLiteral("/icons/Fixture");
        writeIcon(theme_ + QStringLiteral("/16x16/mimetypes/text-plain.png"));
        writeIcon(theme_ + QStringLiteral("/48x48/mimetypes/text-plain.png"));
        writeIcon(theme_ + QStringLiteral("/512x512/mimetypes/text-plain.png"));
        writeIcon(theme_ + QStringLiteral("/24x24/apps/only-small.png"));
        writeIcon(theme_ + QStringLiteral("/scalable/places/folder-drawn.svg"));
        writeIcon(theme_ + QStringLiteral("/32x32/places/folder-drawn.png"));
        writeIcon(theme_ + QStringLiteral("/22x22/status/two.dots.symbolic.png"));
        // Linked folders and files, as themes link their sizes and aliases.
        writeIcon(data_.path() + QStringLiteral("/elsewhere/linked-folder-icon.png"));
        QVERIFY(QFile::link(
            data_.path() + QStringLiteral("/elsewhere"), theme_ + QStringLiteral("/64x64")));
        QVERIFY(QFile::link(theme_ + QStringLiteral("/48x48/mimetypes/text-plain.png"),
            theme_ + QStringLiteral("/48x48/mimetypes/text-x-alias.png")));
        // A link back up the tree, a broken link, hidden entries and other files.
        QVERIFY(QFile::link(theme_, theme_ + QStringLiteral("/16x16/mimetypes/loop")));
        QVERIFY(QFile::link(theme_ + QStringLiteral("/nowhere.png"),
            theme_ + QStringLiteral("/16x16/mimetypes/broken.png")));
        writeIcon(theme_ + QStringLiteral("/16x16/mimetypes/.hidden.png"));
        writeIcon(theme_ + QStringLiteral("/.cache/16x16/cached.png"));
        writeIcon(theme_ + QStringLiteral("/16x16/mimetypes/notes.txt"));
        writeIcon(theme_ + QStringLiteral("/icons/16x16/misplaced.png"));
        IconTheme::setThemeName(QStringLiteral("Fixture"));
    }

    void find_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("file");
        QTest::newRow("the smallest at least as large as asked")
            << "text-plain" << 32 << "/48x48/mimetypes/text-plain.png";
        QTest::newRow("exactly the size asked")
            << "text-plain" << 16 << "/16x16/mimetypes/text-plain.png";
        QTest::newRow("a large card") << "text-plain" << 92 << "/512x512/mimetypes/text-plain.png";
        QTest::newRow("the largest when none is as large")
            << "only-small" << 48 << "/24x24/apps/only-small.png";
        QTest::newRow("a scalable icon over sized ones")
            << "folder-drawn" << 16 << "/scalable/places/folder-drawn.svg";
        QTest::newRow("a name with dots")
            << "two.dots.symbolic" << 16 << "/22x22/status/two.dots.symbolic.png";
        QTest::newRow("in a linked size folder")
            << "linked-folder-icon" << 64 << "/64x64/linked-folder-icon.png";
        QTest::newRow("a linked file")
            << "text-x-alias" << 48 << "/48x48/mimetypes/text-x-alias.png";
        QTest::newRow("not in a size folder") << "misplaced" << 16 << QString();
        QTest::newRow("hidden") << ".hidden" << 16 << QString();
        QTest::newRow("in a hidden folder") << "cached" << 16 << QString();
        QTest::newRow("not an icon") << "notes" << 16 << QString();
        QTest::newRow("a broken link") << "broken" << 16 << QString();
        QTest::newRow("unknown") << "no-such-icon" << 16 << QString();
    }
    // The theme's files are found by name through linked folders and files, each folder read
    // once even where links lead back up the tree; hidden entries, other files and broken links
    // are no icons.
    void find()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, file);
        QCOMPARE(IconTheme::find(name, size), file.isEmpty() ? QString() : theme_ + file);
    }
};

QTEST_MAIN(IconThemeTest)
#include "IconThemeTest.moc"
