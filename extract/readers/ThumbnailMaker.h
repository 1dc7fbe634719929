#pragma once
// Makes thumbnails of the untrusted files the application does not decode itself: the first
// page of a PDF (Poppler), a frame from early in a video (FFmpeg) and the photo of an HEIF file
// (libheif). Only the ambrel-extract helper calls these; the application asks the helper
// (ExtractClient::thumbnail), so a hostile file costs a placeholder and never the application.
// Each result is upright and fits a square of `side` pixels; failure is an absent result.

#include "index/extraction/ExtractionTarget.h"
#include "index/extraction/Thumbnail.h"

#include <QImage>

#include <optional>
#include <string>

namespace ambrel::ThumbnailMaker {

// How long a PDF page may take to draw before it is given up.
constexpr int pageRenderMilliseconds = 8000;
// Larger pictures are not decoded: no thumbnail is worth that much memory.
constexpr long long maxDecodedPixels = 100'000'000;

// Picks the reader by the file's content: PDF, HEIF, else a video container.
std::optional<Thumbnail> make(const ExtractionTarget& file, int side);

std::optional<Thumbnail> pdfPage(const std::string& path, int side);
std::optional<Thumbnail> videoFrame(const std::string& path, int side);
std::optional<Thumbnail> heifImage(const std::string& path, int side);

// The image scaled down (never up) to fit `side`, in the thumbnail's pixel layout.
std::optional<Thumbnail> fromImage(const QImage& image, int side);

} // namespace ambrel::ThumbnailMaker
