/*
 * Turns a list of saved searches into compact JSON and back, and makes new ones with a random
 * upper-case UUID id. Decoding rejects the whole list on any malformed entry and brings every id
 * to the same upper-case form, so read-back searches compare and hash like fresh ones.
 */
#include "app/model/SavedSearch.h"

#include "core/Hasher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace ambrel {

namespace {

// The canonical upper-case text of a UUID given in its 36-character form, in either case.
std::optional<std::string> canonicalId(const QString& text)
{
    // Only the bare hyphenated form has 36 characters; a braced form has 38 and is refused here.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    // A text that is no UUID reads as the null UUID; only the all-zero text may spell it.
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

} // namespace

SavedSearch SavedSearch::make(const std::string& text)
{
    // Name and text both start as the given text.
    return {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(), text, text};
}

QByteArray encodeSavedSearches(const std::vector<SavedSearch>& searches)
{
    QJsonArray array;
    for (const SavedSearch& search : searches) {
        array.append(QJsonObject {
            {QStringLiteral("id"), QString::fromStdString(search.id)},
            {QStringLiteral("name"), QString::fromStdString(search.name)},
            {QStringLiteral("text"), QString::fromStdString(search.text)},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<std::vector<SavedSearch>> decodeSavedSearches(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error, or a top-level value that is no array, gives no list rather than an empty
    // one.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<SavedSearch> searches;
    for (const QJsonValue& entry : document.array()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue text = object.value(QStringLiteral("text"));
        if (!id.isString() || !name.isString() || !text.isString())
            return std::nullopt;
        // A lower-case id is accepted and kept in upper case.
        auto canonical = canonicalId(id.toString());
        if (!canonical)
            return std::nullopt;
        searches.push_back(
            {std::move(*canonical), name.toString().toStdString(), text.toString().toStdString()});
    }
    return searches;
}

} // namespace ambrel

// Hashes the same three fields that operator== compares, so equal searches hash equally.
std::size_t std::hash<ambrel::SavedSearch>::operator()(
    const ambrel::SavedSearch& search) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(search.id);
    hasher.add(search.name);
    hasher.add(search.text);
    return hasher.result();
}
