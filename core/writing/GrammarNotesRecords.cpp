#include "core/writing/GrammarNotesRecords.h"

#include "core/foundation/L.h"
#include "core/foundation/Timestamp.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <cmath>

namespace vantrop {

namespace {

OptionalRef<JSONValue> member(const JSONValue& data, const char* key)
{
    return data.member(QLatin1StringView(key));
}

QString textField(const JSONValue& data, const char* key, const QString& fallback = {})
{
    const OptionalRef<JSONValue> value = member(data, key);
    const OptionalRef<QString> text = value ? value->stringValue() : OptionalRef<QString>();
    return text ? *text : fallback;
}

std::optional<QString> optionalText(const JSONValue& data, const char* key)
{
    const OptionalRef<JSONValue> value = member(data, key);
    if (!value)
        return std::nullopt;
    return value->stringValue();
}

bool boolField(const JSONValue& data, const char* key)
{
    const OptionalRef<JSONValue> value = member(data, key);
    return value ? value->boolValue().value_or(false) : false;
}

std::optional<QDateTime> optionalDate(const JSONValue& data, const char* key)
{
    const std::optional<QString> text = optionalText(data, key);
    return text ? parseTimestamp(*text) : std::nullopt;
}

QDateTime dateField(const JSONValue& data, const char* key)
{
    return optionalDate(data, key).value_or(GrammarNotesRecords::distantPast());
}

QUuid uuidField(const JSONValue& data, const char* key)
{
    const OptionalRef<JSONValue> value = member(data, key);
    const std::optional<QUuid> uuid = value ? value->uuidValue() : std::nullopt;
    if (!uuid)
        throw CoreError::invalidFormat(QStringLiteral("Not a GUID: ") + QLatin1StringView(key));
    return *uuid;
}

} // namespace

QDateTime GrammarNotesRecords::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

qint64 GrammarNotesRecords::integerField(const JSONValue& data, const char* key)
{
    const OptionalRef<JSONValue> value = member(data, key);
    const std::optional<double> number = value ? value->numberValue() : std::nullopt;
    if (!number || !std::isfinite(*number) || std::abs(*number) >= 9e15)
        return 0;
    return qint64(std::trunc(*number));
}

QList<JSONValue> GrammarNotesRecords::objectElements(const JSONValue& data, const char* key)
{
    QList<JSONValue> objects;
    const OptionalRef<JSONValue> value = member(data, key);
    const OptionalRef<JSONArray> elements = value ? value->arrayValue() : OptionalRef<JSONArray>();
    if (!elements)
        return objects;
    for (const JSONValue& element : *elements) {
        if (element.isObject())
            objects.append(element);
    }
    return objects;
}

GrammarPointSummary GrammarNotesRecords::readPointSummary(const JSONValue& data)
{
    GrammarPointSummary point;
    point.id = uuidField(data, "id");
    point.title = textField(data, "title");
    point.rule = optionalText(data, "rule");
    point.category = textField(data, "category");
    point.key = textField(data, "key");
    point.wrongForm = optionalText(data, "wrongForm");
    point.rightForm = optionalText(data, "rightForm");
    point.status = textField(data, "status", QStringLiteral("active"));
    point.occurrences = integerField(data, "occurrences");
    point.lastSeenAt = optionalDate(data, "lastSeenAt");
    point.createdAt = dateField(data, "createdAt");
    return point;
}

GrammarOccurrence GrammarNotesRecords::readOccurrence(const JSONValue& data)
{
    GrammarOccurrence occurrence;
    occurrence.recordId = uuidField(data, "recordId");
    occurrence.correctionId = uuidField(data, "correctionId");
    occurrence.ordinal = integerField(data, "ordinal");
    occurrence.from = textField(data, "from");
    occurrence.to = textField(data, "to");
    occurrence.sentence = optionalText(data, "sentence");
    occurrence.correctedSentence = optionalText(data, "correctedSentence");
    occurrence.asked = boolField(data, "asked");
    occurrence.app = optionalText(data, "app");
    occurrence.host = optionalText(data, "host");
    occurrence.at = dateField(data, "at");
    return occurrence;
}

GrammarPointDetail GrammarNotesRecords::readPointDetail(const JSONValue& data)
{
    GrammarPointDetail detail;
    for (const JSONValue& element : objectElements(data, "history"))
        detail.history.append(readOccurrence(element));
    if (const OptionalRef<JSONValue> sections = member(data, "sections"); sections && sections->isObject())
        detail.sections = *sections;
    detail.point = readPointSummary(data);
    return detail;
}

WritingRecordSummary GrammarNotesRecords::readRecordSummary(const JSONValue& data)
{
    WritingRecordSummary record;
    record.id = uuidField(data, "id");
    record.draft = textField(data, "draft");
    record.output = textField(data, "output");
    record.scene = textField(data, "scene");
    record.client = textField(data, "client");
    record.app = optionalText(data, "app");
    record.host = optionalText(data, "host");
    record.words = integerField(data, "words");
    record.corrections = integerField(data, "corrections");
    record.asked = integerField(data, "asked");
    record.createdAt = dateField(data, "createdAt");
    return record;
}

WritingStats GrammarNotesRecords::readStats(const JSONValue& data, qint64 daysAsked)
{
    WritingStats stats;
    const OptionalRef<JSONValue> days = member(data, "days");
    stats.days = days && days->isNumber() ? integerField(data, "days") : daysAsked;
    stats.checks = integerField(data, "checks");
    stats.words = integerField(data, "words");
    stats.errors = integerField(data, "errors");
    const OptionalRef<JSONValue> rate = member(data, "errorsPer100Words");
    stats.errorsPer100Words = rate ? rate->numberValue().value_or(0) : 0;
    for (const JSONValue& element : objectElements(data, "categories"))
        stats.categories.append({textField(element, "code"), integerField(element, "errors")});
    return stats;
}

QString GrammarCategoryNames::name(const std::optional<QString>& code)
{
    const QString other = QStringLiteral("grammar.cat.other");
    const QString key = code ? QStringLiteral("grammar.cat.") + *code : other;
    return L::text(key, {}, L::Fallback{L::text(other)});
}

} // namespace vantrop
