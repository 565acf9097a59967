#include "core/writing/GrammarKeep.h"

#include <cmath>
#include <limits>
#include <optional>

namespace vantrop {

namespace {

const QString errorSeverity = QStringLiteral("error");

QString effectiveSeverity(const QString& severity)
{
    return severity.isEmpty() ? errorSeverity : severity;
}

// A number rounded half away from zero, when it is finite and fits an int.
std::optional<int> roundedInt(const JSONValue& value)
{
    const std::optional<double> number = value.numberValue();
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    const double rounded = std::round(*number);
    if (rounded < double(std::numeric_limits<int>::min()) || rounded > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(rounded);
}

} // namespace

const QSet<QString>& GrammarKeep::skipCodes()
{
    static const QSet<QString> codes{QStringLiteral("punctuation"), QStringLiteral("capitalization")};
    return codes;
}

bool GrammarKeep::isKeepable(const QString& severity, bool undone)
{
    const QString s = effectiveSeverity(severity);
    return !undone && (s == u"error" || s == u"unnatural");
}

QList<int> GrammarKeep::keepable(const QList<Change>& changes, const QSet<int>& alreadyKept)
{
    QList<int> indexes;
    for (const Change& change : changes) {
        if (change.undone || effectiveSeverity(change.severity) != errorSeverity || alreadyKept.contains(change.index))
            continue;
        bool onlySkipped = !change.codes.isEmpty();
        for (const QString& code : change.codes)
            onlySkipped = onlySkipped && skipCodes().contains(code);
        if (!onlySkipped)
            indexes.append(change.index);
    }
    return indexes;
}

JSONValue GrammarKeep::compactRecord(const JSONValue& record)
{
    const auto take = [&record](const char* name, JSONValue fallback) {
        const OptionalRef<JSONValue> member = record.member(QLatin1StringView(name));
        return member ? *member : fallback;
    };
    return JSONValue::object({
        {QStringLiteral("draft"), take("draft", nullptr)},
        {QStringLiteral("output"), take("output", nullptr)},
        {QStringLiteral("meaning"), take("meaning", nullptr)},
        {QStringLiteral("items"), take("items", JSONArray{})},
    });
}

QList<int> GrammarKeep::readIntList(const JSONValue& value)
{
    QList<int> numbers;
    const OptionalRef<JSONArray> elements = value.arrayValue();
    if (!elements)
        return numbers;
    for (const JSONValue& element : *elements) {
        const std::optional<double> number = element.numberValue();
        if (!number || !std::isfinite(*number) || std::abs(*number) >= 1e9)
            continue;
        numbers.append(int(std::trunc(*number)));
    }
    return numbers;
}

QMap<int, int> KeepResult::keptCounts(const JSONValue& points, const QList<int>& requested)
{
    QMap<int, int> kept;
    const OptionalRef<JSONArray> elements = points.arrayValue();
    if (!elements)
        return kept;
    for (const JSONValue& element : *elements) {
        if (!element.isObject())
            continue;
        const OptionalRef<JSONValue> ordinalMember = element.member(QStringLiteral("ordinal"));
        const std::optional<int> ordinal = ordinalMember ? roundedInt(*ordinalMember) : std::nullopt;
        if (!ordinal || !requested.contains(*ordinal))
            continue;
        const OptionalRef<JSONValue> occurrencesMember = element.member(QStringLiteral("occurrences"));
        const int count = occurrencesMember ? roundedInt(*occurrencesMember).value_or(0) : 0;
        kept[*ordinal] = std::max({kept.value(*ordinal, 0), count, 0});
    }
    return kept;
}

} // namespace vantrop
