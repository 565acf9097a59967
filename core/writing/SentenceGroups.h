// Sentence-by-sentence views of a write result, and the saved-sentence reply.
#pragma once

#include "core/writing/WriteResult.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vantrop {

// The reply of a sentence save.
struct SentenceSaveResult {
    static inline const QString created = QStringLiteral("created");
    static inline const QString merged = QStringLiteral("merged");
    static inline const QString unchanged = QStringLiteral("unchanged");
    // The server's code for a sentence refused as too long.
    static inline const QString sentenceTooLong = QStringLiteral("SENTENCE_TOO_LONG");

    QString entryId;
    QString outcome = created;
    QString recordId;

    bool operator==(const SentenceSaveResult&) const = default;
};

// Pure helpers over one WriteResult; change indexes are 0-based positions in its change list, ordinals 1-based.
// Ranges and indexes that do not fit the result are skipped, never clamped.
struct SentenceGroups {
    static constexpr int maxWords = 60;

    // One display block: the changes of one group, or (group absent) those that belong to none.
    struct Section {
        std::optional<WriteGroup> group;
        QList<int> changes;

        bool operator==(const Section&) const = default;
    };

    // Pieces between white space that hold a letter.
    static int wordCount(const QString& text);
    static bool isTooLong(const QString& text) { return wordCount(text) > maxWords; }
    // The whole result's meaning when the result is this single group, else the group's; trimmed.
    static QString meaning(const WriteGroup& group, const WriteResult& result);
    // The whole corrected text when the result is this single group, else the group's corrected sentence; trimmed.
    static QString correctedText(const WriteGroup& group, const WriteResult& result);
    // Indexes of the changes whose group number is the group's, ascending.
    static QList<int> groupChanges(const WriteGroup& group, const WriteResult& result);
    // The blocks for the given change indexes, in display order.
    static QList<Section> sections(const WriteResult& result, const QList<int>& changes);
    // The group's sentence with the user's own wording of the undone changes put back; trimmed. The group's
    // corrected sentence, untrimmed, when its output range does not fit the corrected text.
    static QString keptSentence(const WriteGroup& group, const WriteResult& result, const QSet<int>& undone);
    // 1-based numbers of the group's changes outside `excluding`, ascending.
    static QList<int> ordinals(const WriteGroup& group, const WriteResult& result, const QSet<int>& excluding);

    SentenceGroups() = delete;
};

} // namespace vantrop
