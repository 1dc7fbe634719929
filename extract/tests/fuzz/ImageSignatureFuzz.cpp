// The first-bytes test of the feature-print reader must never turn away what the image codecs
// decode: bytes it rejects are handed to the codecs, which must find nothing in them. (The codecs
// pick a decoder from the leading bytes before decoding anything, so a rejected input costs them
// no decoding.)
#include "extract/readers/FeaturePrintMaker.h"
#include "extract/readers/ImageSignature.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ImageSignature::mayBeImage({data, size}) && FeaturePrintMaker::ofEncodedImage(data, size))
        std::abort();
    return 0;
}
