// Follow-up questions about an ask answer or a how-to-say card, POST "/ai/followup".
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONCodec.h"
#include "core/language/Followup.h"

#include <QList>
#include <QString>

#include <qcorotask.h>

#include <optional>
#include <stop_token>

namespace vantrop {

// Holds nothing but the API client; calls are independent of one another.
class AskFollowupClient {
public:
    // The reply members; every one optional.
    struct ReplyData {
        std::optional<QString> answer;
        std::optional<bool> refused;
        std::optional<int> roundsUsed, roundsMax;
        std::optional<QString> nextQuestion;
    };

    static constexpr int maxTermLength = 400;
    static constexpr int maxContextLength = 2000;
    static constexpr int maxQuestionLength = 500;

    explicit AskFollowupClient(ApiClient& api) : m_api(api) {}

    // Sends every turn of the thread with the new question.
    QCoro::Task<FollowupReply> followup(QString term, QString context, QList<FollowupTurn> thread, QString question,
                                        std::stop_token stop = {});

private:
    ApiClient& m_api;
};

void decodeFields(const JSONFieldReader& reader, AskFollowupClient::ReplyData& data);

} // namespace vantrop
