#include "app/platform/QuickSearchPanel.h"

#include "app/views/Views.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ambrel {

QuickSearchPanel::QuickSearchPanel(QQmlEngine& engine, QObject* model)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(QStringLiteral("Quick Search"));
    resize(panelWidth, panelHeight);
    setMinimumSize(size());
    setMaximumSize(size());

    const auto component = Views::component(engine, u"Ambrel", u"QuickSearchView");
    QObject* object = component->isError()
        ? nullptr
        : component->createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(model)}});
    view_.reset(qobject_cast<QQuickItem*>(object));
    if (!view_) {
        delete object;
        loadError_ = component->errorString();
        qWarning("The quick-search panel could not load its view: %s", qPrintable(loadError_));
        return;
    }
    view_->setParentItem(contentItem());
    view_->setSize(size());

    connect(this, &QWindow::activeChanged, this, [this] {
        if (isActive()) {
            wasActive_ = true;
        } else if (wasActive_) {
            wasActive_ = false;
            emit deactivated();
        }
    });
    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            wasActive_ = false;
    });
}

void QuickSearchPanel::present()
{
    skipTaskbar();
    // A window mapped anew comes up in front (and stays above others); only the panel is
    // activated, so the main window stays where it is.
    show();
    requestActivate();
}

void QuickSearchPanel::skipTaskbar()
{
    // Qt keeps the states it does not manage when it maps the window; the window manager drops
    // them when the window is withdrawn, so they are set before every showing.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto atom = [connection](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const auto window = static_cast<xcb_window_t>(winId());
    std::vector<xcb_atom_t> states;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> current(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    if (current && current->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        states.assign(atoms, atoms + xcb_get_property_value_length(current.get()) / 4);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t skip = atom(name);
        if (skip != XCB_ATOM_NONE && std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

QuickSearchPanel::~QuickSearchPanel()
{
    // The window base hides itself as it goes, after this part is gone.
    disconnect(this, nullptr, this, nullptr);
    view_.reset();
}

} // namespace ambrel
