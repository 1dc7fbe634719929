/*
 * Turns one file into extracted content. Images are decoded by Qt, or by libheif when Qt cannot
 * read them, scaled toward the recogniser's largest side, and passed to text recognition and, when
 * given, the classifier. A PDF yields its text layer, and when that comes to nothing its first
 * pages are rendered and recognised like images. Plain-text files go to PlainText. The text of
 * images and PDFs is joined and passed through normalize, and text() turns content with neither
 * text nor tags into nothing.
 */
#include "extract/readers/ContentExtractor.h"

#include "extract/readers/ImageClassifier.h"
#include "extract/readers/PdfDocument.h"
#include "extract/readers/PlainText.h"
#include "extract/readers/TextRecognizer.h"
#include "index/platform/QuietFile.h"
#include "search/Text.h"

#include <QFile>
#include <QImageReader>

#include <cmath>
#include <libheif/heif.h>
#include <memory>
#include <mutex>

namespace ambrel {
namespace {

QImage decodeHeif(std::span<const std::uint8_t> bytes)
{
    // The 12-byte signature check turns away non-HEIF bytes before any context is allocated; a
    // shorter buffer cannot hold the signature.
    if (bytes.size() < 12 || heif_check_filetype(bytes.data(), 12) != heif_filetype_yes_supported)
        return {};
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(
        heif_context_alloc(), heif_context_free);
    heif_image_handle* rawHandle = nullptr;
    // The context borrows the bytes without copying, so the span must outlive it; in loadImage the
    // mapped QuietFile lives past this call.
    if (!context
        || heif_context_read_from_memory_without_copy(
               context.get(), bytes.data(), bytes.size(), nullptr)
                .code
            != heif_error_Ok
        || heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, heif_image_handle_release);
    // The product is taken in long long so two large int sides cannot overflow. Anything above 100
    // million pixels is refused before decoding: 12000×9000 is 108 million, so it is refused.
    const long long pixels = static_cast<long long>(heif_image_handle_get_width(handle.get()))
        * heif_image_handle_get_height(handle.get());
    if (pixels <= 0 || pixels > 100'000'000)
        return {};
    heif_image* rawImage = nullptr;
    if (heif_decode_image(
            handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* data
        = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!data)
        return {};
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    // The QImage only wraps libheif's plane, so copy() is needed before `image` releases it on
    // return. The stride is passed because rows may be padded.
    return QImage(data, width, height, stride, QImage::Format_RGB888).copy();
}

// Decodes an image for recognition, upright, scaled down to the recogniser's largest side while
// decoding where the format allows it. Qt's allocation limit refuses decompression bombs.
QImage loadImage(const std::string& path)
{
    QuietFile file(path);
    if (!file.isOpen())
        return {};
    QFile device;
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    // Room for a 100-megapixel photo; the helper's memory limit stands behind this.
    static std::once_flag once;
    // The limit is process-wide and in megabytes; call_once sets it on the first image only, even
    // when several threads reach this first.
    std::call_once(once, [] { QImageReader::setAllocationLimit(512); });
    QImageReader reader(&device);
    // The format is judged from the bytes, not the name, so a misnamed file still decodes.
    reader.setDecideFormatFromContent(true);
    // Applies the EXIF orientation, so text is recognised upright.
    reader.setAutoTransform(true);
    // When no Qt format reads the bytes they are tried as HEIF; decodeHeif gives a null image for
    // anything else.
    if (!reader.canRead())
        return decodeHeif(file.map());
    // Scaling is asked of the decoder only when the size is known and too large; an invalid size
    // leaves the full image. If maximumSide were 3000, a 6000×4000 photo would decode at
    // 3000×2000.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > TextRecognizer::maximumSide)
        reader.setScaledSize(size.scaled(
            TextRecognizer::maximumSide, TextRecognizer::maximumSide, Qt::KeepAspectRatio));
    return reader.read();
}

// Separators go between parts only, and an empty part still adds one. An empty list gives an empty
// string, which normalize turns into nothing.
std::optional<std::string> joinedAndNormalized(
    const std::vector<std::string>& parts, std::string_view separator)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += parts[i];
    }
    return ContentExtractor::normalize(joined);
}

// The scale is the one renderSize uses, so a resolution of 72 × scale puts the longest side at
// 2000 pixels. An A4 page of 595×842 points gets a scale of about 2.375, about 171 dpi, and
// 1413×2000 pixels.
std::optional<QImage> renderPage(Poppler::Page& page)
{
    const QSizeF points = page.pageSizeF();
    const auto size = ContentExtractor::renderSize(points.width(), points.height());
    if (!size)
        return std::nullopt;
    const double scale
        = ContentExtractor::renderedSide / std::max(1.0, std::max(points.width(), points.height()));
    QImage image = page.renderToImage(72.0 * scale, 72.0 * scale, 0, 0, size->first, size->second);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

const std::set<std::string>& ContentExtractor::textExtensions()
{
    return ExtractionTarget::plainTextExtensions();
}

// Cloud-only files are left out here as they are in text(), so the queue never holds a file that
// text() would refuse.
bool ContentExtractor::canExtract(const ExtractionTarget& file)
{
    return !file.isCloudOnly
        && (file.category == "images" || file.fileExtension == "pdf"
            || textExtensions().contains(file.fileExtension));
}

std::optional<ExtractedContent> ContentExtractor::text(
    const ExtractionTarget& file, ImageClassifier* classifier)
{
    std::optional<ExtractedContent> result;
    if (file.isCloudOnly)
        return std::nullopt;
    // Category is tested before extension, so an image is recognised whatever its extension; a
    // file matching no branch leaves the result empty.
    if (file.category == "images")
        result = recognize(loadImage(file.path), classifier);
    else if (file.fileExtension == "pdf")
        result = pdfContent(file.path);
    else if (file.isPlainText())
        result = plainText(file.path);
    // Recognition gives content even when both text and tags are empty; this turns it into
    // nothing, so callers never receive empty content.
    if (result && result->isEmpty())
        return std::nullopt;
    return result;
}

std::optional<ExtractedContent> ContentExtractor::recognize(
    const QImage& image, ImageClassifier* classifier)
{
    const auto lines = TextRecognizer::recognize(image);
    // When recognition cannot run, no tags are looked for either, even with a classifier.
    if (!lines)
        return std::nullopt;
    ExtractedContent content;
    content.text = joinedAndNormalized(*lines, "\n");
    if (classifier) {
        for (const auto& observation : classifier->classify(image)) {
            // Tags keep the classifier's order and stop at maxTags; observations below
            // minimumConfidence or rejected by isTag are skipped without counting toward the cap.
            if (content.tags.size() == maxTags)
                break;
            if (observation.confidence >= minimumConfidence
                && ExtractedContent::isTag(observation.identifier))
                content.tags.push_back(observation.identifier);
        }
    }
    return content;
}

std::optional<std::string> ContentExtractor::normalize(std::string_view text)
{
    return PlainText::normalize(text);
}

std::optional<ExtractedContent> ContentExtractor::pdfContent(const std::string& path)
{
    const PdfDocument pdf(path);
    Poppler::Document* document = pdf.document();
    if (!document)
        return std::nullopt;
    std::vector<std::string> pages;
    std::size_t total = 0;
    // At most 50 pages are read. The character total is checked before each page, so the last page
    // may go past maxCharacters; normalize cuts the joined text.
    const int count = std::min(document->numPages(), maxTextLayerPages);
    for (int index = 0; index < count && total < maxCharacters; ++index) {
        const std::unique_ptr<Poppler::Page> page(document->page(index));
        if (!page)
            continue;
        // An empty rectangle asks for the text of the whole page.
        std::string text = page->text(QRectF()).toStdString();
        if (text.empty())
            continue;
        total += text::graphemeCount(text);
        pages.push_back(std::move(text));
    }
    // A PDF whose text layer normalises to nothing, such as a scan, falls back to rendering; the
    // document is opened again there.
    if (auto text = joinedAndNormalized(pages, "\n\n"))
        return ExtractedContent {std::move(text), {}};
    return scannedPDFContent(path);
}

std::optional<ExtractedContent> ContentExtractor::scannedPDFContent(const std::string& path)
{
    const PdfDocument pdf(path);
    Poppler::Document* document = pdf.document();
    if (!document)
        return std::nullopt;
    // Set before any page is rendered, so every rendered page uses these hints.
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    std::vector<std::string> texts;
    // Only the first three pages are rendered and recognised.
    const int count = std::min(document->numPages(), maxScannedPages);
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<Poppler::Page> page(document->page(index));
        if (!page)
            continue;
        const auto image = renderPage(*page);
        if (!image)
            continue;
        const auto content = recognize(*image, nullptr);
        // Pages with no recognised text are skipped, so no empty paragraphs appear between pages.
        if (content && content->text)
            texts.push_back(*content->text);
    }
    if (auto text = joinedAndNormalized(texts, "\n\n"))
        return ExtractedContent {std::move(text), {}};
    return std::nullopt;
}

std::optional<std::pair<int, int>> ContentExtractor::renderSize(double width, double height)
{
    // The floor of 1.0 bounds the scale at 2000: a 0.5×0.25 page scales by 2000 to 1000×500
    // pixels.
    const double scale = renderedSide / std::max(1.0, std::max(width, height));
    const double pixelWidth = std::trunc(width * scale);
    const double pixelHeight = std::trunc(height * scale);
    // NaN, infinite, zero and negative sizes are refused here, as are sides that truncate to zero:
    // 1000×0.1 scales by 2 and gives a height of trunc(0.2) = 0.
    if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight) || pixelWidth <= 0
        || pixelHeight <= 0 || pixelWidth > renderedSide || pixelHeight > renderedSide)
        return std::nullopt;
    return std::pair {static_cast<int>(pixelWidth), static_cast<int>(pixelHeight)};
}

std::optional<ExtractedContent> ContentExtractor::plainText(const std::string& path)
{
    return PlainText::read(path);
}

} // namespace ambrel
