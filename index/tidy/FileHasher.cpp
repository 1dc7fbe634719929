#include "index/tidy/FileHasher.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <openssl/evp.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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
        if (fd_ >= 0 && (::fstat(fd_, &opened_) != 0 || !S_ISREG(opened_.st_mode))) {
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
    dev_t device() const { return opened_.st_dev; }
    ino_t inode() const { return opened_.st_ino; }
    // The status when it was opened, and as it is now (none when fstat fails).
    LookedStatus openedStatus() const { return LookedStatus::of(opened_); }
    std::optional<LookedStatus> statusNow() const
    {
        struct stat now { };
        if (::fstat(fd_, &now) != 0)
            return std::nullopt;
        return LookedStatus::of(now);
    }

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
    struct stat opened_ { };
};

// The algorithm is looked up once: a lookup per digest takes a lock that hashing threads would
// queue on.
const EVP_MD* sha256Algorithm()
{
    static const EVP_MD* const algorithm = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return algorithm;
}

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

class Sha256 {
public:
    Sha256()
        : context_(EVP_MD_CTX_new())
    {
        ok_ = context_ && EVP_DigestInit_ex(context_.get(), sha256Algorithm(), nullptr) == 1;
    }
    // A copy of the state so far, to finish with other data than this one.
    Sha256(const Sha256& other)
        : context_(EVP_MD_CTX_new())
    {
        ok_ = other.ok_ && context_
            && EVP_MD_CTX_copy_ex(context_.get(), other.context_.get()) == 1;
    }
    Sha256& operator=(const Sha256&) = delete;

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
    Context context_;
    bool ok_ = false;
};

// One read buffer per thread, made once: zeroing or mapping a fresh megabyte for every small
// file would cost more than hashing it.
std::uint8_t* readBuffer()
{
    thread_local const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[fullBlockSize]);
    return buffer.get();
}

// Files held open between the stages of their digests, all digests together: beyond this a
// file is closed after each stage and opened again for the next, so that many digests under way
// cannot exhaust the process's descriptors.
constexpr int maximumHeldFiles = 256;
std::atomic<int> heldFiles {0};

} // namespace

struct StagedDigest::State {
    std::string path;
    std::int64_t size = 0;
    Sha256 sha; // of the bytes before `fed`
    off_t fed = 0;
    std::optional<RegularFile> file; // held from one stage to the next
    bool opened = false;
    bool failed = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<LookedStatus> looked;

    ~State() { close(); }

    // The file for the next stage; none once a stage failed or when the path names another
    // file than the first stage read.
    const RegularFile* open()
    {
        if (failed)
            return nullptr;
        if (file)
            return &*file;
        file.emplace(path);
        if (!file->isOpen() || (opened && (file->device() != device || file->inode() != inode))
            || (looked && file->openedStatus() != *looked)) {
            file.reset();
            failed = true;
            return nullptr;
        }
        opened = true;
        device = file->device();
        inode = file->inode();
        return &*file;
    }

    // After a stage that another may follow.
    void keepOrClose()
    {
        if (!file || held)
            return;
        if (heldFiles.fetch_add(1) < maximumHeldFiles)
            held = true;
        else
            heldFiles.fetch_sub(1);
        if (!held)
            file.reset();
    }

    void close()
    {
        file.reset();
        if (held)
            heldFiles.fetch_sub(1);
        held = false;
    }

    void fail()
    {
        failed = true;
        close();
    }

    // Feeds the digest with the file's bytes from `fed` up to `end` (or the end of the file),
    // telling `read` of each block; false when a read fails or `stop` is asked for.
    bool feedUpTo(const RegularFile& from, off_t end, const std::stop_token& stop = {},
        const std::function<void(std::int64_t)>& read = {})
    {
        std::uint8_t* buffer = readBuffer();
        while (fed < end) {
            if (stop.stop_requested())
                return false;
            const auto count = std::size_t(std::min<off_t>(end - fed, off_t(fullBlockSize)));
            const ssize_t n = from.readAt(buffer, count, fed);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            sha.update(buffer, std::size_t(n));
            fed += n;
            if (read)
                read(std::int64_t(n));
            if (std::size_t(n) < count)
                break;
        }
        return true;
    }

    bool coversTail() const { return size > std::int64_t(2 * quickWindow); }

private:
    bool held = false; // counted in heldFiles
};

StagedDigest::StagedDigest(std::string path, std::int64_t size, std::optional<LookedStatus> looked)
    : state_(std::make_unique<State>())
{
    state_->path = std::move(path);
    state_->size = size;
    state_->looked = looked;
}

StagedDigest::~StagedDigest() = default;

std::optional<std::uint64_t> StagedDigest::preKey()
{
    State& s = *state_;
    const RegularFile* file = s.fed == 0 ? s.open() : nullptr;
    if (!file) {
        s.fail();
        return std::nullopt;
    }
    std::array<std::uint8_t, 2 * preKeyWindow> ends {};
    const ssize_t head = file->readAt(ends.data(), preKeyWindow, 0);
    if (head <= 0) {
        s.fail();
        return std::nullopt;
    }
    s.sha.update(ends.data(), std::size_t(head));
    s.fed = head;
    std::size_t length = std::size_t(head);
    if (s.coversTail()) {
        const ssize_t tail = file->readAt(
            ends.data() + length, preKeyWindow, off_t(s.size - std::int64_t(preKeyWindow)));
        if (tail <= 0) {
            s.fail();
            return std::nullopt;
        }
        length += std::size_t(tail);
    }
    s.keepOrClose();
    return std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char*>(ends.data()), length));
}

std::optional<Digest> StagedDigest::quick()
{
    State& s = *state_;
    const RegularFile* file = s.fed <= off_t(quickWindow) ? s.open() : nullptr;
    if (!file || !s.feedUpTo(*file, off_t(quickWindow)) || s.fed == 0) {
        s.fail();
        return std::nullopt;
    }
    // The quick digest starts as the full one does; it goes on with the last window instead.
    Sha256 quick(s.sha);
    if (s.coversTail()) {
        std::uint8_t* buffer = readBuffer();
        const ssize_t tail = file->readAt(buffer, quickWindow, off_t(s.size - quickWindow));
        if (tail <= 0) {
            s.fail();
            return std::nullopt;
        }
        quick.update(buffer, std::size_t(tail));
    }
    s.keepOrClose();
    return quick.finish();
}

std::optional<Digest> StagedDigest::full(
    std::stop_token stop, const std::function<void(std::int64_t bytes)>& read)
{
    State& s = *state_;
    const RegularFile* file = s.open();
    // Bytes written while they were read may have been read half old and half new.
    const bool whole = file && s.feedUpTo(*file, std::numeric_limits<off_t>::max(), stop, read)
        && (!s.looked || file->statusNow() == s.looked);
    s.fail(); // finished or failed, no stage can follow
    return whole ? s.sha.finish() : std::nullopt;
}

std::optional<Digest> quick(const std::string& path, std::int64_t size)
{
    return StagedDigest(path, size).quick();
}

std::optional<Digest> full(const std::string& path)
{
    return StagedDigest(path, 0).full();
}

LookedStatus LookedStatus::of(const struct stat& status)
{
    constexpr std::int64_t billion = 1'000'000'000;
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
        std::int64_t(status.st_size),
        std::int64_t(status.st_mtim.tv_sec) * billion + status.st_mtim.tv_nsec,
        std::int64_t(status.st_ctim.tv_sec) * billion + status.st_ctim.tv_nsec};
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
