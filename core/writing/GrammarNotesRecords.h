// The records of the grammar-notes pages and their lenient readers: only a bad identifier fails a read.
#pragma once

#include "core/foundation/Errors.h"
#include "core/foundation/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vantrop {

// One page of a list.
template <class T> struct Paged {
    QList<T> items;
    qint64 totalCount = 0;

    bool operator==(const Paged&) const = default;
};

// One grammar point of the user's notes.
struct GrammarPointSummary {
    QUuid id;
    QString title;
    std::optional<QString> rule;
    QString category;
    QString key;
    std::optional<QString> wrongForm;
    std::optional<QString> rightForm;
    QString status = QStringLiteral("active");
    qint64 occurrences = 0;
    std::optional<QDateTime> lastSeenAt;
    QDateTime createdAt;

    bool operator==(const GrammarPointSummary&) const = default;
};

// One time a grammar point was met in the user's writing.
struct GrammarOccurrence {
    QUuid recordId;
    QUuid correctionId;
    qint64 ordinal = 0;
    QString from;
    QString to;
    std::optional<QString> sentence;
    std::optional<QString> correctedSentence;
    bool asked = false;
    std::optional<QString> app;
    std::optional<QString> host;
    QDateTime at;

    bool operator==(const GrammarOccurrence&) const = default;
};

// One grammar point with its explanation and history.
struct GrammarPointDetail {
    GrammarPointSummary point;
    std::optional<JSONValue> sections; // only when the reply's "sections" is an object
    QList<GrammarOccurrence> history;

    bool operator==(const GrammarPointDetail&) const = default;
};

// One text the user had corrected.
struct WritingRecordSummary {
    QUuid id;
    QString draft;
    QString output;
    QString scene;
    QString client;
    std::optional<QString> app;
    std::optional<QString> host;
    qint64 words = 0;
    qint64 corrections = 0;
    qint64 asked = 0;
    QDateTime createdAt;

    bool operator==(const WritingRecordSummary&) const = default;
};

// The writing statistics of the last days.
struct WritingStats {
    struct Category {
        QString code;
        qint64 errors = 0;

        bool operator==(const Category&) const = default;
    };

    qint64 days = 0;
    qint64 checks = 0;
    qint64 words = 0;
    qint64 errors = 0;
    double errorsPer100Words = 0;
    QList<Category> categories;

    bool operator==(const WritingStats&) const = default;
};

// Readers of the reply data. A missing or malformed identifier fails with CoreError::invalidFormat "Not a GUID: "
// and the key's name; every other member takes its default.
struct GrammarNotesRecords {
    // 0001-01-01T00:00:00Z, the date of a required date that is missing.
    static QDateTime distantPast();

    static GrammarPointSummary readPointSummary(const JSONValue& data);
    static GrammarOccurrence readOccurrence(const JSONValue& data);
    static GrammarPointDetail readPointDetail(const JSONValue& data);
    static WritingRecordSummary readRecordSummary(const JSONValue& data);
    // Never fails; "days" defaults to the number of days asked for.
    static WritingStats readStats(const JSONValue& data, qint64 daysAsked);

    // The object elements of "items", each read with `read` (a failing element fails the page), and "totalCount".
    template <class T> static Paged<T> readPaged(const JSONValue& data, T (*read)(const JSONValue&))
    {
        Paged<T> page;
        for (const JSONValue& element : objectElements(data, "items"))
            page.items.append(read(element));
        page.totalCount = integerField(data, "totalCount");
        return page;
    }

    // The field rules.
    static qint64 integerField(const JSONValue& data, const char* key);
    static QList<JSONValue> objectElements(const JSONValue& data, const char* key);

    GrammarNotesRecords() = delete;
};

// The display name of a grammar category code.
struct GrammarCategoryNames {
    // The text of "grammar.cat." + code ("grammar.cat.other" without a code), else that of "grammar.cat.other".
    static QString name(const std::optional<QString>& code);

    GrammarCategoryNames() = delete;
};

} // namespace vantrop
