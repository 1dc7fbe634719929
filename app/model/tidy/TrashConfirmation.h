#pragma once
// The question in front of every move to the Trash from the tidy screens, and the batch it hands
// over. The batch is the asked-for list narrowed to the files the screen still offers at that
// moment (a card's items, a section's copies to remove): a file that left the report while the
// question was up, or that became a group's kept copy, is never moved.

#include "core/FileRecord.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ambrel {

struct TrashConfirmationText {
    QString title; // "Move 3 files (1.2 MB) to the Trash?"
    QString message;
    QString confirmTitle; // "Move to Trash"
    QString cancelTitle;
};

TrashConfirmationText trashConfirmationText(const std::vector<FileRecord>& files);

// The files of `asked` (in its order, each path once) that `offered` still holds.
std::vector<FileRecord> stillOffered(
    const std::vector<FileRecord>& asked, const std::vector<FileRecord>& offered);

} // namespace ambrel
