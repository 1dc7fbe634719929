#pragma once
// Read-only access to a user's file that does not move its access time: opened with O_NOATIME
// where the kernel allows it (the caller owns the file), plainly otherwise. The clean-up rules
// take a recent access time for use, so every reader of a user's file, in the application and
// in the extraction helper, opens it here, and libraries that would open files by path are fed
// from here instead (its bytes, its mapping or its descriptor).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ambrel {

class QuietFile {
public:
    // Opens path for reading; isOpen() tells whether that worked. Only regular files are kept
    // open: FIFOs and devices could block or never end.
    explicit QuietFile(const std::string& path);
    // As above, for `pathOrName` relative to the folder open as `directoryFd` (or AT_FDCWD),
    // without following a symbolic link in its last component.
    QuietFile(int directoryFd, const std::string& pathOrName);
    ~QuietFile();
    QuietFile(const QuietFile&) = delete;
    QuietFile& operator=(const QuietFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Size of the opened regular file, -1 when it is not open or cannot be asked.
    std::int64_t size() const;
    // Up to limit bytes from the start, retrying short reads and EINTR; none on a read error
    // (or when the file is not open).
    std::optional<std::string> readPrefix(std::size_t limit) const;
    // Maps the whole file read-only; empty when it is empty, not open or cannot be mapped.
    // The mapping lives as long as this object.
    std::span<const std::uint8_t> map();

    // A descriptor of the folder at `pathOrName` (relative to `directoryFd`, or AT_FDCWD),
    // opened for listing without moving its access time where the kernel allows it; -1 on
    // failure. A package is a folder the user sees as one file: listing it must not make it
    // look opened either. The caller closes the descriptor (or hands it to fdopendir).
    static int openFolder(int directoryFd, const std::string& pathOrName, bool followLink);

private:
    void open(int directoryFd, const char* path, int extraFlags);

    int fd_ = -1;
    void* mapping_ = nullptr;
    std::size_t mappedSize_ = 0;
};

} // namespace ambrel
