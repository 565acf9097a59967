// Question threads about a check's corrections: messages, replies and their limits.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QList>
#include <QString>

namespace vantrop {

// Limits of questions and keeps; characters are user-perceived characters.
struct GrammarAskLimits {
    static constexpr qsizetype contentChars = 20000; // a message's content is sent cut to this
    static constexpr int defaultRoundsMax = 50;      // when the reply has none or one below 1
    static constexpr qsizetype questionChars = 500;  // a question is sent cut to this
    static constexpr qsizetype threadMessages = 120; // only the last messages of a thread are sent
    static constexpr qsizetype appendBatch = 40;     // messages stored per request

    GrammarAskLimits() = delete;
};

// One message of a question thread.
struct GrammarMessage {
    static inline const QString user = QStringLiteral("user");
    static inline const QString assistant = QStringLiteral("assistant");

    QString id;   // made by the caller: a new lower-case UUID
    QString role; // user or assistant
    QString content;
    QList<int> focus; // 1-based change numbers the message is about

    // {"id", "role", "content" (its first contentChars characters), "focus"}.
    JSONValue json() const;

    bool operator==(const GrammarMessage&) const = default;
};

// The answer to one question.
struct GrammarAskReply {
    QString answer;
    QList<int> focus;
    QList<int> ambiguous;
    bool truncated = false;
    qint64 roundsUsed = 0;
    qint64 roundsMax = GrammarAskLimits::defaultRoundsMax;

    bool operator==(const GrammarAskReply&) const = default;
};

} // namespace vantrop
