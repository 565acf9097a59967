// The grammar-notes operations that the windows depend on, so that they can be given another source.
#pragma once

#include "core/foundation/JSONValue.h"
#include "core/writing/GrammarKeep.h"
#include "core/writing/GrammarMessage.h"
#include "core/writing/GrammarNotesRecords.h"
#include "core/writing/SentenceGroups.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <optional>
#include <stop_token>

namespace vantrop {

// Every operation fails with the API client's errors (ApiError, NeedLoginError, CancellationError) and the
// CoreError of the record readers. Change numbers are the 1-based ordinals of a check's change list.
class GrammarNotesSource {
public:
    virtual ~GrammarNotesSource() = default;

    // One page of the grammar points, of one category when one is given and not empty.
    virtual QCoro::Task<Paged<GrammarPointSummary>> points(std::optional<QString> category, int page, int pageSize,
                                                           std::stop_token stop = {}) = 0;
    virtual QCoro::Task<GrammarPointDetail> point(QUuid id, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<> deletePoint(QUuid id, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<Paged<WritingRecordSummary>> records(int page, int pageSize, std::stop_token stop = {}) = 0;
    // The whole writing record as the server keeps it.
    virtual QCoro::Task<JSONValue> record(QUuid id, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<> deleteRecord(QUuid id, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<WritingStats> stats(int days, std::stop_token stop = {}) = 0;
    // Keeps the chosen corrections of the record as grammar notes, storing the record with its thread.
    virtual QCoro::Task<KeepResult> distill(JSONValue record, QList<int> chosen, QList<GrammarMessage> thread,
                                            QString actionId, std::stop_token stop = {}) = 0;
    // Asks a question about the corrections of the record.
    virtual QCoro::Task<GrammarAskReply> ask(JSONValue record, QList<GrammarMessage> thread, QString question,
                                             QList<int> focus, QString actionId, std::stop_token stop = {}) = 0;
    // Stores new messages of a thread with their record, in batches; a failing batch stops the rest.
    virtual QCoro::Task<> appendMessages(QString recordId, QList<GrammarMessage> messages,
                                         std::stop_token stop = {}) = 0;
    // Saves one corrected sentence to the library with its writing record.
    virtual QCoro::Task<SentenceSaveResult> saveSentence(JSONValue record, std::optional<QString> sentence,
                                                         QString correctedSentence, QList<int> ordinals,
                                                         QString meaning, std::stop_token stop = {}) = 0;
};

} // namespace vantrop
