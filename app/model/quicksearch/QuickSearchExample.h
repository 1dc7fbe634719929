#pragma once
// QuickSearchExample: an example chip under the quick-search panel's empty field as QML reads
// it — `id`, the example's English query (stable across languages), `text`, the query in the
// user's language that a click types into the field, and `symbol`.

#include <QObject>
#include <QString>

#include <string>

namespace ambrel {

struct QuickSearchExample {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)

public:
    QString id;
    QString text;
    QString symbol;

    std::string key() const { return id.toStdString(); }
    bool operator==(const QuickSearchExample&) const = default;
};

} // namespace ambrel
