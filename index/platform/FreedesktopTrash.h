#pragma once
// The user's freedesktop.org Trash: moving an item in, with its .trashinfo record, and putting
// it back. Moving never overwrites anything in the Trash; putting back never overwrites a file
// at the original path and refuses an item whose .trashinfo names another path. Nothing here
// deletes a user's file: every step is a rename.

#include <QByteArray>
#include <optional>
#include <string>

namespace ambrel {

class FreedesktopTrash {
public:
    // The Trash at `trashDir` (holding files/ and info/, created when missing).
    explicit FreedesktopTrash(std::string trashDir);

    // $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
    static std::string homeTrashPath();

    const std::string& directory() const { return dir_; }

    // Moves the item at `path` (file, folder or link) into the Trash and returns its path there;
    // an item of another file system goes to that file system's own Trash (at its top folder,
    // its record relative to that folder). A name too long to carry the record's suffix is
    // shortened before its extension; the record keeps the original path. On failure returns
    // none with `error` set to the errno value, and the item stays where it was.
    std::optional<std::string> moveToTrash(const std::string& path, int* error = nullptr) const;

    // The same move in two steps, so that a caller can note where an item goes before it goes:
    // reserve() writes the item's .trashinfo record (which holds its name in the Trash against
    // other programs) and says where the item will lie; move() moves it there; release() takes
    // back the record of an item that did not move. A reserved place is taken by nothing else,
    // so after a crash between the two steps the item is in the Trash exactly when something
    // lies at `trashedPath`.
    struct Reservation {
        std::string path; // the item, where it is now
        std::string trashedPath; // where it goes, inside files/
        std::string infoPath; // its record, inside info/
        friend bool operator==(const Reservation&, const Reservation&) = default;
    };
    std::optional<Reservation> reserve(const std::string& path, int* error = nullptr) const;
    static bool move(const Reservation& reservation, int* error = nullptr);
    static void release(const Reservation& reservation);
    // Removes the .trashinfo record of the place `trashedPath` (of an item reserved and never
    // moved, or of one put back): only while nothing lies at `trashedPath` and the record names
    // `originalPath`.
    static void removeRecord(const std::string& trashedPath, const std::string& originalPath);

    enum class PutBack {
        restored,
        occupied, // something exists at the original path; the item stays in the Trash
        missing, // the item is no longer in the Trash
        otherOriginal, // its .trashinfo is missing or names another path; left in the Trash
        failed, // a folder could not be made or the move failed
    };

    // Puts the item at `trashedPath` (inside any freedesktop Trash) back at `originalPath`,
    // making missing parent folders, and removes its .trashinfo.
    static PutBack putBack(const std::string& trashedPath, const std::string& originalPath);
    // The same in two steps, so that a put-back cut short between them can be told and
    // finished: restore() moves the item back and leaves its record, which removeRecord() then
    // takes away.
    static PutBack restore(const std::string& trashedPath, const std::string& originalPath);

    // Whether the place `trashedPath` still has a .trashinfo record that does not name
    // `originalPath` (one that cannot be read names nothing). False when it has no record.
    static bool recordNamesAnother(const std::string& trashedPath, const std::string& originalPath);

    // The original path recorded in a .trashinfo, percent-decoded; a relative path is resolved
    // against `topDir`. None when the text is not a trash record.
    static std::optional<std::string> originalPathFromInfo(
        const QByteArray& info, const std::string& topDir);

private:
    bool ensureFolders() const;
    // Reserves the item's place in this Trash, whose folders exist, recording `recordedPath`.
    std::optional<Reservation> place(
        const std::string& path, const std::string& recordedPath, int* error) const;

    std::string dir_;
};

} // namespace ambrel
