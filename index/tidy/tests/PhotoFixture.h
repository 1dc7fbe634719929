/*
 * Builds synthetic landscape pictures and JPEG variants of them. `landscape` takes every random
 * choice from one mt19937 seeded by the caller and passes that same generator into `ridgeProfile`
 * for each ridge, so the order of the draws fixes the picture: adding, removing or moving a draw
 * changes everything drawn after it. Sensor noise comes from OpenCV's global generator, which is
 * reseeded with the same seed just before it is used. `originalPhoto` encodes a landscape at
 * quality 92, and `editsOf` decodes those bytes and returns each variant as a named `PhotoEdit`.
 */
#pragma once
// Generated photos for the look-alike tests: landscapes of one kind (sky, sun, three mountain
// ridges, trees, sensor noise) that differ only by their random seed, and the edits that must
// still look alike: resized, re-encoded at a low JPEG quality, brightened, cropped by 2 % on
// each side. Deterministic for a seed, so the calibration does not drift between runs.

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

namespace ambrel::test {

// Midpoint displacement over a power-of-two span n ≥ width. Both ends are drawn around base, then
// each pass sets the midpoint of every interval to the mean of its two ends plus a random offset.
// After each pass the interval halves and the offset shrinks by 0.55. For width 640, n is 1024, so
// ten passes fill 1025 heights and the first 640 are kept.
inline std::vector<double> ridgeProfile(
    std::mt19937& random, int width, double base, double amplitude)
{
    int n = 1;
    while (n < width)
        n <<= 1;
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<double> heights(std::size_t(n) + 1);
    heights[0] = base + amplitude * unit(random);
    heights[std::size_t(n)] = base + amplitude * unit(random);
    // At step s the ends i and i + s are multiples of s, so every pass reads only heights that
    // earlier passes have set.
    for (int step = n; step > 1; step /= 2) {
        for (int i = 0; i + step <= n; i += step)
            heights[std::size_t(i + step / 2)]
                = (heights[std::size_t(i)] + heights[std::size_t(i + step)]) / 2
                + amplitude * unit(random);
        amplitude *= 0.55;
    }
    // This drops the tail past width, including the right-hand end drawn above.
    heights.resize(std::size_t(width));
    return heights;
}

inline cv::Mat landscape(unsigned seed, int width = 640, int height = 480)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    cv::Mat image(height, width, CV_8UC3);
    // The channels are in OpenCV's blue, green, red order, as imencode expects.
    const cv::Vec3d top(200 + 40 * unit(random), 120 + 40 * unit(random), 40 + 40 * unit(random));
    const cv::Vec3d bottom(240, 200 + 30 * unit(random), 160 + 50 * unit(random));
    for (int y = 0; y < height; ++y) {
        // t runs from 0 on the top row to just under 1 on the last, so the sky fades from top to
        // bottom.
        const double t = double(y) / height;
        const cv::Vec3d c = top * (1 - t) + bottom * t;
        image.row(y).setTo(cv::Scalar(c[0], c[1], c[2]));
    }
    // Sun: its centre lies anywhere across the width and between 10 % and 40 % of the height, with
    // a radius of 20 to 50 pixels.
    cv::circle(image,
        cv::Point(int(unit(random) * width), int((0.1 + 0.3 * unit(random)) * height)),
        int(20 + 30 * unit(random)), cv::Scalar(200, 240, 255), cv::FILLED, cv::LINE_AA);
    // Ridges go back to front. Each layer's base sits lower (about 0.35, 0.5, 0.65 of the height
    // plus up to 0.1) and its colour is darker, and each fills from its ridge line down over the
    // earlier layers.
    for (int layer = 0; layer < 3; ++layer) {
        const auto ridge = ridgeProfile(
            random, width, height * (0.35 + 0.15 * layer + 0.1 * unit(random)), height * 0.15);
        const cv::Scalar colour(60 + 40 * unit(random) - 15 * layer,
            90 + 50 * unit(random) - 20 * layer, 60 + 50 * unit(random) - 15 * layer);
        for (int x = 0; x < width; ++x) {
            // A ridge height above the image is clamped to 0, so that column is filled from the
            // top.
            const int y = std::clamp(int(ridge[std::size_t(x)]), 0, height);
            cv::line(image, cv::Point(x, y), cv::Point(x, height - 1), colour);
        }
    }
    // 25 trees in the lowest 40 % of the image, each ellipse twice as tall as it is wide, with
    // half-widths of 5 to 20 pixels.
    for (int i = 0; i < 25; ++i) {
        const cv::Point at(int(unit(random) * width), int((0.6 + 0.4 * unit(random)) * height));
        const int size = int(5 + 15 * unit(random));
        cv::ellipse(image, at, cv::Size(size, 2 * size), 0, 0, 360,
            cv::Scalar(20 + 30 * unit(random), 50 + 40 * unit(random), 20), cv::FILLED,
            cv::LINE_AA);
    }
    cv::Mat noise(image.size(), CV_8UC3);
    // Reseeding makes the noise repeat for a seed. It also changes the global generator for any
    // later OpenCV random call.
    cv::theRNG().state = seed;
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
    // Adding to an 8-bit image saturates at 0 and 255.
    image += noise;
    // The 3×3 blur softens the noise and the drawn edges.
    cv::GaussianBlur(image, image, cv::Size(3, 3), 0);
    return image;
}

inline std::vector<std::uint8_t> encodeJpeg(const cv::Mat& image, int quality)
{
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    return bytes;
}

// One variant of a photo: a label naming the edit and its encoded JPEG bytes.
struct PhotoEdit {
    std::string name;
    std::vector<std::uint8_t> jpeg;
};

// The original of a photo as a camera would save it (JPEG quality 92).
inline std::vector<std::uint8_t> originalPhoto(unsigned seed)
{
    return encodeJpeg(landscape(seed), 92);
}

// Edits of one photo that a person would call the same picture.
inline std::vector<PhotoEdit> editsOf(const std::vector<std::uint8_t>& originalJpeg)
{
    // IMREAD_COLOR gives a 3-channel image, whatever the JPEG stores.
    const cv::Mat original = cv::imdecode(originalJpeg, cv::IMREAD_COLOR);
    std::vector<PhotoEdit> edits;
    cv::Mat half;
    // INTER_AREA averages the source pixels, which suits shrinking.
    cv::resize(original, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    edits.push_back({"resized to half", encodeJpeg(half, 92)});
    edits.push_back({"re-encoded at quality 40", encodeJpeg(original, 40)});
    cv::Mat brighter;
    // Alpha 1 and beta 12 add 12 to every channel, saturating at 255.
    original.convertTo(brighter, -1, 1.0, 12);
    edits.push_back({"brightened", encodeJpeg(brighter, 92)});
    // Integer division: for 640×480 this is 12 and 9 pixels, leaving a 616×462 crop.
    const int dx = original.cols * 2 / 100, dy = original.rows * 2 / 100;
    edits.push_back({"cropped by 2% on each side",
        encodeJpeg(
            original(cv::Rect(dx, dy, original.cols - 2 * dx, original.rows - 2 * dy)), 92)});
    cv::Mat smaller;
    // 0.7 turns 640×480 into 448×336.
    cv::resize(original, smaller, cv::Size(), 0.7, 0.7, cv::INTER_AREA);
    edits.push_back({"resized and re-encoded at quality 60", encodeJpeg(smaller, 60)});
    return edits;
}

} // namespace ambrel::test
