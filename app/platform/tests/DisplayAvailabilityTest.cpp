#include "app/platform/DisplayAvailability.h"

#include <QtTest>

using namespace ambrel;

// Whether a launch can reach the window system Qt would start on, decided before Qt is asked:
// the platform from the arguments or the environment, an X display tried for real.
class DisplayAvailabilityTest : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("X named, with options") << QStringList {} << "xcb:nograb"
                                               << ""
                                               << ""
                                               << "DISPLAY is not set";
        QTest::newRow("a display given as an argument") << QStringList {"-display", ":4094"} << ""
                                                        << ""
                                                        << ""
                                                        << "cannot connect to the display :4094";
        QTest::newRow("a platform without a display") << QStringList {} << "offscreen"
                                                      << ""
                                                      << ""
                                                      << "";
        QTest::newRow("the argument over the environment")
            << QStringList {"--platform", "offscreen"} << "xcb"
            << ""
            << ""
            << "";
        QTest::newRow("a Wayland session") << QStringList {} << ""
                                           << ""
                                           << "wayland-0"
                                           << "";
        QTest::newRow("Wayland named without its display") << QStringList {} << "wayland"
                                                           << ""
                                                           << ""
                                                           << "WAYLAND_DISPLAY is not set";
        QTest::newRow("a list passes when one passes") << QStringList {} << "wayland;offscreen"
                                                       << ""
                                                       << ""
                                                       << "";
        QTest::newRow("a list fails with its first problem") << QStringList {} << "xcb;wayland"
                                                             << ""
                                                             << ""
                                                             << "DISPLAY is not set";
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
        const auto set = [](const char* name, const QString& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toUtf8());
        };
        set("QT_QPA_PLATFORM", platform);
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
        std::vector<std::string> texts {"ambrel"};
        for (const QString& argument : arguments)
            texts.push_back(argument.toStdString());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        const auto found = DisplayAvailability::problem(int(texts.size()), argv.data());
        QCOMPARE(found.has_value(), !problem.isEmpty());
        if (found)
            QVERIFY2(QString::fromStdString(*found).contains(problem), found->c_str());
    }
};

QTEST_GUILESS_MAIN(DisplayAvailabilityTest)
#include "DisplayAvailabilityTest.moc"
