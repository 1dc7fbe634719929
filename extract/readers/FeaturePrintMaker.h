#pragma once
// Makes the feature print of an image (see FeaturePrint for the stored form). This decodes
// untrusted files: only the ambrel-extract helper calls it, and the application asks the helper
// (ExtractClient::featurePrint).

#include "index/extraction/FeaturePrint.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ambrel::FeaturePrintMaker {

// The print of the image file at `path`; FeaturePrint::notAnImage() when its bytes were read
// and no decoder makes an image of them; none when it cannot be opened or read, or decoding
// failed for a reason that may pass. Only regular files are opened.
std::optional<FeaturePrint::Data> ofFile(const std::string& path);

// The print of an encoded image held in memory, or none when it cannot be decoded.
std::optional<FeaturePrint::Data> ofEncodedImage(const std::uint8_t* bytes, std::size_t size);

} // namespace ambrel::FeaturePrintMaker
