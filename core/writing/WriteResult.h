// One checked text: the corrected text, its changes and its sentence groups, as the server answered.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantrop {

// A half-open range of UTF-16 offsets [start, end) with 0 <= start <= end. Ranges come from the server: a
// consumer checks fits() against the text it applies them to and drops a range that does not fit.
struct UnitRange {
    qsizetype start = 0;
    qsizetype end = 0;

    qsizetype length() const { return end - start; }
    // True when the range lies inside a text of `size` units.
    bool fits(qsizetype size) const { return start >= 0 && start <= end && end <= size; }

    bool operator==(const UnitRange&) const = default;
};

// One grammar point of a change.
struct WritePoint {
    QString code = QStringLiteral("other"); // "other" when the server sent none
    QString key;
    QString from;
    QString to;

    bool operator==(const WritePoint&) const = default;
};

// One change of a result.
struct WriteChange {
    QString from;                               // the wording in the checked text
    QString to;                                 // the replacement in the corrected text
    QString kind;                               // the server's category; empty when absent
    QString note;                               // the explanation shown to the user
    QString severity = QStringLiteral("error"); // "error" when absent or empty
    QList<WritePoint> points;
    std::optional<int> group;             // a WriteGroup::group, as sent (not checked against the groups)
    std::optional<UnitRange> draftRange;  // in the checked text
    std::optional<UnitRange> outputRange; // in the corrected text

    bool operator==(const WriteChange&) const = default;
};

// One sentence group: a run of sentences that the server checked together.
struct WriteGroup {
    int group = 0;
    int sentenceFrom = 0;
    int sentenceTo = 0;
    UnitRange draftRange;  // in the checked text
    UnitRange outputRange; // in the corrected text
    QString sentence;
    QString correctedSentence;
    int words = 0;
    QString meaning; // trimmed

    bool operator==(const WriteGroup&) const = default;
};

struct WriteResult {
    QString language = QStringLiteral("und"); // trimmed; "und" when absent or blank
    QString corrected;
    QString meaning; // as sent, not trimmed
    QList<WriteChange> changes;
    bool truncated = false;
    int sentenceCount = 0;
    QList<WriteGroup> groups; // only the groups that passed the reader's checks

    // True when the language is "en" or begins with "en-", ignoring case.
    bool isEnglish() const;
    // True when the server counted at least two sentences and sent groups.
    bool hasGroups() const;
    // The only group of a one-sentence result with exactly one group.
    std::optional<WriteGroup> singleGroup() const;

    bool operator==(const WriteResult&) const = default;
};

} // namespace vantrop
