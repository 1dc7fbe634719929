#pragma once
// Read-only access to a file that does not move its access time: opened with O_NOATIME where the
// kernel allows it (the caller owns the file), plainly otherwise. Indexing must not make files look
// recently opened to the clean-up rules, so libraries that would open files by path are fed from
// here instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ambrel {

class QuietFile {
public:
    // Opens path for reading; isOpen() tells whether that worked.
    explicit QuietFile(const std::string& path);
    ~QuietFile();
    QuietFile(const QuietFile&) = delete;
    QuietFile& operator=(const QuietFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Size of the opened regular file, -1 when it is not one or cannot be asked.
    std::int64_t size() const;
    // Reads up to limit bytes from the start, retrying short reads and EINTR; empty on failure.
    std::string readPrefix(std::size_t limit) const;
    // Maps the whole file read-only; empty when it is empty, not regular or cannot be mapped.
    // The mapping lives as long as this object.
    std::span<const std::uint8_t> map();

private:
    int fd_ = -1;
    void* mapping_ = nullptr;
    std::size_t mappedSize_ = 0;
};

} // namespace ambrel
