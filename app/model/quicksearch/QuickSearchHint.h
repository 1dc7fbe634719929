#pragma once
// QuickSearchHint: a key hint of the quick-search panel's footer as QML reads it — `key` ("↩",
// "Ctrl+↩", "esc"), shown as typed and never translated, and `label`, what the key does.

#include <QObject>
#include <QString>

namespace ambrel {

struct QuickSearchHint {
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    QString key;
    QString label;

    bool operator==(const QuickSearchHint&) const = default;
};

} // namespace ambrel
