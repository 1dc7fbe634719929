#pragma once
// The desktop's list of recently used files (GTK's recently-used.xbel, which GTK and most
// desktop applications append to whenever they open a file): for each file, the newest moment
// the list records for it.

#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>

class QByteArray;

namespace ambrel {

class RecentlyUsedFiles {
public:
    // Absolute path (raw bytes) to the newest recorded use, in Unix seconds.
    using Uses = std::unordered_map<std::string, double>;

    // Reads the list at `xbelPath` whenever it changed since the last lookup.
    explicit RecentlyUsedFiles(std::string xbelPath);

    // The list of the current user: $XDG_DATA_HOME/recently-used.xbel, else
    // ~/.local/share/recently-used.xbel.
    static std::string defaultPath();

    // The newest recorded use of the file at `path`, or none. Safe to call from any thread.
    std::optional<double> lastUse(const std::string& path);

    // Parses the list. Local files only (file:// with no host or "localhost"); every timestamp of
    // an entry counts (added, modified, visited, and each application's modified); a malformed
    // document gives what was read before the fault.
    static Uses parse(const QByteArray& xbel);

    // An ISO 8601 timestamp as GLib writes it ("2024-03-01T09:30:12.123456Z", an offset
    // instead of "Z" accepted), in Unix seconds.
    static std::optional<double> parseTimestamp(std::string_view text);

private:
    void reloadIfChanged();

    std::string path_;
    std::mutex mutex_;
    Uses uses_;
    bool loaded_ = false;
    struct timespec loadedModified_ { };
    off_t loadedSize_ = -1;
};

} // namespace ambrel
