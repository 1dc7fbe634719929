#include "index/extraction/FeaturePrint.h"

#include <algorithm>
#include <bit>

namespace ambrel::FeaturePrint {
namespace {

// Stored form: a four-byte tag naming the hash and its version, then the 8 hash bytes. A print
// of another form (an older hash) reads as invalid and is made again.
constexpr std::uint8_t tag[4] = {'P', 'H', 'S', '1'};
constexpr std::size_t storedBytes = sizeof tag + hashBytes;
// Shorter than any print, so no reader that checks a print's length takes it for one.
constexpr std::uint8_t notAnImageTag[4] = {'N', 'O', 'I', '1'};

} // namespace

Data fromHash(const std::uint8_t* hash)
{
    Data data(std::begin(tag), std::end(tag));
    data.insert(data.end(), hash, hash + hashBytes);
    return data;
}

bool isValid(const Data& data)
{
    return data.size() == storedBytes && std::equal(std::begin(tag), std::end(tag), data.begin());
}

Data notAnImage()
{
    return Data(std::begin(notAnImageTag), std::end(notAnImageTag));
}

bool isNotAnImage(const Data& data)
{
    return std::ranges::equal(data, notAnImageTag);
}

std::optional<float> distance(const Data& a, const Data& b)
{
    if (!isValid(a) || !isValid(b))
        return std::nullopt;
    int bits = 0;
    for (std::size_t i = sizeof tag; i < storedBytes; ++i)
        bits += std::popcount(std::uint8_t(a[i] ^ b[i]));
    return float(bits) / float(calibratedBits * 4);
}

} // namespace ambrel::FeaturePrint
