#include "app/platform/QuickSearchPanel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace ambrel {

QuickSearchPanel::QuickSearchPanel(QQmlEngine& engine, QObject* model)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(QStringLiteral("Quick Search"));
    resize(panelWidth, panelHeight);
    setMinimumSize(size());
    setMaximumSize(size());

    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Ambrel\nQuickSearchView {}\n",
        QUrl(QStringLiteral("qrc:/quicksearch/QuickSearchPanel.qml")));
    QObject* object = component.isError()
        ? nullptr
        : component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(model)}});
    view_.reset(qobject_cast<QQuickItem*>(object));
    if (!view_) {
        delete object;
        loadError_ = component.errorString();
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

QuickSearchPanel::~QuickSearchPanel()
{
    // The window base hides itself as it goes, after this part is gone.
    disconnect(this, nullptr, this, nullptr);
    view_.reset();
}

} // namespace ambrel
