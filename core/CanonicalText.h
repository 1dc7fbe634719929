#pragma once

// CanonicalText: equality of the file model's texts by Unicode canonical equivalence ("é"
// precomposed equals "e" followed by a combining acute accent), and hashing consistent with it.
// Paths and file names are not compared this way: on Linux two names that differ only in
// normalisation are two files. Text that is not valid UTF-8 equals only its own bytes.

#include "core/Hasher.h"

#include <string>
#include <string_view>

namespace ambrel::CanonicalText {

// The composed canonical form (NFC) of valid UTF-8 text; other text unchanged.
std::string composed(std::string_view text);

// Whether two texts are canonically equivalent.
bool equal(std::string_view a, std::string_view b);

// Feeds the text's composed form to the hasher, so canonically equivalent texts hash alike.
void addTo(Hasher& hasher, std::string_view text);

} // namespace ambrel::CanonicalText
