// The records of a follow-up thread about a result: what the result is, each round, and the server's reply.
#pragma once

#include "core/foundation/JSONCodec.h"

#include <QString>
#include <QStringList>

namespace vantrop {

// The two kinds of result a thread can be about.
namespace FollowupKinds {
inline const QString translate = QStringLiteral("translate");
inline const QString grammar = QStringLiteral("grammar");
} // namespace FollowupKinds

// What a result follow-up thread is about.
struct FollowupContext {
    QString kind;   // FollowupKinds::translate or FollowupKinds::grammar
    QString source; // the text the result was made from
    QString result; // the translation, or the corrected text of a grammar check
    QString scene;  // the writing scene of the result ("general" for a translation)

    bool operator==(const FollowupContext&) const = default;
};

// One question of a thread and its answer.
struct FollowupTurn {
    QString question;
    QString answer;
    QStringList english;   // English lines that came with the answer
    bool rewrite = false;  // the answer is a rewritten version of the result
    bool fromMain = false; // kept for the application's views; never sent

    // The answer and the English lines, empty ones dropped, joined with "\n": the answer as sent back in a thread.
    QString answerText() const;

    bool operator==(const FollowupTurn&) const = default;
};

// The server's reply to a follow-up question.
struct FollowupReply {
    bool offTopic = false; // declined as not about the result
    QString answer;
    QStringList english;
    bool rewrite = false;
    int roundsUsed = 0;
    int roundsMax = 0;
    QString nextQuestion; // a suggested next question, trimmed; empty when none

    bool operator==(const FollowupReply&) const = default;
};

// Every member optional; a member of another JSON type fails the decode. "nextQuestion" is trimmed.
void decodeFields(const JSONFieldReader& reader, FollowupReply& reply);

} // namespace vantrop
