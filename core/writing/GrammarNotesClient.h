// The grammar-notes operations over the API client.
#pragma once

#include "core/api/ApiClient.h"
#include "core/writing/GrammarNotesSource.h"

namespace vantrop {

// Holds no state but the client: any two over the same ApiClient behave alike. Every request is authorised;
// distill and ask go through the action request with the caller's action id.
class GrammarNotesClient final : public GrammarNotesSource {
public:
    explicit GrammarNotesClient(ApiClient& api) : m_api(api) {}

    QCoro::Task<Paged<GrammarPointSummary>> points(std::optional<QString> category, int page, int pageSize,
                                                   std::stop_token stop = {}) override;
    QCoro::Task<GrammarPointDetail> point(QUuid id, std::stop_token stop = {}) override;
    QCoro::Task<> deletePoint(QUuid id, std::stop_token stop = {}) override;
    QCoro::Task<Paged<WritingRecordSummary>> records(int page, int pageSize, std::stop_token stop = {}) override;
    QCoro::Task<JSONValue> record(QUuid id, std::stop_token stop = {}) override;
    QCoro::Task<> deleteRecord(QUuid id, std::stop_token stop = {}) override;
    QCoro::Task<WritingStats> stats(int days, std::stop_token stop = {}) override;
    QCoro::Task<KeepResult> distill(JSONValue record, QList<int> chosen, QList<GrammarMessage> thread, QString actionId,
                                    std::stop_token stop = {}) override;
    QCoro::Task<GrammarAskReply> ask(JSONValue record, QList<GrammarMessage> thread, QString question, QList<int> focus,
                                     QString actionId, std::stop_token stop = {}) override;
    QCoro::Task<> appendMessages(QString recordId, QList<GrammarMessage> messages, std::stop_token stop = {}) override;
    QCoro::Task<SentenceSaveResult> saveSentence(JSONValue record, std::optional<QString> sentence,
                                                 QString correctedSentence, QList<int> ordinals, QString meaning,
                                                 std::stop_token stop = {}) override;

    // ---- request parts ----

    // The last threadMessages messages in their JSON form.
    static JSONArray threadJSON(const QList<GrammarMessage>& thread);
    static JSONValue askBody(const JSONValue& record, const QList<GrammarMessage>& thread, const QString& question,
                             const QList<int>& focus);
    static QString pointsPath(const std::optional<QString>& category, int page, int pageSize);
    // The lower-case text of a UUID.
    static QString idText(const QUuid& id);
    // A copy of the record when it is an object, else an empty one; without "kept".
    static JSONObject recordCopy(const JSONValue& record);
    static JSONValue sentenceBody(const JSONValue& record, const std::optional<QString>& sentence,
                                  const QString& correctedSentence, const QList<int>& ordinals, const QString& meaning);

private:
    ApiClient& m_api;
};

} // namespace vantrop
