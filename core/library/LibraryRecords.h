// The value records that go into and come out of the library service.
#pragma once

#include "core/foundation/JSONValue.h"
#include "core/language/AskService.h"
#include "core/library/Categories.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrop {

// The outcome of one save.
struct SaveResult {
    bool queued = false; // at least one request of the save waits in the retry queue
    // The entries the server reports, in posting order; none when queued or when a reply was unreadable.
    std::optional<QList<SavedEntry>> saved;

    // The one saved entry, when there is exactly one.
    std::optional<SavedEntry> singleEntry() const;

    bool operator==(const SaveResult&) const = default;
};

// A term the user marked in the web panel while reading a sentence. Texts compare by canonical equivalence.
struct MarkItem {
    QString text;
    QString type; // sent unchanged
    std::optional<QString> translation;
    std::optional<QString> phonetic;
    std::optional<JSONValue> sections;
    bool fromLibrary = false; // already in the library: no analysis is pushed
    bool listen = false;

    bool operator==(const MarkItem& other) const;
};

// An answer of the ask feed that the user keeps as an expression. Texts compare by canonical equivalence.
struct ExpressionSave {
    QString question; // saved as the entry's translation
    AskWay best;
    QList<AskWay> others;
    std::optional<QString> answer;

    // The analysis sections: "best_tag", "best_note", "answer" and "other_ways", each only when it has content.
    // Other ways that differ from the best way by fewer than two words are left out.
    JSONObject answerSections() const;

    bool operator==(const ExpressionSave& other) const;
};

// A term the explanation panel distilled from a text and the user keeps. Texts compare by canonical equivalence.
struct DistillItem {
    QString term;
    QString termType; // sent unchanged
    JSONValue sections;
    bool listen = false;

    bool operator==(const DistillItem& other) const;
};

} // namespace vantrop
