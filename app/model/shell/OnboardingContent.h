#pragma once

// OnboardingContent: what the welcome sheet says before the first scan. It names the folders
// the index will read (the last component of each root, in order), says where the index lives
// on this computer and that removed files go to the Trash, and holds the button that starts
// indexing. Everything it states is true of this machine: the folder names are the configured
// roots', the index folder is the database's own. QML reads it as a value: `words.title`,
// and for each fact of `words.facts`, `modelData.symbol`, `modelData.title`, `modelData.detail`.

#include <QList>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace ambrel {

struct OnboardingFact {
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)

public:
    QString symbol;
    QString title;
    QString detail;

    bool operator==(const OnboardingFact&) const = default;
};

struct OnboardingContent {
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString intro MEMBER intro CONSTANT)
    Q_PROPERTY(QList<ambrel::OnboardingFact> facts MEMBER facts CONSTANT)
    Q_PROPERTY(QString startTitle MEMBER startTitle CONSTANT)

public:
    QString symbol;
    QString title;
    QString intro;
    QList<OnboardingFact> facts;
    QString startTitle;

    // For the roots of the index configuration, the database path and the home folder.
    static OnboardingContent make(const std::vector<std::string>& roots,
        const std::string& databasePath, const std::string& home);

    // The last path component of each root, in order, joined by ", " ("/" for the root
    // folder). Two roots with one name ("/Applications", "~/Applications") are both named.
    static QString folderNames(const std::vector<std::string>& roots);
};

} // namespace ambrel
