// What every grammar card shares, in a capture window or in the ask feed: the text of a failed request, the text
// handed back for the user's text, and the start of keeping changes and saving a sentence.
#pragma once

#include "app/cards/GrammarModel.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/JSONValue.h"
#include "core/writing/GrammarNotesSource.h"
#include "core/writing/WriteResult.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace vantrop {

// Whether `error` holds an exception of type E.
template <typename E> bool holds(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
    }
    return false;
}

// An ApiError's non-empty message, else a CoreError's text, else the fallback.
QString failureText(std::exception_ptr error, const QString& fallback);

// The grammar card's output: the edges of the checked text around the final text, every line break CRLF when the
// checked text had them; empty while the card shows no result.
QString grammarOutput(const GrammarModel& grammar);

// The writing-record JSON text parsed; none without a text or when it does not parse.
std::optional<JSONValue> parsedRecord(const std::optional<QString>& json);

// Keeps those of `indices` that are neither kept nor being kept; nothing (no completion) when none is left. The
// check model marks and sends them itself; the record step gives the writing record, the messages step the change
// questions of the chosen changes. `source` must outlive the request.
void keepGrammarItems(QList<int> indices, WriteSaves::RecordProvider record, WriteSaves::MessagesProvider messages,
                      GrammarNotesSource& source, WriteSaves::KeepCompletion completion, WriteResultModel& check);

// Saves one sentence group unless it is saved or being saved; the check model applies the remaining rules (changes
// left, meaning, length, record) and marks it.
void saveGrammarSentence(WriteGroup group, WriteSaves::RecordProvider record, QString meaning,
                         GrammarNotesSource& source, WriteSaves::SentenceCompletion completion,
                         WriteResultModel& check);

} // namespace vantrop
