#include "core/writing/WritingRecord.h"

#include "core/foundation/JSONValue.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/UUIDv7.h"
#include "core/writing/Graphemes.h"
#include "core/writing/SentenceGroups.h"
#include "core/writing/WriteService.h"

#include <QHash>

namespace vantrop {

namespace {

constexpr qsizetype maxSentence = 500;

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'\n' || c == u'\u3002' || c == u'\uFF01' || c == u'\uFF1F';
}

QString trimmedSentence(QStringView text)
{
    return firstGraphemes(trimmed(text), maxSentence);
}

JSONValue pointJSON(const WritePoint& point)
{
    return JSONValue::object({{QStringLiteral("code"), point.code},
                              {QStringLiteral("key"), point.key},
                              {QStringLiteral("from"), point.from},
                              {QStringLiteral("to"), point.to}});
}

} // namespace

QString uuidV7String(const QDateTime& date)
{
    return makeUUIDv7(date).toString(QUuid::WithoutBraces).toLower();
}

std::optional<QString> sentenceAround(const QString& snippet, const QString& text)
{
    if (snippet.isEmpty())
        return std::nullopt;
    const qsizetype at = text.indexOf(snippet);
    if (at < 0)
        return std::nullopt;
    qsizetype start = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (isSentenceEnd(text[i])) {
            start = i + 1;
            break;
        }
    }
    qsizetype end = text.size();
    for (qsizetype i = at + snippet.size(); i < text.size(); ++i) {
        if (isSentenceEnd(text[i])) {
            end = i + 1;
            break;
        }
    }
    return trimmedSentence(QStringView(text).sliced(start, end - start));
}

QString makeRecordJSON(const WriteResult& result, const QSet<int>& undone, const QString& draft, const QString& output,
                       WriteMode mode, WriteScene scene, const std::optional<QString>& app,
                       const std::optional<QString>& host, const QString& id)
{
    QString normalised = draft;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString draftText = WriteService::clipText(trimmed(normalised));

    QHash<int, const WriteGroup*> groups;
    for (const WriteGroup& group : result.groups)
        if (!groups.contains(group.group))
            groups.insert(group.group, &group);

    JSONArray items;
    items.reserve(result.changes.size());
    for (qsizetype i = 0; i < result.changes.size(); ++i) {
        const WriteChange& change = result.changes[i];
        std::optional<QString> sentence;
        std::optional<QString> corrected;
        if (change.group && groups.contains(*change.group)) {
            const WriteGroup& group = *groups.value(*change.group);
            sentence = trimmedSentence(group.sentence);
            corrected = trimmedSentence(SentenceGroups::keptSentence(group, result, undone));
        } else {
            sentence = sentenceAround(change.from, draftText);
            corrected = sentenceAround(change.to, output);
        }
        JSONArray points;
        for (const WritePoint& point : change.points)
            points.push_back(pointJSON(point));
        items.push_back(JSONValue::object({
            {QStringLiteral("ordinal"), static_cast<int>(i + 1)},
            {QStringLiteral("from"), change.from},
            {QStringLiteral("to"), change.to},
            {QStringLiteral("kind"), change.kind},
            {QStringLiteral("note"), change.note},
            {QStringLiteral("severity"), change.severity},
            {QStringLiteral("points"), JSONValue(std::move(points))},
            {QStringLiteral("undone"), undone.contains(static_cast<int>(i))},
            {QStringLiteral("sentence"), JSONValue::stringOrNull(sentence)},
            {QStringLiteral("correctedSentence"), JSONValue::stringOrNull(corrected)},
        }));
    }
    const JSONValue record = JSONValue::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("draft"), draftText},
        {QStringLiteral("output"), output},
        {QStringLiteral("meaning"), result.meaning},
        {QStringLiteral("mode"), rawValue(mode)},
        {QStringLiteral("scene"), rawValue(scene)},
        {QStringLiteral("inputLang"), result.language},
        {QStringLiteral("app"), JSONValue::stringOrNull(app)},
        {QStringLiteral("host"), JSONValue::stringOrNull(host)},
        {QStringLiteral("items"), JSONValue(std::move(items))},
    });
    return record.text();
}

} // namespace vantrop
