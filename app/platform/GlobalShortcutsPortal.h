#pragma once
// GlobalShortcutsPortal: takes the hot key through the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts on the session bus), where the desktop offers one.
//
// Binding opens a portal session and binds one shortcut, id "quickSearch", with the chord as
// its preferred trigger ("ALT+SHIFT+space"); the desktop may ask the user to confirm it or let
// them pick other keys, and it keeps the choice. Binding another chord closes the session and
// opens a new one. The portal answers later: a refusal or failure arrives through `failed`.
// The portal's Deactivated signal for our shortcut and session (the keys were let go after an
// Activated) runs `released`; Activated alone does nothing, so holding the keys acts once.
//
// Signals of the portal are accepted only from the portal's own bus name and only for the
// session this object opened.

#include "app/platform/GlobalHotKey.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QDBusMessage;

namespace ambrel {

class GlobalShortcutsPortal : public QObject, public GlobalHotKey::Backend {
    Q_OBJECT

public:
    static constexpr const char* shortcutId = "quickSearch";

    // On the session bus when its portal has the GlobalShortcuts interface; else none.
    static std::unique_ptr<GlobalShortcutsPortal> forSessionBus();
    // Whether the portal on `bus` offers GlobalShortcuts (asks it, waiting up to a second).
    static bool offeredOn(const QDBusConnection& bus, const QString& service);

    explicit GlobalShortcutsPortal(
        QDBusConnection bus, QString service = QStringLiteral("org.freedesktop.portal.Desktop"));
    ~GlobalShortcutsPortal() override;

    // Asks the portal; true once the request is on its way.
    bool bind(QKeyCombination chord, QString* error) override;
    void unbind() override;

    // The portal's trigger text of a chord: modifiers CTRL, ALT, SHIFT, LOGO joined by "+",
    // then the key's keysym name ("ALT+SHIFT+space", "CTRL+F5"); none for keys without a name.
    static std::optional<QString> triggerFor(QKeyCombination chord);

    // The session opened, for tests; empty while none is open.
    QString session() const { return session_; }

private slots:
    void onActivated(const QDBusMessage& message);
    void onDeactivated(const QDBusMessage& message);

private:
    // Calls a portal method that answers with a Request object, and runs `done` with the
    // Response's code and results (code 2 with no results when the call itself failed).
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options,
        std::function<void(uint, const QVariantMap&)> done);
    void bindInSession(std::uint64_t generation);
    void fail(const QString& reason);
    bool fromOurSession(const QDBusMessage& message) const;

    QDBusConnection bus_;
    QString service_;
    QString session_;
    QString trigger_;
    // Bumped by every bind and unbind: answers to an older one are ignored.
    std::uint64_t generation_ = 0;
    std::uint64_t tokens_ = 0;
    bool pressed_ = false;
};

} // namespace ambrel
