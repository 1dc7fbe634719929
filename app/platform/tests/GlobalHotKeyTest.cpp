// The hot key facility over a backend the test drives: the recorded shortcut (default, stored,
// cleared, unreadable), the rules a new choice must pass, and that a choice whose keys cannot be
// taken is neither stored nor left half-applied.

#include "app/platform/GlobalHotKey.h"
#include "app/model/AppSettings.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ambrel;

namespace {

// Takes any chord except those listed as held by another program.
struct FakeBackend : GlobalHotKey::Backend {
    // Chords that bind refuses, with the error "held elsewhere".
    std::vector<QKeyCombination> heldElsewhere;
    // Every chord bind is asked for, refused ones included, so a test can count calls.
    std::vector<QKeyCombination> binds;
    // Cleared at the start of each bind, so a refused bind leaves nothing bound; getting the
    // previous keys back is then up to GlobalHotKey, which keysHeldElsewhere checks.
    std::optional<QKeyCombination> bound;
    int unbinds = 0;

    bool bind(QKeyCombination chord, QString* error) override
    {
        binds.push_back(chord);
        bound.reset();
        if (std::find(heldElsewhere.begin(), heldElsewhere.end(), chord) != heldElsewhere.end()) {
            *error = QStringLiteral("held elsewhere");
            return false;
        }
        bound = chord;
        return true;
    }
    void unbind() override
    {
        ++unbinds;
        bound.reset();
    }
};

struct Fixture {
    std::shared_ptr<AppSettings> settings;
    // Not owning: it points into the FakeBackend that hotKey owns, and is valid only while hotKey
    // lives. Members are destroyed in reverse order, so hotKey goes before settings.
    FakeBackend* backend = nullptr;
    std::unique_ptr<GlobalHotKey> hotKey;

    // An invalid QVariant means nothing is stored; otherwise the value is written under
    // settingsKey before AppSettings reads the store.
    explicit Fixture(const QVariant& stored = {})
    {
        auto store = std::make_unique<MemorySettingsStore>();
        if (stored.isValid())
            store->setValue(QString::fromLatin1(GlobalHotKey::settingsKey), stored);
        settings = std::make_shared<AppSettings>(QStringList {}, std::move(store));
        auto fake = std::make_unique<FakeBackend>();
        backend = fake.get();
        hotKey = std::make_unique<GlobalHotKey>(settings, std::move(fake));
    }

    // Invalid when nothing has been written, which refusedChords relies on.
    QVariant stored() const
    {
        return settings->value(QString::fromLatin1(GlobalHotKey::settingsKey));
    }
};

// The default shortcut, as the recordedShortcut rows show.
const QKeyCombination altShiftSpace(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space);
const QKeyCombination ctrlAltK(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K);

} // namespace

class GlobalHotKeyTest : public QObject {
    Q_OBJECT

private slots:
    void recordedShortcut_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");

