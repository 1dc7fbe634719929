#include "app/model/library/FileOpening.h"

#include <QFile>
#include <QMimeDatabase>

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {

namespace {

// Types whose desktop handlers run the file whether or not it may be executed: launchers,
// AppImage integrators and Windows program loaders.
constexpr std::array alwaysPrograms {
    "application/x-desktop",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/vnd.microsoft.portable-executable",
};

// Types that run when executed: binaries (position-independent ones are told by their content
// as shared libraries) and every script type, which shared-mime-info files under executables.
constexpr std::array executablePrograms {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
};

template<std::size_t N>
bool inheritsAny(const QMimeType& type, const std::array<const char*, N>& names)
{
    for (const char* name : names) {
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

} // namespace

bool launchesProgram(const QMimeType& type, bool executable)
{
    if (!type.isValid())
        return false;
    return inheritsAny(type, alwaysPrograms)
        || (executable && inheritsAny(type, executablePrograms));
}

OpenAction openActionFor(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return OpenAction::open;
    QFile file;
    struct stat status { };
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!regular) {
        ::close(descriptor);
        return OpenAction::open;
    }
    const bool executable = (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    const QMimeDatabase database;
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (launchesProgram(database.mimeTypeForFile(name, QMimeDatabase::MatchExtension), executable)
        || launchesProgram(database.mimeTypeForData(&file), executable))
        return OpenAction::reveal;
    return OpenAction::open;
}

} // namespace ambrel
