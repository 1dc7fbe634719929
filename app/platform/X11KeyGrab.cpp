/*
 * Grabs one global key chord on every X screen's root window through Qt's own xcb connection and
 * reports the chord's release through the released callback. bind turns the Qt key into a keysym
 * and then a keycode, finds which Mod bits Alt, Super and Num Lock occupy in the server's modifier
 * map, and grabs the chord once for each combination of Caps Lock and Num Lock; one refused grab
 * undoes all of them. A native event filter, installed at the first successful bind, watches that
 * key's press and release on those roots.
 */
#include "app/platform/X11KeyGrab.h"

#include "app/model/text/DisplayText.h"

#include <QChar>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a field "explicit"; C++ reserves the word. Clang warns of the macro by default.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicitField
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ambrel {

namespace {

// Keysyms of the keys Qt names outside Latin-1 (X11/keysymdef.h).
constexpr std::uint32_t keysymF1 = 0xffbe;
constexpr std::uint32_t keysymNumLock = 0xff7f;
constexpr std::array<std::uint32_t, 3> keysymsAlt {0xffe9, 0xffea, 0xffe7}; // Alt_L/R, Meta_L
constexpr std::array<std::uint32_t, 2> keysymsSuper {0xffeb, 0xffec}; // Super_L/R

struct KeysymEntry {
    int key;
    std::uint32_t keysym;
};
constexpr std::array<KeysymEntry, 22> specialKeys {{
    {Qt::Key_Escape, 0xff1b},
    {Qt::Key_Tab, 0xff09},
    {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d},
    {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},
    {Qt::Key_Delete, 0xffff},
    {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},
    {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},
    {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Menu, 0xff67},
    {Qt::Key_Help, 0xff6a},
    {Qt::Key_Clear, 0xff0b},
    {Qt::Key_SysReq, 0xff15},
    {Qt::Key_ScrollLock, 0xff14},
}};

// xcb replies are malloc'd, so they are freed with std::free when the holder goes.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template<typename T> Reply<T> take(T* reply)
{
    return Reply<T>(reply, &std::free);
}

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// Shift and Control have fixed bits; Alt and Meta take whichever Mod bits modifierBits found.
std::uint16_t qtModifiersToX(
    Qt::KeyboardModifiers modifiers, std::uint16_t alt, std::uint16_t super)
{
    std::uint16_t bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        bits |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        bits |= alt;
    if (modifiers & Qt::MetaModifier)
        bits |= super;
    return bits;
}

} // namespace

std::optional<std::uint32_t> X11KeyGrab::keysymFor(int qtKey)
{
    // F1 to F35 are consecutive keysyms: Qt::Key_F3 gives keysymF1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return keysymF1 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
    for (const auto& entry : specialKeys) {
        if (entry.key == qtKey)
            return entry.keysym;
    }
    // Latin-1 keysyms are the characters' own codes; Qt names letters by their capitals.
    if ((qtKey >= 0x20 && qtKey <= 0x7e) || (qtKey >= 0xa0 && qtKey <= 0xff))
        return static_cast<std::uint32_t>(QChar(qtKey).toLower().unicode());
    return std::nullopt;
}

std::unique_ptr<X11KeyGrab> X11KeyGrab::forApplication()
{
    // Null when the application is not on the xcb platform.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11KeyGrab>(x11->connection());
}

X11KeyGrab::X11KeyGrab(xcb_connection_t* connection)
    : connection_(connection)
{
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem;
         xcb_screen_next(&it))
        roots_.push_back(it.data->root);

    // Presses without releases while a key is held; the release comes once, when it is let go.
    auto useXkb = take(xcb_xkb_use_extension_reply(connection_,
        xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    // Without XKB, or when the server does not set the flag, detectableAutoRepeat_ stays false and
    // each repeat of a held key brings a release and a new press.
    if (useXkb && useXkb->supported) {
        const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        auto flags = take(xcb_xkb_per_client_flags_reply(connection_,
            xcb_xkb_per_client_flags(connection_, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
            nullptr));
        detectableAutoRepeat_ = flags && (flags->value & flag) != 0;
    }
}

X11KeyGrab::~X11KeyGrab()
{
    unbind();
    // The filter is removed only if bind installed it and the application still exists.
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

X11KeyGrab::ModifierBits X11KeyGrab::modifierBits() const
{
    ModifierBits bits;
    KeySymbols symbols(xcb_key_symbols_alloc(connection_), &xcb_key_symbols_free);
    auto mapping = take(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (symbols && mapping) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        // Shift, Lock and Control are fixed; Mod1 to Mod5 are bits 3 to 7.
        for (int modifier = 3; modifier < 8; ++modifier) {
            const auto bit = static_cast<std::uint16_t>(1u << modifier);
            for (int i = 0; i < perModifier; ++i) {
                // The map holds keycodes_per_modifier slots for each modifier, in modifier order,
                // with 0 marking an empty slot.
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                if (keycode == 0)
                    continue;
                // Each of the first four keysym columns is checked, so a key that gives Alt only
                // with Shift or in the second group still counts.
                for (int column = 0; column < 4; ++column) {
                    const xcb_keysym_t keysym
                        = xcb_key_symbols_get_keysym(symbols.get(), keycode, column);
                    // The first Mod bit found wins: with Alt_L on Mod1 and Meta_L on Mod4, alt
                    // stays Mod1 (bit 3, 0x08).
                    for (auto alt : keysymsAlt)
                        bits.alt |= keysym == alt && bits.alt == 0 ? bit : 0;
                    for (auto super : keysymsSuper)
                        bits.super |= keysym == super && bits.super == 0 ? bit : 0;
                    bits.numLock |= keysym == keysymNumLock && bits.numLock == 0 ? bit : 0;
                }
            }
        }
    }
    // The usual places when the map does not say.
    if (bits.alt == 0)
        bits.alt = XCB_MOD_MASK_1;
    if (bits.super == 0)
        bits.super = XCB_MOD_MASK_4;
    if (bits.numLock == 0)
        bits.numLock = XCB_MOD_MASK_2;
    return bits;
}

bool X11KeyGrab::bind(QKeyCombination chord, QString* error)
{
    unbind();
    const QString text = GlobalHotKey::textOf(chord);
    const auto keysym = keysymFor(chord.key());
    KeySymbols symbols(xcb_key_symbols_alloc(connection_), &xcb_key_symbols_free);
    xcb_keycode_t keycode = 0;
    if (keysym && symbols) {
        // The first keycode that carries the keysym is used; the list xcb returns is freed here.
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols.get(), *keysym)) {
            keycode = codes[0];
            std::free(codes);
        }
    }
    if (keycode == 0) {
        if (error)
            *error = localizedWithText("This keyboard has no key for %@.", text);
        return false;
    }

    const ModifierBits bits = modifierBits();
    const std::uint16_t modifiers = qtModifiersToX(chord.keyboardModifiers(), bits.alt, bits.super);
    // X matches a grab's modifiers exactly, so Caps Lock and Num Lock each double the grabs: four
    // per root, eight on two screens.
    const std::array<std::uint16_t, 4> variants {0, XCB_MOD_MASK_LOCK, bits.numLock,
        static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | bits.numLock)};

    // All grabs are sent before any is checked, so their answers are awaited together rather than
    // one round trip at a time.
    std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (std::uint32_t root : roots_) {
        for (std::uint16_t variant : variants) {
            const auto mask = static_cast<std::uint16_t>(modifiers | variant);
            requests.push_back({{root, mask},
                xcb_grab_key_checked(connection_, 0, root, mask, keycode, XCB_GRAB_MODE_ASYNC,
                    XCB_GRAB_MODE_ASYNC)});
        }
    }
    bool refused = false;
    for (auto& request : requests) {
        if (auto failure = take(xcb_request_check(connection_, request.second)))
            refused = true;
        else
            grabs_.push_back(request.first);
    }
    // Set before the unbind below, which ungrabs using keycode_, and kept for the filter when
    // every grab succeeds.
    keycode_ = keycode;
    modifiers_ = modifiers;
    ignoredModifiers_ = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | bits.numLock);
    // One refused grab undoes the others, so the chord is grabbed on every root in every lock
    // state or nowhere.
    if (refused) {
        unbind();
        if (error) {
            *error = localizedWithText(
                "Another program uses %@. Choose another shortcut, or free the keys there.", text);
        }
        return false;
    }
    if (!filtering_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
    return true;
}

void X11KeyGrab::unbind()
{
    for (const Grab& grab : grabs_)
        xcb_ungrab_key(connection_, keycode_, grab.root, grab.modifiers);
    // Ungrab requests are unchecked and wait in xcb's buffer until flushed.
    if (!grabs_.empty())
        xcb_flush(connection_);
    grabs_.clear();
    keycode_ = 0;
    pressed_ = false;
}

bool X11KeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (keycode_ == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; masking it lets such events count as
    // well.
    const auto type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // Grabbed key events are reported on the root window they were grabbed on.
    if (key->detail != keycode_
        || std::find(roots_.begin(), roots_.end(), key->event) == roots_.end())
        return false;
    if (type == XCB_KEY_PRESS) {
        // Only the eight modifier bits are kept, minus Caps Lock and Num Lock, so Ctrl+Alt with
        // Num Lock on still equals modifiers_.
        const auto held = static_cast<std::uint16_t>(key->state & ~ignoredModifiers_ & 0xff);
        if (held == modifiers_)
            pressed_ = true;
    } else if (pressed_) {
        // A release counts only after a press of the exact chord, and resetting pressed_ makes one
        // press give one release.
        pressed_ = false;
        // After Qt has finished with the event.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive = std::weak_ptr<int>(alive_), this] {
                // The weak pointer to alive_ is empty once the grab is destroyed, so a queued call
                // that runs later does nothing.
                if (alive.lock() && released)
                    released();
            },
            Qt::QueuedConnection);
    }
    // Qt takes the event's time from it; it belongs to no window of ours, so nothing else
    // happens with it.
    return false;
}

} // namespace ambrel
