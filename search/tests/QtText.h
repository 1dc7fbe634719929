#pragma once
// Conversions between Qt Test's string lists and the library's UTF-8 texts.

#include <QStringList>

#include <string>
#include <vector>

inline std::vector<std::string> toStdStrings(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

inline QStringList toQStrings(const std::vector<std::string>& list)
{
    QStringList out;
    for (const std::string& s : list)
        out << QString::fromStdString(s);
    return out;
}
