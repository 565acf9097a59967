/*
 * Keeps a short list in memory and rewrites its file whole after each change. The constructor
 * fills the list through decode; add and clear change it first and then call persist, which writes
 * what encode returns. encode and decode must agree on the three member names, or lists written
 * earlier are refused at the next start.
 */
#include "core/library/RecentSaves.h"

#include "core/foundation/Async.h"
#include "core/foundation/Log.h"
#include "core/foundation/Timestamp.h"

namespace vantrop {

RecentSaves::RecentSaves(QString file, WallClock now)
    : m_file(std::move(file), QStringLiteral("recent")), m_now(std::move(now))
{
    if (const std::optional<JSONValue> value = m_file.load()) {
        if (std::optional<QList<RecentSave>> list = decode(*value))
            m_list = std::move(*list);
        else
            m_file.refuse(QStringLiteral("not a list of saves"));
    }
}

void RecentSaves::add(const QString& text, const QString& type)
{
    Q_ASSERT(isMainThread());
    QList<RecentSave> list{RecentSave{text, type, utcDateTime(m_now())}};
    // Leaves room for the new record: with limit 5 and five stored, the first four stay and the
    // oldest goes; with two stored, min keeps first() from being asked for more than there is. An
    // equal text is not looked for, so saving it twice gives two records.
    list.append(m_list.first(std::min<qsizetype>(m_list.size(), limit - 1)));
    m_list = std::move(list);
    persist();
}

void RecentSaves::clear()
{
    Q_ASSERT(isMainThread());
    m_list.clear();
    persist(true);
}

void RecentSaves::persist(bool cleared)
{
    try {
        if (cleared)
            m_file.writeCleared(encode(m_list));
        else
            m_file.write(encode(m_list));
    } catch (const std::exception& error) {
        // The list stays ahead of the file until a later write succeeds; that one carries the
        // whole list, so nothing has to be replayed.
        Log::error(QStringLiteral("recent.persist"), error);
    }
}

JSONValue RecentSaves::encode(const QList<RecentSave>& list)
{
    JSONArray elements;
    elements.reserve(size_t(list.size()));
    for (const RecentSave& save : list) {
        elements.push_back(JSONValue::object({{QStringLiteral("text"), save.text},
                                              {QStringLiteral("type"), save.type},
                                              {QStringLiteral("savedAt"), formatTimestamp(save.savedAt)}}));
    }
    return JSONValue(std::move(elements));
}

std::optional<QList<RecentSave>> RecentSaves::decode(const JSONValue& value)
{
    const OptionalRef<JSONArray> elements = value.arrayValue();
    if (!elements)
        return std::nullopt;
    QList<RecentSave> list;
    list.reserve(qsizetype(elements->size()));
    for (const JSONValue& element : *elements) {
        const OptionalRef<JSONValue> text = element.member("text");
        const OptionalRef<JSONValue> type = element.member("type");
        const OptionalRef<JSONValue> savedAt = element.member("savedAt");
        if (!text || !text->isString() || !type || !type->isString() || !savedAt || !savedAt->isString())
            return std::nullopt;
        const std::optional<QDateTime> date = parseTimestamp(*savedAt->stringValue());
        if (!date)
            return std::nullopt; // "Not an ISO 8601 timestamp"
        list.append(RecentSave{*text->stringValue(), *type->stringValue(), *date});
    }
    return list;
}

} // namespace vantrop
