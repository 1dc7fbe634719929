#include "index/FeaturePrint.h"

#include <bit>
#include <opencv2/core.hpp>
#include <opencv2/img_hash.hpp>
#include <opencv2/imgcodecs.hpp>
#include <sys/stat.h>

namespace ambrel::FeaturePrint {
namespace {

// Stored form: a four-byte tag naming the hash and its version, then the 8 hash bytes. A print
// of another form (an older hash) reads as invalid and is made again.
constexpr std::uint8_t tag[4] = {'P', 'H', 'S', '1'};
constexpr std::size_t hashBytes = 8;
constexpr std::size_t storedBytes = sizeof tag + hashBytes;

std::optional<Data> ofImage(const cv::Mat& image)
{
    if (image.empty())
        return std::nullopt;
    cv::Mat hash;
    try {
        cv::img_hash::pHash(image, hash);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (hash.total() * hash.elemSize() != hashBytes)
        return std::nullopt;
    Data data(std::begin(tag), std::end(tag));
    data.insert(data.end(), hash.data, hash.data + hashBytes);
    return data;
}

} // namespace

std::optional<Data> ofFile(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    try {
        // The hash works on a 32×32 reduction, so a decoder-side reduction loses nothing and
        // keeps large photos cheap; EXIF orientation is applied.
        return ofImage(cv::imread(path, cv::IMREAD_REDUCED_COLOR_2));
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::optional<Data> ofEncodedImage(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return std::nullopt;
    try {
        const cv::Mat encoded(1, int(size), CV_8U, const_cast<std::uint8_t*>(bytes));
        return ofImage(cv::imdecode(encoded, cv::IMREAD_COLOR));
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

bool isValid(const Data& data)
{
    return data.size() == storedBytes && std::equal(std::begin(tag), std::end(tag), data.begin());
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
