// Any bytes tokenize without a crash or a sanitizer report, and every token keeps the
// tokenizer's promises: a non-empty word whose number, when present, came from a word that
// starts with a number character.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "search/Text.h"
#include "search/Token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const ambrel::Token& token : ambrel::Token::tokenize(input)) {
        if (token.original.empty())
            std::abort();
        if (token.number
            && !ambrel::text::isNumberCharacter(ambrel::text::firstCodePoint(token.original)))
            std::abort();
        if (ambrel::text::sanitized(token.original) != token.original)
            std::abort();
    }
    return 0;
}
