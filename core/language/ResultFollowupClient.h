// Questions about a translation or a grammar check, POST "/ai/result-followup".
#pragma once

#include "core/api/ApiClient.h"
#include "core/language/Followup.h"

#include <QList>
#include <QString>

#include <qcorotask.h>

#include <stop_token>

namespace vantrop {

// Holds nothing but the API client; calls are independent of one another.
class ResultFollowupClient {
public:
    static constexpr int maxRounds = 10;          // rounds a thread allows by default
    static constexpr int maxContextLength = 5000; // source and result, UTF-16 units
    static constexpr int maxQuestionLength = 500; // each question, UTF-16 units
    static constexpr int maxAnswerLength = 8000;  // each earlier answer, UTF-16 units

    explicit ResultFollowupClient(ApiClient& api) : m_api(api) {}

    // Sends the last maxRounds - 1 turns of the thread with the new question.
    QCoro::Task<FollowupReply> ask(FollowupContext context, QList<FollowupTurn> thread, QString question,
                                   std::stop_token stop = {});

private:
    ApiClient& m_api;
};

} // namespace vantrop
