/*
 * Runs Tesseract over one image. The engine for the calling thread is made lazily, the image is
 * shrunk and flattened onto white as 24-bit RGB, and then it is recognised line by line. Each call
 * clears the engine's image afterwards, so the same engine can serve the thread's next call.
 */
#include "extract/readers/TextRecognizer.h"

#include <QPainter>

#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace ambrel {
namespace {

tesseract::TessBaseAPI* engine()
{
    // Each thread has its own engine and its own failure flag; once Init fails, later calls on
    // that thread return null without trying again.
    thread_local std::unique_ptr<tesseract::TessBaseAPI> api;
    thread_local bool failed = false;
    if (!api && !failed) {
        auto made = std::make_unique<tesseract::TessBaseAPI>();
        if (made->Init(nullptr, "eng+pol", tesseract::OEM_LSTM_ONLY) != 0) {
            failed = true;
            return nullptr;
        }
        made->SetVariable("debug_file", "/dev/null");
        made->SetPageSegMode(tesseract::PSM_AUTO);
        api = std::move(made);
    }
    return api.get();
}

QImage onWhite(const QImage& image)
{
    QImage source = image;
    if (std::max(source.width(), source.height()) > TextRecognizer::maximumSide)
        source = source.scaled(TextRecognizer::maximumSide, TextRecognizer::maximumSide,
            Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Colour, not our own grey: Tesseract's thresholding reads text in photos that a plain
    // grey conversion loses.
    if (!source.hasAlphaChannel())
        return source.convertToFormat(QImage::Format_RGB888);
    // Images with alpha are painted over a white canvas, so clear pixels read as white and not as
    // whatever colour they store.
    QImage canvas(source.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, source);
    }
    return canvas.convertToFormat(QImage::Format_RGB888);
}

} // namespace

std::optional<std::vector<std::string>> TextRecognizer::recognize(const QImage& image)
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return std::nullopt;
    tesseract::TessBaseAPI* api = engine();
    if (!api)
        return std::nullopt;
    const QImage pixels = onWhite(image);
    if (pixels.isNull())
        return std::nullopt;
    // Three bytes per pixel matches Format_RGB888, and bytesPerLine passes Qt's row padding on as
    // the stride.
    api->SetImage(pixels.constBits(), pixels.width(), pixels.height(), 3,
        static_cast<int>(pixels.bytesPerLine()));
    // The engine is cleared on failure as well, so it holds no stale image before its next use.
    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text)
                continue;
            std::string line(text.get());
            // Trailing newlines are stripped and empty results skipped, so only lines with content
            // are returned.
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            if (!line.empty())
                lines.push_back(std::move(line));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api->Clear();
    return lines;
}

} // namespace ambrel
