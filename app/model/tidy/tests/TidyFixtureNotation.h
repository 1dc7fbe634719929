#pragma once
// Tidy reports written in a short notation, for the tables of the tidy screens' rules:
//   clean-up cards   "screenshots:3 apps:1" (a kind and its number of items, 120 bytes each,
//                    named "<kind>-<n>")
//   duplicate groups "3 2" (the number of copies of each group; copy n of group g is named
//                    "g<g>-<n>" and has (g + 1) * 1000 + n bytes; the first copy is suggested)

#include "app/model/TidyState.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace ambrel::test {

inline FileRecord sized(const std::string& path, std::int64_t size)
{
    FileRecord record;
    record.path = "/home/ann/" + path;
    record.name = path;
    record.size = size;
    record.modifiedAt = 1'700'000'000.0;
    return record;
}

inline CleanupReport cardsOf(const QString& text)
{
    CleanupReport report;
    for (const QString& card : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = card.split(':');
        CleanupCard made {*CleanupCard::kindFromRawValue(parts[0].toStdString()), {}};
        for (int n = 0; n < parts[1].toInt(); ++n)
            made.items.push_back({sized(parts[0].toStdString() + "-" + std::to_string(n), 120),
                CleanupItem::Reason::taken(1'690'000'000.0)});
        report.cards.push_back(made);
    }
    return report;
}

inline std::vector<DuplicateGroup> groupsOf(
    const QString& text, DuplicateGroup::Kind kind, const std::string& prefix = "g")
{
    std::vector<DuplicateGroup> groups;
    int g = 0;
    for (const QString& count : text.split(' ', Qt::SkipEmptyParts)) {
        DuplicateGroup group;
        group.kind = kind;
        group.id = prefix + std::to_string(g);
        for (int n = 0; n < count.toInt(); ++n)
            group.files.push_back(
                sized(prefix + std::to_string(g) + "-" + std::to_string(n), (g + 1) * 1000 + n));
        group.suggestedKeep = group.files.front().path;
        groups.push_back(group);
        ++g;
    }
    return groups;
}

// The file names of records, space-separated.
inline QString namesOf(const std::vector<FileRecord>& files)
{
    QStringList names;
    for (const FileRecord& file : files)
        names << QString::fromStdString(file.name);
    return names.join(' ');
}

} // namespace ambrel::test
