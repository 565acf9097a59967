#include "app/ask/GrammarKeeping.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"

namespace vantrop {

QString failureText(std::exception_ptr error, const QString& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        if (!e.message().isEmpty()) {
            return e.message();
        }
    } catch (const CoreError& e) {
        return e.text();
    } catch (...) {
    }
    return fallback;
}

QString grammarOutput(const GrammarModel& grammar)
{
    if (!grammar.hasResult()) {
        return {};
    }
    return grammar.handBackText().value_or(QString());
}

std::optional<JSONValue> parsedRecord(const std::optional<QString>& json)
{
    if (!json) {
        return std::nullopt;
    }
    try {
        return JSONParser::parse(*json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void keepGrammarItems(QList<int> indices, WriteResultModel::RecordProvider record,
                      WriteResultModel::MessagesProvider messages, GrammarNotesSource& source,
                      WriteResultModel::KeepCompletion completion, WriteResultModel& check)
{
    QList<int> wanted;
    for (int index : indices) {
        if (!check.kept().contains(index) && !check.keeping().contains(index) && !wanted.contains(index)) {
            wanted.append(index);
        }
    }
    if (wanted.isEmpty()) {
        return;
    }
    check.keep(std::move(wanted), std::move(record), std::move(messages), source, std::move(completion));
}

void saveGrammarSentence(WriteGroup group, WriteResultModel::RecordProvider record, QString meaning,
                         GrammarNotesSource& source, WriteResultModel::SentenceCompletion completion,
                         WriteResultModel& check)
{
    if (check.savedSentences().contains(group.group) || check.savingSentences().contains(group.group)) {
        return;
    }
    check.saveSentence(std::move(group), std::move(meaning), std::move(record), source, std::move(completion));
}

} // namespace vantrop
