/*
 * Helper steps around a grammar check: they turn errors, results and record text into plain
 * values, and filter keep and save requests before the check model's saves object carries them
 * out. The filters read that object's kept and in-flight sets, so a repeated request is dropped
 * here.
 */
#include "app/ask/GrammarKeeping.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"

namespace vantrop {

QString failureText(std::exception_ptr error, const QString& fallback)
{
    // The error must not be null, since rethrowing a null exception_ptr is undefined. Only one
    // handler runs: an ApiError with an empty message goes straight to the fallback, not on to the
    // CoreError handler.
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

void keepGrammarItems(QList<int> indices, WriteSaves::RecordProvider record, WriteSaves::MessagesProvider messages,
                      GrammarNotesSource& source, WriteSaves::KeepCompletion completion, WriteResultModel& check)
{
    QList<int> wanted;
    for (int index : indices) {
        // An index given twice is in neither set yet, so the list itself is checked too: {2, 2, 5}
        // with 5 already kept becomes {2}.
        if (!check.saves()->kept().contains(index) && !check.saves()->keeping().contains(index) &&
            !wanted.contains(index)) {
            wanted.append(index);
        }
    }
    if (wanted.isEmpty()) {
        return;
    }
    check.saves()->keep(std::move(wanted), std::move(record), std::move(messages), source, std::move(completion));
}

void saveGrammarSentence(WriteGroup group, WriteSaves::RecordProvider record, QString meaning,
                         GrammarNotesSource& source, WriteSaves::SentenceCompletion completion, WriteResultModel& check)
{
    // A repeated request returns here without calling the completion, so a caller must not wait
    // for it.
    if (check.saves()->savedSentences().contains(group.group) ||
        check.saves()->savingSentences().contains(group.group)) {
        return;
    }
    check.saves()->saveSentence(std::move(group), std::move(meaning), std::move(record), source, std::move(completion));
}

} // namespace vantrop
