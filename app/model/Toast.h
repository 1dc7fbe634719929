#pragma once
// The message shown at the bottom of the main window for a few seconds, with an Undo action when
// it carries the batch of files just moved to the Trash.

#include "index/tidy/TrashService.h"

#include <optional>
#include <string>

namespace ambrel {

struct Toast {
    std::string message; // already in the user's language
    std::string symbol; // a symbol name
    std::optional<TrashService::Batch> undo; // the batch Undo puts back; absent for a message

    friend bool operator==(const Toast&, const Toast&) = default;
};

} // namespace ambrel
