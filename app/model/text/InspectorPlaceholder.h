#pragma once

// InspectorPlaceholder: what the inspector column shows instead of one file's details — a large
// label, its symbol and the line under it ("3 files" with their total size, "No Selection", or
// a screen's own empty state such as the downloads screen's).

#include <QString>

namespace ambrel {

struct InspectorPlaceholder {
    QString title;
    QString symbol;
    QString description;

    bool operator==(const InspectorPlaceholder&) const = default;
};

} // namespace ambrel
