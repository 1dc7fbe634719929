/*
 * Fills the welcome sheet's texts for this machine. make sets the fixed wording and three facts:
 * the folders the index reads, named by folderNames from each root's last path component; where
 * the index lives, which is the database path abbreviated against the home folder; and that
 * removed files go to the Trash. Everything is translated when make runs.
 */
#include "app/model/shell/OnboardingContent.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"

#include <QStringList>

namespace ambrel {

namespace {

// Trailing slashes are removed but one character is always kept, so "/" stays "/", "/data/Photos/"
// gives "Photos", and a path with no slash is its own name. An empty path gives an empty name.
QString lastComponent(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.size() == 1)
        return QString::fromStdString(path);
    return QString::fromStdString(path.substr(slash + 1));
}

} // namespace

// An empty list of roots gives an empty string.
QString OnboardingContent::folderNames(const std::vector<std::string>& roots)
{
    QStringList names;
    for (const std::string& root : roots)
        names << lastComponent(root);
    // Folder names are shown as they are on disk, not translated.
    return names.join(QStringLiteral(", "));
}

OnboardingContent OnboardingContent::make(
    const std::vector<std::string>& roots, const std::string& databasePath, const std::string& home)
{
    OnboardingContent content;
    content.symbol = QStringLiteral("sparkle.magnifyingglass");
    content.title = localized("Welcome to Ambrel");
    content.intro = localized("Ambrel builds a private index of your files so it can show them as "
                              "thumbnails and find them by what you remember.");
    // Each fact lists its symbol, title and detail, in the order of OnboardingFact's fields; the
    // "%@" in the second detail is replaced with the abbreviated database folder.
    content.facts = {
        {QStringLiteral("folder"), localized("It looks in these folders"), folderNames(roots)},
        {QStringLiteral("lock"), localized("Nothing leaves this computer"),
            localizedWithText("No account, no cloud, no uploads. The index lives in %@ on this "
                              "computer.",
                abbreviatedFolderPath(databasePath, home))},
        {QStringLiteral("trash"), localized("Nothing is deleted outright"),
            localized("Files you remove go to the Trash, so you can always put them back.")},
    };
    content.startTitle = localized("Start Indexing");
    return content;
}

} // namespace ambrel
