/*
 * Builds the wording of the Trash question from the batch's file count and total size, and narrows
 * an asked-for batch to the paths the screen still offers, matching files by their path strings
 * alone.
 */
#include "app/model/tidy/TrashConfirmation.h"

#include "app/model/text/DisplayText.h"
#include "app/model/tidy/ReviewSelection.h"
#include "search/ByteSize.h"

#include <set>
#include <string>

namespace ambrel {

TrashConfirmationText trashConfirmationText(const std::vector<FileRecord>& files)
{
    return {localizedWithTexts("Move %@ (%@) to the Trash?",
                {fileCountText(static_cast<std::int64_t>(files.size())),
                    QString::fromStdString(ByteSize::format(totalSize(files)))}),
        localized("You can put them back with Undo, or from the Trash in your file manager."),
        localized("Move to Trash"), localized("Cancel")};
}

std::vector<FileRecord> stillOffered(
    const std::vector<FileRecord>& asked, const std::vector<FileRecord>& offered)
{
    std::set<std::string> offeredPaths;
    for (const FileRecord& file : offered)
        offeredPaths.insert(file.path);
    std::vector<FileRecord> result;
    std::set<std::string> taken;
    for (const FileRecord& file : asked) {
        // The insert's second member is false for a path already taken, so a repeated path is kept
        // once, at its first place; asked a, b, a with offered a gives just a.
        if (offeredPaths.contains(file.path) && taken.insert(file.path).second)
            result.push_back(file);
    }
    return result;
}

} // namespace ambrel
