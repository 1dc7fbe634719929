// The crash-report folder is the user's to fill: any names, kinds, sizes and times, and any
// text in the setting that remembers the last report seen. Only regular report files of a
// bounded size are ever offered, newest first, and offering one attaches that very file.
//
// Input: lines "KIND SIZE SECONDS NANOSECONDS NAME" (KIND f file, l link, d folder), and
// optionally a line "seen TEXT" for the stored date.
#include "app/model/AppSettings.h"
#include "app/model/shell/CrashReports.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Entry {
    char kind = 'f';
    long long size = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
    std::string name;
};

bool parseEntry(const std::string& line, Entry& entry)
{
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%c %lld %lld %lld %n", &entry.kind, &entry.size, &entry.seconds,
            &entry.nanoseconds, &consumed)
        != 4)
        return false;
    entry.name = line.substr(std::size_t(consumed));
    return !entry.name.empty() && entry.name.find('/') == std::string::npos
        && entry.name.find('\0') == std::string::npos && entry.name != "." && entry.name != "..";
}

void make(const std::string& folder, const Entry& entry)
{
    const std::string path = folder + "/" + entry.name;
    if (entry.kind == 'd') {
        ::mkdir(path.c_str(), 0700);
    } else if (entry.kind == 'l') {
        ::symlink("elsewhere", path.c_str());
    } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        // Sparse: sizes around the limit cost nothing.
        (void)::ftruncate(fd, off_t(std::llabs(entry.size) % (4 << 20)));
        ::close(fd);
    }
    const struct timespec times[2] = {{entry.seconds, entry.nanoseconds % 1'000'000'000},
        {entry.seconds, std::llabs(entry.nanoseconds) % 1'000'000'000}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ambrel;
    static QTemporaryDir root;
    static int round = 0;
    const std::string folder = root.filePath(QString::number(++round)).toStdString();
    ::mkdir(folder.c_str(), 0700);

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::optional<QString> seen;
    std::size_t start = 0;
    for (int lines = 0; start < input.size() && lines < 64; ++lines) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        Entry entry;
        if (line.rfind("seen ", 0) == 0)
            seen = QString::fromUtf8(line.substr(5));
        else if (parseEntry(line, entry))
            make(folder, entry);
    }

    const auto reports = findCrashReports(folder);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        struct stat status { };
        const std::string& path = reports[i].path;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_size > maxCrashReportBytes
            || !isCrashReportName(path.substr(folder.size() + 1))
            || (i > 0 && reports[i - 1].modifiedAt < reports[i].modifiedAt))
            std::abort();
        (void)crashReportStamp(reports[i].modifiedAt);
    }

    auto store = std::make_unique<MemorySettingsStore>();
    if (seen)
        store->setValue(QString::fromLatin1(lastSeenCrashReportKey), *seen);
    QStringList attached;
    CrashReportOffer offer({std::make_shared<AppSettings>(QStringList {}, std::move(store)), folder,
        [] { return 1'700'000'000.0; },
        {[&attached](const QStringList& arguments, std::function<void(bool)> done) {
             attached = arguments;
             done(true);
         },
            [](const QUrl&) {}, [](const std::string&) {}},
        {"1.0", "abc", "Linux", "support@example.org"}});
    offer.check();
    if (offer.offering()) {
        if (reports.empty() || offer.offered()->path != reports.front().path)
            std::abort();
        offer.send();
        // xdg-email gets its arguments as the system's bytes: they name the offered file.
        const qsizetype attach = attached.indexOf(QStringLiteral("--attach"));
        if (attach >= 0
            && (attach + 1 >= attached.size()
                || QFile::encodeName(attached[attach + 1]).toStdString() != reports.front().path))
            std::abort();
    }

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
