/*
 * Parses an RSS update feed into releases and picks the one, if any, that is newer than the
 * running version. parse walks the XML token by token, reads only the direct children of each
 * item, and keeps an item only when it has a dotted version and an http(s) link. compareVersions
 * and isVersionText define the version order that newestRelease and availableUpdate apply after
 * filtering by channel. The feed address and the allowed channels are read from AppSettings.
 */
#include "app/model/shell/UpdateFeed.h"

#include "app/model/AppSettings.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace ambrel {

namespace {

// A piece that is not a number becomes 0, because toULongLong returns 0 on failure; "1.x"
// therefore compares as "1.0".
std::vector<qulonglong> versionParts(const QString& text)
{
    std::vector<qulonglong> parts;
    for (const QString& part : text.split(QLatin1Char('.')))
        parts.push_back(part.toULongLong());
    return parts;
}

bool isPageLink(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

bool isVersionText(const QString& text)
{
    // Nine digits at most per component keeps every part well inside qulonglong; "1." and ".1"
    // fail, while leading zeros such as "01.2" pass.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,5}$"));
    return pattern.match(text).hasMatch();
}

int compareVersions(const QString& a, const QString& b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    // Example: for "1.2" against "1.10" the parts are {1,2} and {1,10}; at i=1, 2 < 10 gives -1.
    // For "1.2" against "1.2.0" the left side is padded with 0 and the result is 0.
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qulonglong l = i < left.size() ? left[i] : 0;
        const qulonglong r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

UpdateFeed UpdateFeed::parse(const QByteArray& document)
{
    UpdateFeed feed;
    QXmlStreamReader xml(document);
    bool sawRss = false;
    std::optional<UpdateRelease> item;
    int itemDepth = 0; // elements open inside the current item
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Any DOCTYPE ends the parse with an error, so a document carrying a DTD yields no
        // releases at all.
        if (token == QXmlStreamReader::DTD) {
            // Entities a document declares are never expanded into its values.
            xml.raiseError(QStringLiteral("the feed declares a document type"));
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            // The first start element must be rss; anything else makes the whole document an
            // error.
            if (!sawRss) {
                if (xml.name() != QLatin1String("rss")) {
                    xml.raiseError(QStringLiteral("the document is not an RSS feed"));
                    break;
                }
                sawRss = true;
                continue;
            }
            // An <item> met inside an open item does not start a new one; it is counted as an
            // ordinary nested element.
            if (!item && xml.name() == QLatin1String("item")) {
                item = UpdateRelease {};
                itemDepth = 0;
                continue;
            }
            if (!item)
                continue;
            ++itemDepth;
            // Only direct children of the item are read; deeper elements are counted so their end
            // tags can be matched, then ignored.
            if (itemDepth != 1)
                continue;
            const auto name = xml.name();
            if (name == QLatin1String("version"))
                item->version = xml.readElementText().trimmed();
            else if (name == QLatin1String("channel"))
                item->channel = xml.readElementText().trimmed();
            else if (name == QLatin1String("title"))
                item->title = xml.readElementText().simplified();
            else if (name == QLatin1String("link"))
                item->link = QUrl(xml.readElementText().trimmed(), QUrl::StrictMode);
            else
                continue;
            // Without undoing the increment, the item's own closing tag would be taken for a
            // child's end, and the item would never be finished.
            --itemDepth; // readElementText consumed the end element
        } else if (token == QXmlStreamReader::EndElement && item) {
            // A child's end tag while depth is above zero; the item's own end tag arrives only
            // when depth is back at 0.
            if (itemDepth > 0) {
                --itemDepth;
                continue;
            }
            if (isVersionText(item->version) && isPageLink(item->link))
                feed.releases.push_back(std::move(*item));
            item.reset();
        }
    }
    // The "empty" message covers a run in which no element was read and the reader reported no
    // error.
    if (xml.hasError() || !sawRss) {
        feed.releases.clear();
        feed.error = xml.hasError()
            ? QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
            : QStringLiteral("the document is empty");
    }
    return feed;
}

std::optional<QString> updateFeedURL(const AppSettings& settings, const QString& builtIn)
{
    // A stored value wins only when present and non-empty; an empty string falls through to the
    // built-in address.
    if (const auto value = settings.string(QString::fromLatin1(updateFeedURLKey));
        value && !value->empty())
        return QString::fromStdString(*value);
    if (!builtIn.isEmpty())
        return builtIn;
    return std::nullopt;
}

std::set<QString> allowedUpdateChannels(const AppSettings& settings)
{
    // Stable releases are not listed here; newestRelease lets an empty channel through on its own.
    if (settings.boolean(QString::fromLatin1(includeBetaUpdatesKey)))
        return {QStringLiteral("beta")};
    return {};
}

bool isReadableFeedURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    // Any scheme other than https is accepted only as a local file with a non-empty path, so plain
    // http feeds are refused.
    return url.isLocalFile() && !url.toLocalFile().isEmpty();
}

std::optional<UpdateRelease> newestRelease(
    const std::vector<UpdateRelease>& releases, const std::set<QString>& allowedChannels)
{
    std::optional<UpdateRelease> newest;
    for (const UpdateRelease& release : releases) {
        // An empty channel means stable and passes whatever the allowed set holds.
        if (!release.channel.isEmpty() && !allowedChannels.contains(release.channel))
            continue;
        // The comparison is strictly greater, so a later item with an equal version never replaces
        // the earlier one.
        if (!newest || compareVersions(release.version, newest->version) > 0)
            newest = release;
    }
    return newest;
}

std::optional<UpdateRelease> availableUpdate(const std::vector<UpdateRelease>& releases,
    const std::set<QString>& allowedChannels, const QString& currentVersion)
{
    auto newest = newestRelease(releases, allowedChannels);
    // Example: the newest allowed release is "1.5" and the current version is "1.5.0"; they
    // compare equal, so no update is reported.
    if (newest && compareVersions(newest->version, currentVersion) > 0)
        return newest;
    return std::nullopt;
}

} // namespace ambrel
