/*
 * Forwards PathText's lower case to the shared TextCase function unchanged.
 */
#include "index/platform/PathText.h"

#include "core/TextCase.h"

namespace ambrel::PathText {

std::string lowerCased(std::string_view text)
{
    return ambrel::lowerCased(text);
}

} // namespace ambrel::PathText
