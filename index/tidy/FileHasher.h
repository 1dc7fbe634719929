#pragma once
// SHA-256 of file contents for the identical-file finder. Files are opened with O_NOATIME where
// the kernel allows it, so hashing does not count as the user opening the file, and only
// regular files are ever opened: a directory, FIFO or device gives no digest and is never read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ambrel::FileHasher {

using Digest = std::array<std::uint8_t, 32>;

// Block size of full reads and of the two windows of the quick digest.
inline constexpr std::size_t fullBlockSize = 1048576;
inline constexpr std::size_t quickWindow = 65536;

// The digest of the first 65536 bytes and, for sizes over 131072, of the last 65536 bytes at
// offset size − 65536, with `size` the indexed size. None when the file cannot be opened, is
// not a regular file, or a read returns an error or no data.
std::optional<Digest> quick(const std::string& path, std::int64_t size);

// The digest of the whole file, read in blocks of `fullBlockSize`. None when the file cannot be
// opened, is not a regular file, or a read fails.
std::optional<Digest> full(const std::string& path);

// 64 lower-case hexadecimal characters.
std::string hex(const Digest& digest);

} // namespace ambrel::FileHasher
