#pragma once
// X11KeyGrab: takes one key chord from the whole X11 session with a passive grab on every root
// window, on the application's own X connection.
//
//   - The grab is made with owner_events off, so the chord goes to us and to no application,
//     and with the variants for NumLock and CapsLock, so the chord works whatever their state.
//   - Another client holding the same chord makes the grab fail (the server answers BadAccess):
//     bind() then gives up every variant it took and says so, instead of holding half a chord.
//   - Detectable auto-repeat is switched on for the connection: a held key then sends presses
//     only, and one release when it is let go. `released` runs once per press, on that release,
//     whether or not the modifiers were let go first.
//   - The key events are observed, not swallowed, so that Qt still records their time: the
//     panel then shows with the time of the key press and the window manager gives it focus.
//
// Qt key codes map onto X keysyms (keysymFor); the keysym's keycode comes from the server's
// current keyboard map, and the Alt, Super and NumLock modifier bits from its modifier map.

#include "app/platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace ambrel {

class X11KeyGrab : public GlobalHotKey::Backend, private QAbstractNativeEventFilter {
public:
    // Over the application's X connection; none when the application does not run on X11.
    static std::unique_ptr<X11KeyGrab> forApplication();

    // Over a connection the caller keeps open longer; its events must reach this application's
    // native event filters (the application's own connection does).
    explicit X11KeyGrab(xcb_connection_t* connection);
    ~X11KeyGrab() override;

    bool bind(QKeyCombination chord, QString* error) override;
    void unbind() override;

    // Whether the server turned detectable auto-repeat on for the connection.
    bool detectableAutoRepeat() const { return detectableAutoRepeat_; }

    // The X keysym of a Qt key: letters as lower case, Latin-1 as itself, function and editing
    // keys by table; none for keys without one.
    static std::optional<std::uint32_t> keysymFor(int qtKey);

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    struct ModifierBits {
        std::uint16_t alt = 0;
        std::uint16_t super = 0;
        std::uint16_t numLock = 0;
    };
    ModifierBits modifierBits() const;

    xcb_connection_t* connection_;
    std::vector<std::uint32_t> roots_;
    bool detectableAutoRepeat_ = false;
    bool filtering_ = false;

    // The chord held: its keycode and modifiers, and the grabs made for it.
    std::uint8_t keycode_ = 0;
    std::uint16_t modifiers_ = 0;
    std::uint16_t ignoredModifiers_ = 0;
    struct Grab {
        std::uint32_t root;
        std::uint16_t modifiers;
    };
    std::vector<Grab> grabs_;
    bool pressed_ = false;
    // Gone with this object: a release posted before then is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace ambrel
