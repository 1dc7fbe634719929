#pragma once
// Small path-text helpers shared by the tidy engine. Paths are raw bytes.

#include <string>
#include <string_view>

namespace ambrel::PathText {

// The name without its extension: the text before the last period; a name whose only period
// leads it ("…/.profile") has no extension.
inline std::string_view withoutExtension(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

// The last component of a path, trailing slashes ignored.
inline std::string_view lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file model's lower case (TextCase): full Unicode mapping without a locale; bytes that
// are not valid UTF-8 stay as they are, so two different byte strings never fold into one
// through a bad byte.
std::string lowerCased(std::string_view text);

} // namespace ambrel::PathText
