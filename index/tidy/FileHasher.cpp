#include "index/tidy/FileHasher.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ambrel::FileHasher {
namespace {

// An open regular file, closed when it goes out of scope (a failed close is ignored).
class RegularFile {
public:
    explicit RegularFile(const std::string& path)
    {
        // Look before opening, so a FIFO or device is never opened; O_NONBLOCK and the fstat
        // below cover one that replaced the file in between.
        struct stat before { };
        if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode))
            return;
        const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
        fd_ = ::open(path.c_str(), flags | O_NOATIME);
        if (fd_ < 0 && errno == EPERM) // O_NOATIME needs ownership of the file
            fd_ = ::open(path.c_str(), flags);
        struct stat opened { };
        if (fd_ >= 0 && (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RegularFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Reads up to `count` bytes at `offset`, retrying short reads and EINTR; returns the number
    // read (0 at the end of the file) or −1 on error.
    ssize_t readAt(std::uint8_t* buffer, std::size_t count, off_t offset) const
    {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, buffer + done, count - done, offset + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += std::size_t(n);
        }
        return ssize_t(done);
    }

private:
    int fd_ = -1;
};

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class Sha256 {
public:
    Sha256()
        : context_(EVP_MD_CTX_new())
    {
        ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) == 1;
    }
    void update(const std::uint8_t* data, std::size_t count)
    {
        ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, count) == 1;
    }
    std::optional<Digest> finish()
    {
        Digest digest {};
        unsigned int length = 0;
        if (!ok_ || EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1
            || length != digest.size())
            return std::nullopt;
        return digest;
    }

private:
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context_;
    bool ok_ = false;
};

} // namespace

std::optional<Digest> quick(const std::string& path, std::int64_t size)
{
    RegularFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    std::vector<std::uint8_t> buffer(quickWindow);
    Sha256 sha;
    const ssize_t head = file.readAt(buffer.data(), buffer.size(), 0);
    if (head <= 0)
        return std::nullopt;
    sha.update(buffer.data(), std::size_t(head));
    if (size > std::int64_t(2 * quickWindow)) {
        const ssize_t tail = file.readAt(buffer.data(), buffer.size(), off_t(size - quickWindow));
        if (tail <= 0)
            return std::nullopt;
        sha.update(buffer.data(), std::size_t(tail));
    }
    return sha.finish();
}

std::optional<Digest> full(const std::string& path)
{
    RegularFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    std::vector<std::uint8_t> buffer(fullBlockSize);
    Sha256 sha;
    off_t offset = 0;
    for (;;) {
        const ssize_t n = file.readAt(buffer.data(), buffer.size(), offset);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        sha.update(buffer.data(), std::size_t(n));
        offset += n;
    }
    return sha.finish();
}

std::string hex(const Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xf]);
    }
    return text;
}

} // namespace ambrel::FileHasher
