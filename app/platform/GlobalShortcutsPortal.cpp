/*
 * Drives the desktop's GlobalShortcuts portal over D-Bus for the quick-search key. bind turns the
 * chord into the portal's trigger text, asks for a session with CreateSession and, once that
 * Response names the session, binds the shortcut in it with BindShortcuts. Each method call goes
 * through request, which hands its Response to a short-lived PortalResponse. A generation counter,
 * bumped by every bind and unbind, makes answers meant for an earlier bind drop silently.
 * Activated and Deactivated signals, filtered to this session and the portal's owner, turn one
 * press and release into one call of released.
 */
#include "app/platform/GlobalShortcutsPortal.h"

#include "app/model/text/DisplayText.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

#include <array>

namespace {

constexpr auto portalPath = "/org/freedesktop/portal/desktop";
constexpr auto shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr auto requestInterface = "org.freedesktop.portal.Request";
constexpr auto sessionInterface = "org.freedesktop.portal.Session";

// One entry of the portal's a(sa{sv}) list of shortcuts.
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

// Writes the (sa{sv}) structure; it must stay the mirror of the reading operator below, or the
// type registered in registerTypes will not round-trip.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace ambrel {

namespace {

void registerTypes()
{
    // The static local runs the registration once per process, however many portals are made.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Receives the Response of one portal request and then goes.
class PortalResponse : public QObject {
    Q_OBJECT

public:
    // Subscribes on the predicted request path at once, so a Response that arrives before the
    // method's own reply is not missed.
    PortalResponse(QDBusConnection bus, QString service, QString path,
        std::function<void(uint, const QVariantMap&)> done)
        : bus_(std::move(bus))
        , service_(std::move(service))
        , done_(std::move(done))
    {
        follow(std::move(path));
    }

    // The portal named another request object than the one expected.
    void follow(QString path)
    {
        // The subscription on the old path is dropped first, so afterwards only the path the
        // portal named can deliver the Response.
        if (!path_.isEmpty())
            bus_.disconnect(service_, path_, QLatin1String(requestInterface),
                QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
        path_ = std::move(path);
        bus_.connect(service_, path_, QLatin1String(requestInterface), QStringLiteral("Response"),
            this, SLOT(response(uint, QVariantMap)));
    }
    const QString& path() const { return path_; }

public slots:
    void response(uint code, const QVariantMap& results)
    {
        // Both a Response and a failed call can land here; the first one clears done_, so done
        // runs at most once.
        if (!done_)
            return;
        auto done = std::exchange(done_, nullptr);
        bus_.disconnect(service_, path_, QLatin1String(requestInterface),
            QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
        // Deleted later rather than now: this slot may have been called from the watcher's lambda,
        // which still runs on this object, and the watcher, a child of this object, goes with it.
        deleteLater();
        done(code, results);
    }

private:
    QDBusConnection bus_;
    QString service_;
    QString path_;
    std::function<void(uint, const QVariantMap&)> done_;
};

struct KeyName {
    int key;
    const char* name;
};
// Keysym names for keys whose Qt code is not the portal's text; triggerFor checks this table after
// the letter, digit and F-key ranges, so an entry here would override them.
constexpr std::array<KeyName, 30> keyNames {{
    {Qt::Key_Space, "space"},
    {Qt::Key_Return, "Return"},
    {Qt::Key_Enter, "KP_Enter"},
    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backspace, "BackSpace"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "Page_Up"},
    {Qt::Key_PageDown, "Page_Down"},
    {Qt::Key_Print, "Print"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Menu, "Menu"},
    {Qt::Key_Comma, "comma"},
    {Qt::Key_Period, "period"},
    {Qt::Key_Slash, "slash"},
    {Qt::Key_Backslash, "backslash"},
    {Qt::Key_Minus, "minus"},
    {Qt::Key_Equal, "equal"},
    {Qt::Key_Semicolon, "semicolon"},
    {Qt::Key_Apostrophe, "apostrophe"},
    {Qt::Key_BracketLeft, "bracketleft"},
    {Qt::Key_BracketRight, "bracketright"},
    {Qt::Key_QuoteLeft, "grave"},
}};

} // namespace

std::optional<QString> GlobalShortcutsPortal::triggerFor(QKeyCombination chord)
{
    const int key = chord.key();
    QString name;
    // Qt's letter codes equal the uppercase character codes, so Key_K gives "k"; digits keep their
    // character; F-keys count from F1, so Key_F5 gives "F5".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        name = QChar(key).toLower();
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        name = QChar(key);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    for (const auto& entry : keyNames) {
        if (entry.key == key)
            name = QString::fromLatin1(entry.name);
    }
    // A key found neither in the ranges nor in the table, such as a bare modifier, has no trigger,
    // and bind refuses it.
    if (name.isEmpty())
        return std::nullopt;
    QStringList parts;
    const auto modifiers = chord.keyboardModifiers();
    // Modifiers come in a fixed order, whatever order they were pressed in: Alt+Shift+Space gives
    // "ALT+SHIFT+space". The keypad modifier is left out.
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << name;
    return parts.join(QLatin1Char('+'));
}

bool GlobalShortcutsPortal::offeredOn(const QDBusConnection& bus, const QString& service)
{
    if (!bus.isConnected())
        return false;
    // Reads the interface's version property; any reply that is not an error counts as offered.
    // The call blocks for up to 1000 ms.
    QDBusMessage get = QDBusMessage::createMethodCall(service, QLatin1String(portalPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QLatin1String(shortcutsInterface) << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::unique_ptr<GlobalShortcutsPortal> GlobalShortcutsPortal::forSessionBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!offeredOn(bus, QStringLiteral("org.freedesktop.portal.Desktop")))
        return nullptr;
    return std::make_unique<GlobalShortcutsPortal>(bus);
}

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, QString service)
    : bus_(std::move(bus))
    , service_(std::move(service))
{
    registerTypes();
    bus_.connect(service_, QLatin1String(portalPath), QLatin1String(shortcutsInterface),
        QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    bus_.connect(service_, QLatin1String(portalPath), QLatin1String(shortcutsInterface),
        QStringLiteral("Deactivated"), this, SLOT(onDeactivated(QDBusMessage)));
}

GlobalShortcutsPortal::~GlobalShortcutsPortal()
{
    unbind();
}

void GlobalShortcutsPortal::request(const QString& method, QList<QVariant> arguments,
    QVariantMap options, std::function<void(uint, const QVariantMap&)> done)
{
    // The Response may come before the call's reply: follow the expected request object first.
    QString sender = bus_.baseService().mid(1);
    // The portal names its Request object from the caller's unique bus name without the leading
    // ':' and with dots turned into underscores, so ":1.42" gives ".../request/1_42/ambrel3".
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // tokens_ only grows, so each handle_token, and with it each predicted path, is distinct
    // within this object.
    const QString token = QStringLiteral("ambrel%1").arg(++tokens_);
    options.insert(QStringLiteral("handle_token"), token);
    auto* response = new PortalResponse(bus_, service_,
        QStringLiteral("%1/request/%2/%3").arg(QLatin1String(portalPath), sender, token),
        std::move(done));

    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, QLatin1String(portalPath), QLatin1String(shortcutsInterface), method);
    arguments << options;
    call.setArguments(arguments);
    // The watcher is parented to response, and response is the connection's context, so neither
    // outlives the other's use.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), response);
    connect(watcher, &QDBusPendingCallWatcher::finished, response,
        [response](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *finished;
            // A failed call is reported as code 2 with no results, so callers handle it the same
            // way as a failure the portal reports.
            if (reply.isError()) {
                response->response(2, {});
                return;
            }
            // The portal may answer with another request path than the predicted one; the
            // subscription then moves to that path.
            if (reply.value().path() != response->path())
                response->follow(reply.value().path());
        });
}

bool GlobalShortcutsPortal::bind(QKeyCombination chord, QString* error)
{
    // Any earlier session is closed and the generation bumped before anything else, so late
    // answers to the previous bind are ignored.
    unbind();
    const auto trigger = triggerFor(chord);
    if (!trigger) {
        if (error) {
            *error = localizedWithText(
                "The desktop cannot take %@ as a shortcut.", GlobalHotKey::textOf(chord));
        }
        return false;
    }
    trigger_ = *trigger;
    const std::uint64_t generation = ++generation_;
    QVariantMap options {
        {QStringLiteral("session_handle_token"), QStringLiteral("ambrel%1").arg(++tokens_)}};
    request(QStringLiteral("CreateSession"), {}, options,
        [self = QPointer(this), generation](uint code, const QVariantMap& results) {
            if (!self || generation != self->generation_)
                return;
            const QString session = results.value(QStringLiteral("session_handle")).toString();
            // bind has already returned true, so a nonzero code or a missing session handle can
            // only be reported through failed.
            if (code != 0 || session.isEmpty()) {
                self->fail(localized("The desktop did not let Ambrel set a shortcut."));
                return;
            }
            self->session_ = session;
            self->bindInSession(generation);
        });
    return true;
}

void GlobalShortcutsPortal::bindInSession(std::uint64_t generation)
{
    const PortalShortcut shortcut {QString::fromLatin1(shortcutId),
        {{QStringLiteral("description"), localized("Open Quick Search")},
            {QStringLiteral("preferred_trigger"), trigger_}}};
    // BindShortcuts takes the session handle, the list of shortcuts and the parent window, left
    // empty; request appends the options map last.
    const QList<QVariant> arguments {QVariant::fromValue(QDBusObjectPath(session_)),
        QVariant::fromValue(QList<PortalShortcut> {shortcut}), QString()};
    request(QStringLiteral("BindShortcuts"), arguments, {},
        [self = QPointer(this), generation](uint code, const QVariantMap&) {
            // Code 0 is success; code 1 is the user's refusal, and any other code is some other
            // failure.
            if (!self || generation != self->generation_ || code == 0)
                return;
            self->fail(code == 1 ? localized("The shortcut was not accepted on this desktop.")
                                 : localized("The desktop did not let Ambrel set a shortcut."));
        });
}

void GlobalShortcutsPortal::unbind()
{
    // Bumped even without a session, so an answer to a CreateSession still pending is ignored;
    // pressed_ is cleared so a stray Deactivated does not fire released.
    ++generation_;
    pressed_ = false;
    if (session_.isEmpty())
        return;
    // Close is sent without waiting for its reply.
    bus_.asyncCall(QDBusMessage::createMethodCall(
        service_, session_, QLatin1String(sessionInterface), QStringLiteral("Close")));
    session_.clear();
}

void GlobalShortcutsPortal::fail(const QString& reason)
{
    // failed is set only by the owner; without it the failure is dropped.
    if (failed)
        failed(reason);
}

bool GlobalShortcutsPortal::fromOurSession(const QDBusMessage& message) const
{
    const QList<QVariant> arguments = message.arguments();
    // Activated and Deactivated carry the session handle and the shortcut id as their first two
    // arguments.
    if (session_.isEmpty() || arguments.size() < 2)
        return false;
    // Only the portal's owner may speak for it.
    const auto owner
        = bus_.interface() ? bus_.interface()->serviceOwner(service_).value() : QString();
    if (owner.isEmpty() || message.service() != owner)
        return false;
    return arguments[0].value<QDBusObjectPath>().path() == session_
        && arguments[1].toString() == QLatin1String(shortcutId);
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message)
{
    // Only marks the press; nothing fires until the release.
    if (fromOurSession(message))
        pressed_ = true;
}

void GlobalShortcutsPortal::onDeactivated(const QDBusMessage& message)
{
    // A Deactivated with no Activated before it is ignored, so each press fires released at most
    // once.
    if (!fromOurSession(message) || !pressed_)
        return;
    pressed_ = false;
    if (released)
        released();
}

} // namespace ambrel

#include "GlobalShortcutsPortal.moc"
