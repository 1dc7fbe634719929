/*
 * Keeps the quick-search hot key in the settings and registers it with a backend that grabs it
 * system-wide, reporting the outcome through a status text and signals. shortcut() reads the
 * setting, registerRecorded() applies it and sets the status from the result, and record() checks,
 * applies and stores a new chord, restoring the old one when the backend refuses. The backend's
 * released and failed callbacks point back at this object from construction until destruction.
 */
#include "app/platform/GlobalHotKey.h"

#include "app/model/AppSettings.h"
#include "app/model/text/DisplayText.h"
#include "app/platform/GlobalShortcutsPortal.h"
#include "app/platform/X11KeyGrab.h"

#include <QGuiApplication>
#include <QKeySequence>

namespace ambrel {

std::unique_ptr<GlobalHotKey::Backend> GlobalHotKey::systemBackend()
{
    // On X11 a direct key grab is tried first; when none can be made, and on every other platform,
    // the portal on the session bus is used.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto grab = X11KeyGrab::forApplication())
            return grab;
    }
    return GlobalShortcutsPortal::forSessionBus();
}

GlobalHotKey::GlobalHotKey(
    std::shared_ptr<AppSettings> settings, std::unique_ptr<Backend> backend, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , backend_(std::move(backend))
{
    if (!backend_)
        return;
    backend_->released = [this] { emit activated(); };
    backend_->failed = [this](const QString& reason) { setStatus(reason); };
}

GlobalHotKey::~GlobalHotKey()
{
    if (backend_) {
        // The callbacks are cleared before unbind, so nothing the backend reports while unbinding
        // reaches an object being destroyed.
        backend_->released = nullptr;
        backend_->failed = nullptr;
        backend_->unbind();
    }
}

std::optional<QKeyCombination> GlobalHotKey::shortcut() const
{
    // No stored value gives the default, and an empty stored value means the user chose no key. A
    // value that does not parse to exactly one acceptable chord also falls back to the default.
    const auto stored
        = settings_ ? settings_->string(QString::fromLatin1(settingsKey)) : std::nullopt;
    if (!stored)
        return defaultQuickSearchHotKey;
    if (stored->empty())
        return std::nullopt;
    const QKeySequence sequence
        = QKeySequence::fromString(QString::fromStdString(*stored), QKeySequence::PortableText);
    if (sequence.count() != 1 || hotKeyProblem(sequence[0]) != HotKeyProblem::none)
        return defaultQuickSearchHotKey;
    return sequence[0];
}

QString GlobalHotKey::textOf(QKeyCombination chord)
{
    return QKeySequence(chord).toString(QKeySequence::NativeText);
}

QString GlobalHotKey::text() const
{
    const auto chord = shortcut();
    return chord ? textOf(*chord) : QString();
}

void GlobalHotKey::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

bool GlobalHotKey::apply(std::optional<QKeyCombination> chord, QString* error)
{
    // Without a backend every request counts as taken, so record() still stores the setting.
    if (!backend_)
        return true;
    if (!chord) {
        backend_->unbind();
        return true;
    }
    return backend_->bind(*chord, error);
}

bool GlobalHotKey::registerRecorded()
{
    QString error;
    const bool taken = apply(shortcut(), &error);
    setStatus(taken ? QString() : error);
    return taken;
}

std::optional<QString> GlobalHotKey::record(std::optional<QKeyCombination> chord)
{
    if (chord) {
        if (auto problem = hotKeyProblemText(*chord))
            return problem;
    }
    // Read before the new chord is applied; it is both restored on failure and compared to decide
    // whether shortcutChanged fires.
    const auto previous = shortcut();
    QString error;
    if (!apply(chord, &error)) {
        // The previous keys were given up for the attempt: take them back.
        QString ignored;
        apply(previous, &ignored);
        return error;
    }
    if (settings_) {
        // An empty string is stored for no key, and shortcut() reads it back as none rather than
        // as the default.
        settings_->setValue(QString::fromLatin1(settingsKey),
            chord ? QKeySequence(*chord).toString(QKeySequence::PortableText) : QString());
    }
    setStatus({});
    if (chord != previous)
        emit shortcutChanged();
    return std::nullopt;
}

QString GlobalHotKey::recordFromView(int key, int modifiers)
{
    const QKeyCombination chord(
        Qt::KeyboardModifiers::fromInt(modifiers), static_cast<Qt::Key>(key));
    // An empty string means the chord was taken; otherwise the string is the reason it was
    // refused.
    return record(chord).value_or(QString());
}

} // namespace ambrel