        QTest::newRow("nothing stored: the default") << QVariant() << "Alt+Shift+Space";
        QTest::newRow("stored choice") << QVariant("Ctrl+Alt+K") << "Ctrl+Alt+K";
        QTest::newRow("function key") << QVariant("F12") << "F12";
        // An empty string is a deliberate clearing and differs from nothing stored, which gives
        // the default.
        QTest::newRow("cleared") << QVariant("") << "";
        QTest::newRow("unreadable: the default") << QVariant("Ctrl+Nonsense") << "Alt+Shift+Space";
        QTest::newRow("two chords: the default") << QVariant("Ctrl+K, Ctrl+L") << "Alt+Shift+Space";
        QTest::newRow("a menu's keys stored before they were refused: the default")
            << QVariant("Ctrl+W") << "Alt+Shift+Space";
        QTest::newRow("the window's keys stored before they were refused: the default")
            << QVariant("F10") << "Alt+Shift+Space";
        QTest::newRow("a bare key stored by hand: the default")
            << QVariant("K") << "Alt+Shift+Space";
        QTest::newRow("not a text: the default")
            << QVariant(QStringList {"a", "b"}) << "Alt+Shift+Space";
    }

    void recordedShortcut()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        Fixture fixture(stored);
        QCOMPARE(fixture.hotKey->text(), text);
        // registerRecorded succeeds even when the shortcut is cleared, and then asks nothing of
        // the backend.
        QVERIFY(fixture.hotKey->registerRecorded());
        if (text.isEmpty()) {
            QVERIFY(!fixture.backend->bound);
            QVERIFY(fixture.backend->binds.empty());
        } else {
            // textOf turns the bound chord back into the recorded text, so the stored form
            // round-trips.
            QCOMPARE(GlobalHotKey::textOf(*fixture.backend->bound), text);
        }
        QCOMPARE(fixture.hotKey->status(), QString());
    }

    // The backend's release is the facility's activation.
    void releaseActivates()
    {
        Fixture fixture;
        QSignalSpy activated(fixture.hotKey.get(), &GlobalHotKey::activated);
        fixture.hotKey->registerRecorded();
        // Invoking released on the backend must emit activated exactly once.
        fixture.backend->released();
        QCOMPARE(activated.count(), 1);
    }

    // A chord another program holds: registering says why; recording it stores nothing and
    // takes the previous keys back.
    void keysHeldElsewhere()
    {
        Fixture fixture;
        fixture.backend->heldElsewhere = {altShiftSpace, ctrlAltK};
        QSignalSpy status(fixture.hotKey.get(), &GlobalHotKey::statusChanged);
        // The default chord is held elsewhere, so registering fails, the backend's error becomes
        // the status, and statusChanged fires once.
        QVERIFY(!fixture.hotKey->registerRecorded());
        QCOMPARE(fixture.hotKey->status(), QString("held elsewhere"));
        QCOMPARE(status.count(), 1);

        const QKeyCombination ctrlAltJ(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J);
        // A successful record returns no error, stores the text and clears the earlier status.
        QCOMPARE(fixture.hotKey->record(ctrlAltJ), std::nullopt);
        QCOMPARE(fixture.stored(), QVariant("Ctrl+Alt+J"));
        QCOMPARE(fixture.hotKey->status(), QString());
        QCOMPARE(fixture.backend->bound, ctrlAltJ);

        QSignalSpy changed(fixture.hotKey.get(), &GlobalHotKey::shortcutChanged);
        // On failure the returned text is the backend's error, and the fake's bound equals
        // ctrlAltJ again only because the facility bound the previous chord once more; no
        // shortcutChanged is emitted.
        QCOMPARE(fixture.hotKey->record(ctrlAltK), std::optional<QString>("held elsewhere"));
        QCOMPARE(fixture.stored(), QVariant("Ctrl+Alt+J"));
        QCOMPARE(fixture.backend->bound, ctrlAltJ);
        QCOMPARE(fixture.hotKey->text(), QString("Ctrl+Alt+J"));
        QCOMPARE(changed.count(), 0);
    }

    // A chord the rules refuse never reaches the backend or the setting.
    void refusedChords_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("bare letter") << int(Qt::Key_K) << int(Qt::NoModifier);
        QTest::newRow("bare Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Shift+letter") << int(Qt::Key_K) << int(Qt::ShiftModifier);
        // A press of Ctrl alone reports Key_Control together with its own modifier.
        QTest::newRow("modifier only") << int(Qt::Key_Control) << int(Qt::ControlModifier);
        QTest::newRow("Close Window's keys") << int(Qt::Key_W) << int(Qt::ControlModifier);
        QTest::newRow("Search in Ambrel's keys") << int(Qt::Key_F) << int(Qt::ControlModifier);
    }

    void refusedChords()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture fixture;
        fixture.hotKey->registerRecorded();
        // The count is taken after registering, so an unchanged count proves the refused chord
        // never reached bind.
        const auto binds = fixture.backend->binds.size();
        // Key and modifiers come as plain ints, as from QML; a non-empty result is the refusal's
        // message.
        QVERIFY(!fixture.hotKey->recordFromView(key, modifiers).isEmpty());
        QCOMPARE(fixture.backend->binds.size(), binds);
        QVERIFY(!fixture.stored().isValid());
        QCOMPARE(fixture.backend->bound, altShiftSpace);
    }

    void clearing()
    {
        Fixture fixture;
        fixture.hotKey->registerRecorded();
        QSignalSpy changed(fixture.hotKey.get(), &GlobalHotKey::shortcutChanged);
        // Clearing stores an empty string rather than removing the key, so a later start reads
        // "cleared" and not the default; the backend is left with nothing bound.
        fixture.hotKey->clearFromView();
        QCOMPARE(fixture.stored(), QVariant(""));
        QVERIFY(!fixture.backend->bound);
        QCOMPARE(fixture.hotKey->text(), QString());
        QCOMPARE(changed.count(), 1);
        // A bare function key is accepted where a bare letter is refused; an empty result means
        // accepted.
        QCOMPARE(fixture.hotKey->recordFromView(Qt::Key_F9, Qt::NoModifier), QString());
        QCOMPARE(fixture.hotKey->text(), QString("F9"));
        QCOMPARE(fixture.stored(), QVariant("F9"));
    }

    void withoutBackend()
    {
        auto settings = std::make_shared<AppSettings>(
            QStringList {}, std::make_unique<MemorySettingsStore>());
        // With no backend the facility reports itself unavailable, yet registering succeeds and
        // recording still stores and reports the text.
        GlobalHotKey hotKey(settings, nullptr);
        QVERIFY(!hotKey.available());
        QVERIFY(hotKey.registerRecorded());
        QCOMPARE(hotKey.text(), QString("Alt+Shift+Space"));
        QCOMPARE(hotKey.record(ctrlAltK), std::nullopt);
        QCOMPARE(hotKey.text(), QString("Ctrl+Alt+K"));
    }
};

// No QGuiApplication is created; the facility is driven only through its backend and settings.
QTEST_GUILESS_MAIN(GlobalHotKeyTest)
#include "GlobalHotKeyTest.moc"
