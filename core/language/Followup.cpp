/*
 * Joins a follow-up turn into plain text and reads the server's reply to a follow-up.
 */
#include "core/language/Followup.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

QString FollowupTurn::answerText() const
{
    QStringList parts;
    if (!answer.isEmpty())
        parts.append(answer);
    // Empty lines are skipped so that the joined text has no blank rows from them.
    for (const QString& line : english) {
        if (!line.isEmpty())
            parts.append(line);
    }
    return parts.join(u'\n');
}

void decodeFields(const JSONFieldReader& reader, FollowupReply& reply)
{
    reader.optional("offTopic", reply.offTopic);
    reader.optional("answer", reply.answer);
    reader.optional("english", reply.english);
    reader.optional("rewrite", reply.rewrite);
    reader.optional("roundsUsed", reply.roundsUsed);
    reader.optional("roundsMax", reply.roundsMax);
    reader.optional("nextQuestion", reply.nextQuestion);
    // Trimmed after reading, so a question of only white space ends up empty.
    reply.nextQuestion = trimmed(reply.nextQuestion);
}

} // namespace vantrop
