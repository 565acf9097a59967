/*
 * Builds the body of a follow-up question and posts it. The client keeps no thread, so each call
 * carries the result, the recent rounds and the new question again, with the long texts cut to
 * their limits.
 */
#include "core/language/ResultFollowupClient.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

QCoro::Task<FollowupReply> ResultFollowupClient::ask(FollowupContext context, QList<FollowupTurn> thread,
                                                     QString question, std::stop_token stop)
{
    JSONArray turns;
    // One round is left for the new question: of 12 turns the last 9 are sent, oldest first. The
    // min() is needed because last() must not be asked for more turns than the list holds.
    for (const FollowupTurn& turn : thread.last(std::min<qsizetype>(thread.size(), maxRounds - 1))) {
        turns.push_back(JSONValue::object({
            {QStringLiteral("question"), cutUTF16(turn.question, maxQuestionLength)},
            {QStringLiteral("answer"), cutUTF16(turn.answerText(), maxAnswerLength)},
        }));
    }
    // The question is trimmed before it is cut, so surrounding white space uses up none of its 500
    // units.
    const JSONValue body = JSONValue::object({
        {QStringLiteral("kind"), context.kind},
        {QStringLiteral("source"), cutUTF16(context.source, maxContextLength)},
        {QStringLiteral("result"), cutUTF16(context.result, maxContextLength)},
        {QStringLiteral("scene"), context.scene},
        {QStringLiteral("thread"), std::move(turns)},
        {QStringLiteral("question"), cutUTF16(trimmed(question), maxQuestionLength)},
        {QStringLiteral("suggestNext"), true},
    });
    co_return co_await m_api.sendAction<FollowupReply>(QStringLiteral("/ai/result-followup"), body, std::nullopt, stop);
}

} // namespace vantrop
