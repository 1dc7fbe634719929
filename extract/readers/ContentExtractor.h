#pragma once
// Reads what a file says: recognised text and classifier labels of images, the text layer of
// PDFs (recognising the first rendered pages of scanned ones), and the start of plain-text files.
// Every operation is synchronous, reentrant and bounded by fixed limits; failure is an absent
// result. Untrusted files are read in the ambrel-extract helper, which calls these.

#include "extract/readers/PlainText.h"
#include "index/extraction/ExtractedContent.h"
#include "index/extraction/ExtractionTarget.h"

#include <QImage>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace ambrel {

class ImageClassifier;

struct ContentExtractor {
    static constexpr std::size_t maxCharacters = ExtractedContent::maxCharacters;
    static constexpr int maxTextLayerPages = 50;
    static constexpr int maxScannedPages = 3;
    static constexpr double renderedSide = 2000; // pixels on the longest side
    static constexpr std::size_t plainTextBytes = PlainText::readBytes;
    static constexpr float minimumConfidence = 0.35f;
    static constexpr std::size_t maxTags = ExtractedContent::maxTags;

    // "txt", "md", "markdown", "csv", "tsv".
    static const std::set<std::string>& textExtensions();

    // The files the text queue holds: downloaded images, PDFs and plain-text files.
    static bool canExtract(const ExtractionTarget& file);
    // The content of one file, or nothing when there is nothing to read. `classifier` may be null
    // (no tags).
    static std::optional<ExtractedContent> text(
        const ExtractionTarget& file, ImageClassifier* classifier);
    // Recognised text of an image and, with a classifier, its labels. Present even when both are
    // empty; nothing when recognition cannot run.
    static std::optional<ExtractedContent> recognize(
        const QImage& image, ImageClassifier* classifier);
    // Trimmed of white space at both ends and cut to maxCharacters; nothing when empty.
    static std::optional<std::string> normalize(std::string_view text);
    static std::optional<ExtractedContent> pdfContent(const std::string& path);
    static std::optional<ExtractedContent> scannedPDFContent(const std::string& path);
    // Pixel size of a page of the given size in page units rendered with its longest side at
    // 2000 pixels (pages under one unit scale by at most 2000); nothing when not positive.
    static std::optional<std::pair<int, int>> renderSize(double width, double height);
    static std::optional<ExtractedContent> plainText(const std::string& path);
};

} // namespace ambrel
