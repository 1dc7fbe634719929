#pragma once
// The running user's home and data folders, read from the environment as the XDG base
// directory rules say. No Qt: the store and the command-line tools use them without it.

#include <string>

namespace ambrel::UserFolders {

// $HOME when it is an absolute path, else the password database's entry, else "/".
std::string home();

// $XDG_DATA_HOME when it is an absolute path, else home()/.local/share.
std::string dataHome();

} // namespace ambrel::UserFolders
