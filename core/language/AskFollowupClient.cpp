/*
 * Asks the server a follow-up question and turns its loosely filled reply into a FollowupReply.
 * followup() flattens the thread into chat messages, cuts the texts to the limits of the class,
 * posts them and fills in defaults for absent members. An error thrown by the request passes
 * through to the caller.
 */
#include "core/language/AskFollowupClient.h"

#include "core/foundation/TextHelpers.h"
#include "core/language/ServiceText.h"

namespace vantrop {

QCoro::Task<FollowupReply> AskFollowupClient::followup(QString term, QString context, QList<FollowupTurn> thread,
                                                       QString question, std::stop_token stop)
{
    JSONArray messages;
    // Each turn becomes a user message followed by an assistant message, in thread order, so two
    // turns give four messages. The thread is not cut here.
    for (const FollowupTurn& turn : std::as_const(thread)) {
        messages.push_back(JSONValue::object(
            {{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), turn.question}}));
        messages.push_back(JSONValue::object(
            {{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), turn.answerText()}}));
    }
    // Term and question are trimmed before the cut, so surrounding white space does not use up
    // their limits; the context is just cut.
    const JSONValue body = JSONValue::object({
        {QStringLiteral("term"), cutUTF16(trimmed(term), maxTermLength)},
        {QStringLiteral("type"), QStringLiteral("sentence")},
        {QStringLiteral("context"), cutUTF16(context, maxContextLength)},
        {QStringLiteral("thread"), std::move(messages)},
        {QStringLiteral("question"), cutUTF16(trimmed(question), maxQuestionLength)},
        {QStringLiteral("suggestNext"), true},
    });
    const ReplyData data =
        co_await m_api.sendAction<ReplyData>(QStringLiteral("/ai/followup"), body, std::nullopt, stop);
    FollowupReply reply;
    reply.answer = trimmedOrEmpty(data.answer);
    reply.roundsUsed = data.roundsUsed.value_or(0);
    reply.roundsMax = data.roundsMax.value_or(0);
    // A suggested next question is dropped when the server refused; an absent refused member
    // counts as not refused.
    if (!data.refused.value_or(false) && data.nextQuestion)
        reply.nextQuestion = trimmed(*data.nextQuestion);
    co_return reply;
}

void decodeFields(const JSONFieldReader& reader, AskFollowupClient::ReplyData& data)
{
    reader.optional("answer", data.answer);
    reader.optional("refused", data.refused);
    reader.optional("roundsUsed", data.roundsUsed);
    reader.optional("roundsMax", data.roundsMax);
    reader.optional("nextQuestion", data.nextQuestion);
}

} // namespace vantrop
