/*
 * Builds the JSON bodies that the library posts and reads entry ids and categories back out of the
 * replies, without keeping any state. The id that entryBody() writes is the one savedEntryId()
 * falls back on when there is no usable reply, whereas saveResult() accepts only ids the server
 * returned. citedSections() yields its object as text, the form in which analysisRecord() takes
 * sections.
 */
#include "core/library/LibraryWire.h"

#include "core/foundation/TextHelpers.h"
#include "core/language/TermTypes.h"
#include "core/library/Categories.h"

namespace vantrop::libraryWire {

QString normalizeText(QStringView text)
{
    return splitWords(text).join(u' ');
}

JSONObject entryBody(const QUuid& id, const QString& type, const QString& text,
                     const std::optional<QString>& translation)
{
    JSONObject body{{QStringLiteral("id"), JSONValue::fromUUID(id)},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("text"), text}};
    // A blank translation leaves the member out altogether instead of sending an empty text.
    if (translation && isNotBlank(*translation))
        body.setValue(JSONValue(cutUTF16(*translation, TermTypes::maxSavedTranslationLength)),
                      QStringLiteral("translation"));
    return body;
}

QUuid savedEntryId(const std::optional<JSONValue>& reply, const JSONObject& body)
{
    if (reply) {
        if (const OptionalRef<JSONValue> id = reply->member("id")) {
            if (const std::optional<QUuid> uuid = id->uuidValue())
                return *uuid;
        }
    }
    const OptionalRef<JSONValue> posted = body.value(QStringLiteral("id"));
    // A null UUID comes back only when neither the reply nor the body holds a usable id.
    return (posted ? posted->uuidValue() : std::nullopt).value_or(QUuid());
}

// An empty list of posts gives an empty list of entries. One queued post among three makes the
// whole save queued, without entries, even if the other two were answered.
SaveResult saveResult(const QList<std::pair<LibraryService::Posted, QString>>& posts)
{
    if (posts.isEmpty())
        return SaveResult{false, QList<SavedEntry>()};
    for (const auto& [posted, text] : posts) {
        if (posted.queued)
            return SaveResult{true, std::nullopt};
    }
    QList<SavedEntry> saved;
    for (const auto& [posted, text] : posts) {
        const OptionalRef<JSONObject> reply = posted.data ? posted.data->objectValue() : OptionalRef<JSONObject>();
        if (!reply || reply->isEmpty())
            return SaveResult{false, std::nullopt};
        const OptionalRef<JSONValue> id = reply->value(QStringLiteral("id"));
        const std::optional<QUuid> uuid = id ? id->uuidValue() : std::nullopt;
        const std::optional<QList<CategoryRef>> categories = Categories::refs(*posted.data);
        // One incomplete reply drops the entries of the whole save, so a caller gets either all of
        // them or none, never a partial list.
        if (!uuid || !categories)
            return SaveResult{false, std::nullopt};
        saved.append(SavedEntry{*uuid, text, *categories});
    }
    return SaveResult{false, std::move(saved)};
}

QString citedSections(const std::optional<JSONValue>& sections, const QString& citation)
{
    JSONObject object;
    if (sections) {
        if (const OptionalRef<JSONObject> given = sections->objectValue())
            object = *given;
    }
    // Set after the copy, so this citation replaces one already present in the given sections.
    object.setValue(JSONValue(citation), QStringLiteral("citation"));
    return JSONValue(std::move(object)).text();
}

JSONValue analysisRecord(const QUuid& entryId, const QString& sections, const QString& at)
{
    return JSONValue::object({{QStringLiteral("entryId"), JSONValue::fromUUID(entryId)},
                              {QStringLiteral("sections"), sections},
                              {QStringLiteral("schemaVersion"), QStringLiteral("1.0")},
                              {QStringLiteral("analyzedAt"), at},
                              {QStringLiteral("updatedAt"), at}});
}

} // namespace vantrop::libraryWire
