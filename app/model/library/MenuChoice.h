#pragma once
// MenuChoice: one item of a filter menu as QML reads it — `modelData.title`, the value it
// sets (a raw filter or sort value; "" for "Any Date" and "Any Size"; undefined for an item
// that sets no value and so shows no tick) and, for a download source, its symbol.

#include <QObject>
#include <QString>
#include <QVariant>

namespace ambrel {

struct MenuChoice {
    Q_GADGET
    Q_PROPERTY(QVariant value MEMBER value CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)

public:
    QVariant value;
    QString title;
    QString symbol;

    bool operator==(const MenuChoice&) const = default;
};

} // namespace ambrel
