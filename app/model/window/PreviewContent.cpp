/*
 * Decides how the preview window shows a file, steps through the list's URLs, reads the start of a
 * text file, and finds or builds the record for a preview URL.
 */
#include "app/model/window/PreviewContent.h"

#include "index/platform/QuietFile.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>

namespace ambrel {

namespace {

bool isTextExtension(std::string_view extension)
{
    static constexpr std::array<std::string_view, 12> extensions {
        "txt", "md", "markdown", "csv", "tsv", "log", "json", "xml", "yaml", "yml", "ini", "conf"};
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

} // namespace

PreviewKind previewKind(const FileRecord& file)
{
    const std::string type = file.contentType.value_or(std::string());
    // Images, videos and PDFs, known by extension or by content type, are pictures. This is
    // checked before the text rules.
    if (file.category == FileCategory::images || file.category == FileCategory::videos
        || file.fileExtension == "pdf" || type == "application/pdf")
        return PreviewKind::picture;
    // A "text/" content type or a listed extension makes a text preview. The extension must match
    // exactly, as stored.
    if (type.starts_with("text/") || isTextExtension(file.fileExtension))
        return PreviewKind::text;
    return PreviewKind::icon;
}

std::optional<std::string> previewStep(
    const std::vector<std::string>& urls, const std::string& current, int delta)
{
    const auto found = std::find(urls.begin(), urls.end(), current);
    if (found == urls.end())
        return std::nullopt;
    const auto index = static_cast<long long>(found - urls.begin());
    const long long last = static_cast<long long>(urls.size()) - 1;
    // The step is held at the ends. For example, index 0 with delta -1 stays at 0 and gives none,
    // as does any step from a lone URL.
    const long long next = std::clamp(index + delta, 0LL, last);
    if (next == index)
        return std::nullopt;
    return urls[static_cast<std::size_t>(next)];
}

std::optional<QString> readPreviewText(const std::string& path, std::size_t limit)
{
    const QuietFile file(path);
    // A file that cannot be opened, or whose size is negative, gives no text at all.
    if (!file.isOpen() || file.size() < 0)
        return std::nullopt;
    // A failed prefix read gives empty text rather than none.
    const std::string prefix = file.readPrefix(limit).value_or(std::string());
    return QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size()));
}

FileRecord previewRecord(
    const std::string& url, const std::vector<const std::vector<FileRecord>*>& lists)
{
    // The lists are searched in order, and the first record whose URL matches wins.
    for (const auto* list : lists) {
        for (const FileRecord& record : *list) {
            if (record.url() == url)
                return record;
        }
    }
    FileRecord made;
    // Without a record, the path is taken from the file URL and encoded with Qt's local file name
    // encoding. Other fields keep their defaults.
    made.path = QFile::encodeName(QUrl::fromEncoded(QByteArray::fromStdString(url)).toLocalFile())
                    .toStdString();
    const auto slash = made.path.rfind('/');
    made.name = slash == std::string::npos ? made.path : made.path.substr(slash + 1);
    const auto dot = made.name.rfind('.');
    // A dot at the start, as in ".profile", gives no extension. Otherwise the extension is
    // lowered: "Notes.TXT" gives "txt".
    if (dot != std::string::npos && dot > 0) {
        made.fileExtension
            = QString::fromStdString(made.name.substr(dot + 1)).toLower().toStdString();
    }
    return made;
}

} // namespace ambrel
