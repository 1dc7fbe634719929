#pragma once
// Whether a file's leading bytes could start an image the helper's decoders read. Most files
// asked about that hold no image are rejected from their first bytes, before the whole file is
// read; the answer for them is the one decoding would give. The test errs on the side of "may
// be": a file it lets through is decoded as before, so only a file that no decoder would take
// is ever turned away. This reads untrusted bytes: only the extraction helper calls it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ambrel::ImageSignature {

// How many leading bytes `mayBeImage` looks at; a shorter file is looked at whole.
inline constexpr std::size_t headSize = 4096;

// False only when no decoder of the helper (OpenCV's image codecs, libheif) would recognise a
// file that starts with `head` (its first `headSize` bytes, or all of a shorter file).
bool mayBeImage(std::span<const std::uint8_t> head);

} // namespace ambrel::ImageSignature
