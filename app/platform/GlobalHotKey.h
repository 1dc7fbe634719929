#pragma once
// GlobalHotKey: the one named global shortcut, "quickSearch", that toggles the quick-search panel
// from any application. Its default is Alt+Shift+Space; the user's own choice is stored in the
// setting "quickSearchShortcut" as Qt's portable key text ("Ctrl+Alt+K"), an empty text meaning
// the user cleared it (no shortcut). `activated` is sent once per press, when the keys are
// released; holding them down does not repeat it.
//
// How the keys are taken from the session depends on the desktop (systemBackend):
//   - X11 sessions: a passive key grab on the root window (X11KeyGrab);
//   - elsewhere, where the desktop offers it: the GlobalShortcuts portal, which lets the desktop
//     confirm or change the keys (GlobalShortcutsPortal);
//   - everywhere: `ambrel --toggle-quick-search`, which the user binds to keys of their choice
//     in the desktop's keyboard settings; it needs nothing from this class.
// Taking the keys can fail (another program holds them): the facility then says why in
// `status`, and a new choice that cannot be taken is not stored, so the setting never names a
// shortcut that does nothing.
//
// The application creates one at start-up:
//
//   hotKey = std::make_unique<GlobalHotKey>(model.environment().settings,
//                                           GlobalHotKey::systemBackend());
//   connect(hotKey.get(), &GlobalHotKey::activated, quickSearch, &QuickSearchController::toggle);
//   hotKey->registerRecorded();   // false: hotKey->status() says why
//
// QML (the settings and shortcuts windows) reads `text` and `status` and records with
// `recordFromView`. Main thread only.

#include "app/model/shell/HotKeyRules.h"

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ambrel {

class AppSettings;

class GlobalHotKey : public QObject {
    Q_OBJECT
    // The recorded shortcut as Qt's native key text ("Alt+Shift+Space"); empty when none.
    Q_PROPERTY(QString text READ text NOTIFY shortcutChanged)
    // Why the shortcut does not work; empty while it works (or none is recorded).
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // False when this desktop offers no way to take keys: the user binds the command instead.
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    static constexpr const char* settingsKey = "quickSearchShortcut";

    // A way to take one key chord from the whole session.
    class Backend {
    public:
        virtual ~Backend() = default;
        // Takes the chord, releasing any chord taken before. False, with the reason for the
        // user in `error`, when the keys cannot be taken; nothing is held then. A backend that
        // learns the outcome later reports a failure through `failed`.
        virtual bool bind(QKeyCombination chord, QString* error) = 0;
        // Releases the chord; nothing when none is held.
        virtual void unbind() = 0;

        // Set by GlobalHotKey: the chord was released after a press.
        std::function<void()> released;
        // Set by GlobalHotKey: a late failure, with the reason for the user.
        std::function<void(const QString&)> failed;
    };

    // The X11 key grab on an X11 session, else the GlobalShortcuts portal when the session bus
    // offers it, else none.
    static std::unique_ptr<Backend> systemBackend();

    // `backend` may be null: nothing is taken and `available` is false.
    GlobalHotKey(std::shared_ptr<AppSettings> settings, std::unique_ptr<Backend> backend,
        QObject* parent = nullptr);
    ~GlobalHotKey() override;

    // The stored choice, the default when none is stored (or it cannot be read); none when
    // the user cleared it.
    std::optional<QKeyCombination> shortcut() const;
    QString text() const;
    QString status() const { return status_; }
    bool available() const { return backend_ != nullptr; }

    // Takes the recorded shortcut's keys; false when they cannot be taken (see `status`).
    bool registerRecorded();
    // Records a new choice (none clears it): a chord the rules refuse, or whose keys cannot be
    // taken, is neither stored nor applied and the previous one stays; returns the reason then.
    std::optional<QString> record(std::optional<QKeyCombination> chord);

    // The same for QML, with a Qt::Key and Qt::KeyboardModifiers as numbers; "" when recorded.
    Q_INVOKABLE QString recordFromView(int key, int modifiers);
    Q_INVOKABLE void clearFromView() { record(std::nullopt); }

    // Qt's native text of a chord ("Alt+Shift+Space").
    static QString textOf(QKeyCombination chord);

signals:
    // The shortcut was pressed and released.
    void activated();
    void shortcutChanged();
    void statusChanged();

private:
    void setStatus(const QString& status);
    bool apply(std::optional<QKeyCombination> chord, QString* error);

    std::shared_ptr<AppSettings> settings_;
    std::unique_ptr<Backend> backend_;
    QString status_;
};

} // namespace ambrel
