// Feeds arbitrary bytes to the extraction protocol's frame reader and every payload decoder: the
// indexer decodes what a helper that may have been subverted by a hostile file sends back.
#include "index/extraction/ExtractProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ambrel::ExtractProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    decodeRequest(bytes);
    decodeReady(bytes);
    decodeContentReply(bytes);
    decodeMediaReply(bytes);
    decodeFeaturePrintReply(bytes);

    // The same bytes as a stream, in pieces of a size the first byte chooses.
    FrameReader reader;
    const std::size_t piece = size > 0 ? 1 + data[0] % 16 : 1;
    for (std::size_t i = 0; i < size; i += piece) {
        reader.feed(bytes.substr(i, piece));
        while (auto payload = reader.next()) {
            if (auto content = decodeContentReply(*payload))
                (void)encodeContentReply(*content);
            if (auto media = decodeMediaReply(*payload))
                (void)encodeMediaReply(*media);
            if (auto print = decodeFeaturePrintReply(*payload))
                (void)encodeFeaturePrintReply(*print);
            if (auto request = decodeRequest(*payload))
                (void)encodeRequest(*request);
        }
    }
    return 0;
}
