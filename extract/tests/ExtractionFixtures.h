#pragma once
// Helpers shared by the extraction tests: targets for fixture files and damaged copies of them.

#include "index/extraction/ExtractionTarget.h"

#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <iterator>
#include <libheif/heif.h>
#include <string>

namespace ambrel::fixtures {

inline ExtractionTarget target(
    const std::string& path, const std::string& category, const std::string& ext)
{
    return {path, category, ext, false, 0};
}

inline constexpr int wholeFile = -1;
inline constexpr int noise = -2;

// Writes `source` into dir as "bad.<ext>": its first `keep` bytes, all of it (wholeFile), or as
// many bytes of noise (noise). Returns the copy's path.
inline std::string damagedCopy(
    const QTemporaryDir& dir, const std::string& source, int keep, const std::string& ext)
{
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (keep >= 0) {
        bytes.resize(std::min<std::size_t>(bytes.size(), std::size_t(keep)));
    } else if (keep == noise) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const std::string path = dir.filePath(QString::fromStdString("bad." + ext)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Writes a HEIC file of the image, shown turned by the given orientation, with EXIF make and
// model; false when no HEVC encoder is available.
inline bool writeHeic(const QImage& source, const std::string& path, heif_orientation orientation)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* picture = nullptr;
    bool written = false;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code
            == heif_error_Ok
        && heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
               heif_chroma_interleaved_RGB, &picture)
                .code
            == heif_error_Ok
        && heif_image_add_plane(picture, heif_channel_interleaved, image.width(), image.height(), 8)
                .code
            == heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(plane + y * stride, image.constScanLine(y), std::size_t(image.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = orientation;
        heif_image_handle* handle = nullptr;
        written = heif_context_encode_image(context, picture, encoder, options, &handle).code
            == heif_error_Ok;
        heif_encoding_options_free(options);
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Acme";
        exif["Exif.Image.Model"] = " Snap 1 ";
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        written = written
            && heif_context_add_exif_metadata(context, handle, blob.data(), int(blob.size())).code
                == heif_error_Ok
            && heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
        heif_image_handle_release(handle);
    }
    if (picture)
        heif_image_release(picture);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return written;
}

} // namespace ambrel::fixtures
