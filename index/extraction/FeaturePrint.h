#pragma once
// Image feature prints for the look-alike photo finder: a perceptual hash (OpenCV's DCT-based
// pHash, 64 bits) in a small versioned byte form that the index stores, and their distance.
// Making a print decodes an image: that is FeaturePrintMaker's job, in the extraction helper.
//
// The distance is the Hamming distance of two prints divided by `calibratedBits` × 4, so that
// "look alike" keeps its meaning as a distance below 0.25: fewer than `calibratedBits` differing
// bits. The cut was calibrated on generated photos (see FeaturePrintTest): the same photo
// resized, re-encoded at JPEG quality 40, brightened or cropped by 2 % on each side differs by
// at most 11 of the 64 bits, while different photos of one kind of scene differ by 14 or more.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::FeaturePrint {

using Data = std::vector<std::uint8_t>;

inline constexpr int calibratedBits = 13;
inline constexpr std::size_t hashBytes = 8;

// The stored form of a 64-bit hash given as its `hashBytes` bytes.
Data fromHash(const std::uint8_t* hash);

// Whether `data` is a print in the current stored form.
bool isValid(const Data& data);

// The mark the helper answers, and the index stores in a print's place, for a file whose bytes
// were read and that no decoder makes an image of: it is not asked about again until it
// changes. It is not a valid print (every reader of prints, older ones included, sees no print
// in it). A file that could not be read, or that crashed or hung the helper, never gets it.
// The tag names the decoders' reach: when they learn to read more, a new tag makes every
// marked file asked about again.
Data notAnImage();
bool isNotAnImage(const Data& data);

// The normalised distance of two prints; none when either is not a valid print.
std::optional<float> distance(const Data& a, const Data& b);

} // namespace ambrel::FeaturePrint
