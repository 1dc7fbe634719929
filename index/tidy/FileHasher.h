#pragma once
// SHA-256 of file contents for the identical-file finder. Files are opened with O_NOATIME where
// the kernel allows it, so hashing does not count as the user opening the file, and only
// regular files are ever opened: a directory, FIFO or device gives no digest and is never read.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace ambrel::FileHasher {

using Digest = std::array<std::uint8_t, 32>;

// Block size of full reads and of the two windows of the quick digest.
inline constexpr std::size_t fullBlockSize = 1048576;
inline constexpr std::size_t quickWindow = 65536;
// The bytes at each end of a file that its pre-key covers.
inline constexpr std::size_t preKeyWindow = 4096;

// The digest of the first 65536 bytes and, for sizes over 131072, of the last 65536 bytes at
// offset size − 65536, with `size` the indexed size. None when the file cannot be opened, is
// not a regular file, or a read returns an error or no data.
std::optional<Digest> quick(const std::string& path, std::int64_t size);

// The digest of the whole file, read in blocks of `fullBlockSize`. None when the file cannot be
// opened, is not a regular file, or a read fails.
std::optional<Digest> full(const std::string& path);

// 64 lower-case hexadecimal characters.
std::string hex(const Digest& digest);

// What stat said of a file when it was looked at. A digest of the file at a path describes the
// file looked at only when the file read is that one, unchanged from the look to the end of the
// read: a write changes its modification or status-change time, a file renamed over it is
// another (and its own status changes as it loses its name).
struct LookedStatus {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t statusChangedNanoseconds = 0;

    static LookedStatus of(const struct stat& status);
    friend bool operator==(const LookedStatus&, const LookedStatus&) = default;
};

// One file's keys and digest, each stage going on from the bytes the earlier ones read:
// `preKey` reads the first 4096 bytes (and the last 4096 where the quick digest covers the
// tail), `quick` the rest of the first window and the last window, `full` the rest of the file.
// So a file read for all three has no byte before its last window read twice, and the head is
// hashed once for both digests. Stages may be skipped (`full` alone reads the whole file) but
// not repeated or taken out of order. Each stage opens the file anew and fails when the path no
// longer names the file the first stage opened; after a failure every later stage fails too.
// Given the `looked` status, a stage also fails when the file it opens is not the one looked at
// or has changed since, and `full` when the file changed before its read ended (asked of the
// open descriptor). One stage at a time; different objects may run on different threads.
class StagedDigest {
public:
    // `size` is the indexed size, which decides where the tail windows lie.
    StagedDigest(
        std::string path, std::int64_t size, std::optional<LookedStatus> looked = std::nullopt);
    ~StagedDigest();
    StagedDigest(const StagedDigest&) = delete;
    StagedDigest& operator=(const StagedDigest&) = delete;

    // A cheap 64-bit key of the first and (for sizes over twice the quick window) last 4096
    // bytes. Equal quick digests imply equal pre-keys; equal pre-keys imply nothing. None when
    // a read fails or, as for the quick digest, finds no data.
    std::optional<std::uint64_t> preKey();
    // The same value as `quick(path, size)`.
    std::optional<Digest> quick();
    // The same value as `full(path)`; none when `stop` is asked for before the last block, so
    // that a run of the finder ends without reading a large file to its end. `read` hears of
    // the bytes of each block as it is read, so that a large file shows its progress.
    std::optional<Digest> full(
        std::stop_token stop = {}, const std::function<void(std::int64_t bytes)>& read = {});

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ambrel::FileHasher
