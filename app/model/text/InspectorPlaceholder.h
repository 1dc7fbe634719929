#pragma once

// InspectorPlaceholder: what the inspector column shows instead of one file's details — a large
// label, its symbol and the line under it ("3 files" with their total size, "No Selection", or
// a screen's own empty state such as the downloads screen's). QML reads `placeholder.title`,
// `placeholder.symbol` and `placeholder.description`.

#include <QObject>
#include <QString>

namespace ambrel {

struct InspectorPlaceholder {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)

public:
    QString title;
    QString symbol;
    QString description;

    bool operator==(const InspectorPlaceholder&) const = default;
};

} // namespace ambrel
