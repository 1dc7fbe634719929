#pragma once
// The helper's own temporary folder, the one place its file-system rules let it write:
// <runtime folder>/ambrel-extract/<pid>, in the user's runtime folder ($XDG_RUNTIME_DIR, else a
// folder of the user's own in /tmp that nobody else may enter). A helper usually ends by a kill,
// so each start also removes the folders of helpers that are gone.

#include <string>

namespace ambrel {

class PrivateTempFolder {
public:
    // Makes the folder (after sweeping the folders of ended helpers); empty path when no
    // private place could be made, which leaves the helper nowhere to write.
    PrivateTempFolder();
    // Removes the folder with what is left in it.
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace ambrel
