// The X11 key grab on a real X server (run under xvfb-run; skipped without X11): one activation
// per press on release, also when the keys are held down or the modifiers are let go first,
// with NumLock or CapsLock on, nothing for other chords, and a refusal that holds nothing when
// another client already grabbed the chord. Keys are pressed through the XTEST extension by
// xdotool. The keysym table runs anywhere.

#include "app/platform/X11KeyGrab.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace ambrel;

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs xdotool with these arguments and waits for it.
void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY2(process.waitForFinished(30000), "xdotool did not finish");
    QCOMPARE(process.exitCode(), 0);
}

// Lets the events of the last xdotool call reach the application.
void drain()
{
    QTest::qWait(300);
}

const QKeyCombination altShiftSpace(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space);

// A grab counting its releases.
struct CountingGrab {
    std::unique_ptr<X11KeyGrab> grab = X11KeyGrab::forApplication();
    int releases = 0;

    CountingGrab()
    {
        if (grab)
            grab->released = [this] { ++releases; };
    }
};

} // namespace

class X11KeyGrabTest : public QObject {
    Q_OBJECT

private slots:
    void keysyms_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("keysym"); // 0: none
        QTest::newRow("Space") << int(Qt::Key_Space) << 0x20u;
        QTest::newRow("K is lower case") << int(Qt::Key_K) << uint('k');
        QTest::newRow("digit") << int(Qt::Key_5) << uint('5');
        QTest::newRow("comma") << int(Qt::Key_Comma) << uint(',');
        QTest::newRow("A diaeresis") << int(Qt::Key_Adiaeresis) << 0xe4u;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0xffbeu;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0xffc9u;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0xff0du;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0xff56u;
        QTest::newRow("no keysym") << int(Qt::Key_LaunchMail) << 0u;
    }

    void keysyms()
    {
        QFETCH(int, key);
        QFETCH(uint, keysym);
        const auto result = X11KeyGrab::keysymFor(key);
        QCOMPARE(result.value_or(0), keysym);
    }

    void initTestCase()
    {
        if (!onX11())
            return;
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
            "xdotool is needed (scripts/install-deps)");
    }

    // Held for a second (the server repeats the key meanwhile), then let go: one activation.
    // Letting the modifiers go before the key counts too.
    void oneActivationPerPress_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("tap") << QStringList {"key alt+shift+space"};
        QTest::newRow("held") << QStringList {
            "keydown alt+shift+space", "sleep 1.2", "keyup alt+shift+space"};
        QTest::newRow("modifiers first")
            << QStringList {"keydown alt+shift+space", "keyup alt", "keyup shift", "keyup space"};
        QTest::newRow("NumLock on")
            << QStringList {"key Num_Lock", "key alt+shift+space", "key Num_Lock"};
        QTest::newRow("CapsLock on")
            << QStringList {"key Caps_Lock", "key alt+shift+space", "key Caps_Lock"};
    }

    void oneActivationPerPress()
    {
        if (!onX11())
            QSKIP("needs an X11 display");
        QFETCH(QStringList, steps);
        CountingGrab counting;
        QVERIFY(counting.grab);
        QVERIFY(counting.grab->detectableAutoRepeat());
        QString error;
        QVERIFY2(counting.grab->bind(altShiftSpace, &error), qPrintable(error));
        for (const QString& step : steps)
            xdotool(step.split(QLatin1Char(' ')));
        drain();
        QCOMPARE(counting.releases, 1);
        // And once more for a second press.
        xdotool({"key", "alt+shift+space"});
        QTRY_COMPARE_WITH_TIMEOUT(counting.releases, 2, 10000);
    }

    void otherChordsPassBy()
    {
        if (!onX11())
            QSKIP("needs an X11 display");
        CountingGrab counting;
        QString error;
        QVERIFY(counting.grab->bind(altShiftSpace, &error));
        xdotool({"key", "space"});
        xdotool({"key", "alt+space"});
        xdotool({"key", "ctrl+alt+shift+space"});
        drain();
        QCOMPARE(counting.releases, 0);
        // Released keys are not taken any more.
        counting.grab->unbind();
        xdotool({"key", "alt+shift+space"});
        drain();
        QCOMPARE(counting.releases, 0);
    }

    // Another client grabbed the chord first: bind says so and holds nothing, so that the
    // other client keeps getting the keys and our own later bind can succeed.
    void refusedWhenAnotherClientHoldsTheKeys()
    {
        if (!onX11())
            QSKIP("needs an X11 display");
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0x20);
        const xcb_keycode_t space = codes[0];
        std::free(codes);
        xcb_key_symbols_free(symbols);
        // Alt is Mod1 and Shift is Shift on Xvfb's keyboard map; only the plain variant.
        xcb_void_cookie_t cookie = xcb_grab_key_checked(other, 0, root,
            XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT, space, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        QVERIFY(!xcb_request_check(other, cookie));

        CountingGrab counting;
        QString error;
        QVERIFY(!counting.grab->bind(altShiftSpace, &error));
        QCOMPARE(error,
            QString("Another program uses Alt+Shift+Space. Choose another shortcut, or free the "
                    "keys there."));
        // None of the variants is held: with NumLock on (a variant the other client did not
        // take) nothing reaches us.
        xdotool({"key", "Num_Lock"});
        xdotool({"key", "alt+shift+space"});
        xdotool({"key", "Num_Lock"});
        drain();
        QCOMPARE(counting.releases, 0);

        xcb_disconnect(other);
        QTest::qWait(200);
        QVERIFY2(counting.grab->bind(altShiftSpace, &error), qPrintable(error));
        xdotool({"key", "alt+shift+space"});
        QTRY_COMPARE_WITH_TIMEOUT(counting.releases, 1, 10000);
    }

    void functionKeyAlone()
    {
        if (!onX11())
            QSKIP("needs an X11 display");
        CountingGrab counting;
        QString error;
        QVERIFY(counting.grab->bind(QKeyCombination(Qt::Key_F9), &error));
        xdotool({"key", "F9"});
        QTRY_COMPARE_WITH_TIMEOUT(counting.releases, 1, 10000);
    }
};

QTEST_MAIN(X11KeyGrabTest)
#include "X11KeyGrabTest.moc"
