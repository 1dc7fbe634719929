#pragma once
// Optical character recognition of one image with Tesseract, English and Polish, at its accurate
// (LSTM) level with its dictionaries. Each thread keeps its own engine, made on first use.

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace ambrel {

struct TextRecognizer {
    // Longest side an image is recognised at; larger images are scaled down first.
    static constexpr int maximumSide = 4096;

    // The recognised lines in reading order, each trimmed at its end; nothing when the image is
    // empty or the engine cannot run. Transparent parts count as white.
    static std::optional<std::vector<std::string>> recognize(const QImage& image);
};

} // namespace ambrel
