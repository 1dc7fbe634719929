/*
 * Drives DisplayAvailability::problem with a hand-built argv and with QT_QPA_PLATFORM, DISPLAY and
 * WAYLAND_DISPLAY set or unset row by row, then checks whether a problem came back and whether its
 * text holds the row's fragment. initTestCase has to run first: it points XDG_RUNTIME_DIR at a
 * temporary folder and leaves a bound but unlistened socket there, which the Wayland rows rely on.
 * Each row sets all three variables itself, so no row inherits another's environment.
 */
#include "app/platform/DisplayAvailability.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ambrel;

// Whether a launch can reach the window system Qt would start on, decided before Qt is asked:
// the platform from the arguments or the environment, an X display and a Wayland socket tried
// for real, any other platform by whether Qt has a plugin of its name.
class DisplayAvailabilityTest : public QObject {
    Q_OBJECT

private:
    // The runtime folder, where a Wayland compositor's socket would be; it holds one that nobody
    // listens on, as a compositor that ended leaves it.
    QTemporaryDir runtime;

private slots:
    // WAYLAND_SOCKET is removed so that a value from the launching environment cannot reach any
    // row.
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        qunsetenv("WAYLAND_SOCKET");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = runtime.filePath("wayland-dead").toLocal8Bit();
        // The strict less-than keeps at least one byte of the zero-initialised sun_path unwritten,
        // so the copied path stays zero-terminated.
        QVERIFY(fd >= 0 && path.size() < qsizetype(sizeof address.sun_path));
        std::copy(path.begin(), path.end(), address.sun_path);
        // bind creates the socket file; because listen is never called and the descriptor is
        // closed at once, a later connect to that path is refused.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    void problem_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: unset
        QTest::addColumn<QString>("display"); // DISPLAY; empty: unset
        QTest::addColumn<QString>("wayland"); // WAYLAND_DISPLAY; empty: unset
        QTest::addColumn<QString>("problem"); // a part of the message; empty: none
        QTest::newRow("nothing to show on") << QStringList {} << ""
                                            << ""
                                            << ""
                                            << "DISPLAY is not set";
        QTest::newRow("an X display that is not there") << QStringList {} << ""
                                                        << ":4093"
                                                        << ""
                                                        << "cannot connect to the display :4093";
        // The text after the colon is options; the platform is still xcb, so the missing DISPLAY
        // is what gets reported.
        QTest::newRow("X named, with options") << QStringList {} << "xcb:nograb"
                                               << ""
                                               << ""
                                               << "DISPLAY is not set";
        // Qt's -display argument names the X display even though DISPLAY is unset.
        QTest::newRow("a display given as an argument") << QStringList {"-display", ":4094"} << ""
                                                        << ""
                                                        << ""
                                                        << "cannot connect to the display :4094";
        QTest::newRow("a platform without a display") << QStringList {} << "offscreen"
                                                      << ""
                                                      << ""
                                                      << "";
        // The double-dash argument wins over QT_QPA_PLATFORM=xcb, and offscreen needs no display,
        // so there is no problem.
        QTest::newRow("the argument over the environment")
            << QStringList {"--platform", "offscreen"} << "xcb"
            << ""
            << ""
            << "";
        QTest::newRow("a Wayland display that is not there")
            << QStringList {} << ""
            << ""
            << "wayland-7"
            << "cannot connect to the Wayland display wayland-7";
        QTest::newRow("a Wayland socket nobody listens on")
            << QStringList {} << "wayland"
            << ""
            << "wayland-dead"
            << "cannot connect to the Wayland display wayland-dead";
        // A leading slash is made absolute under the runtime folder, and the fragment stops at
        // that slash because the folder's name differs from run to run.
        QTest::newRow("a dead Wayland socket by its path")
            << QStringList {} << ""
            << ""
            << "/wayland-dead"
            << "cannot connect to the Wayland display /";
        QTest::newRow("Wayland named without its display") << QStringList {} << "wayland"
                                                           << ""
                                                           << ""
                                                           << "WAYLAND_DISPLAY is not set";
        QTest::newRow("a platform Qt does not have") << QStringList {} << "bogus"
                                                     << ""
                                                     << ""
                                                     << "no window system called \"bogus\"";
        // The argument again wins over the environment, and only the name before the colon is
        // looked up.
        QTest::newRow("a platform Qt does not have, by argument")
            << QStringList {"-platform", "bogus:option"} << "offscreen"
            << ""
            << ""
            << "no window system called \"bogus\"";
        QTest::newRow("names compare without case") << QStringList {} << "Offscreen"
                                                    << ""
                                                    << ""
                                                    << "";
        // wayland fails here because WAYLAND_DISPLAY is unset, but offscreen passes, so the whole
        // list passes.
        QTest::newRow("a list passes when one passes") << QStringList {} << "wayland;offscreen"
                                                       << ""
                                                       << ""
                                                       << "";
        QTest::newRow("a list fails with its first problem") << QStringList {} << "xcb;wayland"
                                                             << ""
                                                             << ""
                                                             << "DISPLAY is not set";
        // An unrelated argument ahead of -platform must not hide it.
        QTest::newRow("Qt reads its option anywhere")
            << QStringList {"-AmbrelSearch", "-platform", "offscreen"} << ""
            << ""
            << ""
            << "";
    }
    void problem()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, problem);
        // An empty value unsets the variable rather than setting it to an empty string.
        const auto set = [](const char* name, const QString& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toUtf8());
        };
        set("QT_QPA_PLATFORM", platform);
        set("DISPLAY", display);
        // A path of the row's own is under the runtime folder.
        set("WAYLAND_DISPLAY",
            wayland.startsWith('/') ? QString::fromLocal8Bit(runtime.path().toLocal8Bit()) + wayland
                                    : wayland);
        // texts owns the strings and is complete before any pointer into it is taken, because
        // growing the vector afterwards could move the strings and leave argv pointing at freed
        // storage.
        std::vector<std::string> texts {"ambrel"};
        for (const QString& argument : arguments)
            texts.push_back(argument.toStdString());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        // As with main's argv, the list ends in a null pointer that argc does not count.
        argv.push_back(nullptr);

        const auto found = DisplayAvailability::problem(int(texts.size()), argv.data());
        // Both directions are checked: a problem where none is expected fails, and so does none
        // where one is expected.
        QCOMPARE(found.has_value(), !problem.isEmpty());
        if (found)
            QVERIFY2(QString::fromStdString(*found).contains(problem), found->c_str());
    }
};

// Only a core application is made, so no window system is opened while the rows vary the platform
// variables.
QTEST_GUILESS_MAIN(DisplayAvailabilityTest)
#include "DisplayAvailabilityTest.moc"
