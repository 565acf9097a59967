// The saves that carry AI analyses: expressions, marked terms and distilled terms.
#include "core/library/LibraryService.h"
#include "core/library/LibraryWire.h"

#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/Timestamp.h"
#include "core/language/TermTypes.h"

namespace vantrop {

using namespace libraryWire;

namespace {

const QString entriesPath = QStringLiteral("/entries");

} // namespace

QCoro::Task<bool> LibraryService::pushAnalyses(JSONArray records)
{
    return pushWith(m_context, std::move(records));
}

// Returns whether the push was queued, not whether the server accepted the records. The context is
// a parameter by value, so the coroutine holds its own copy while it waits.
QCoro::Task<bool> LibraryService::pushWith(Context context, JSONArray records)
{
    const JSONValue body = JSONValue::object({{QStringLiteral("aiAnalyses"), std::move(records)}});
    QCoro::Task<Posted> posting = postWith(context, QStringLiteral("/sync/push"), body);
    const Posted posted = co_await posting;
    // Only a reply with a positive skipped count raises the signal; a missing, unreadable or zero
    // count passes silently.
    if (posted.data) {
        if (const OptionalRef<JSONValue> skipped = posted.data->member("skipped")) {
            if (const std::optional<qint32> count = skipped->int32Value(); count && *count > 0)
                context.pushSkipped->emit(int(*count));
        }
    }
    co_return posted.queued;
}

// Two requests in a fixed order: the entry is posted first, because the analysis record needs the
// entry's id, which is worked out from the reply and the sent body.
QCoro::Task<SaveResult> LibraryService::saveExpression(ExpressionSave expression)
{
    // Copied before the first wait, so the later steps use this copy rather than the member.
    const Context context = m_context;
    // Both checks run on the normalised text and before any request, so a refused expression sends
    // nothing and does not enter the recent terms.
    const QString text = normalizeText(expression.best.english);
    if (text.isEmpty())
        throw CoreError::invalidArgument(QStringLiteral("Empty text (Parameter 'text')"));
    if (text.size() > maxExpressionLength)
        throw CoreError::invalidOperation(L::text(QStringLiteral("bubble.tooLong")));

    JSONObject body = entryBody(newEntryId(context), TermTypes::expression, text, expression.question);
    body.setValue(JSONValue(QStringLiteral("ask")), QStringLiteral("source"));
    QCoro::Task<Posted> posting = postWith(context, entriesPath, body);
    const Posted posted = co_await posting;

    const QUuid entryId = savedEntryId(posted.data, body);
    const QString sections = JSONValue(expression.answerSections()).text();
    const QString at = formatTimestamp(utcDateTime(context.now()));
    QCoro::Task<bool> pushing = pushWith(context, JSONArray{analysisRecord(entryId, sections, at)});
    const bool pushQueued = co_await pushing;

    // Reached only once both requests have returned without throwing.
    context.recent->add(text, TermTypes::expression);
    // A queued push alone is enough to report the save as queued, even if the entry itself was
    // answered; the result then carries no entries.
    if (posted.queued || pushQueued)
        co_return SaveResult{true, std::nullopt};
    co_return saveResult({{posted, text}});
}

// With no marks the sentence itself is saved, using the given translation and type. With marks
// those two arguments and the sentence are not used: each mark becomes an entry of its own, and
// the citation goes into its analysis.
QCoro::Task<SaveResult> LibraryService::saveMarks(QString sentence, QString citation, QList<MarkItem> marks,
                                                  std::optional<QString> translation, std::optional<QString> termType)
{
    const Context context = m_context;
    if (marks.isEmpty()) {
        QCoro::Task<SaveResult> saving =
            plainSave(context, std::move(sentence), std::move(translation), std::move(termType));
        co_return co_await saving;
    }
    // One timestamp is taken up front and shared by the analysis records of this save.
    const QString at = formatTimestamp(utcDateTime(context.now()));
    QList<std::pair<Posted, QString>> posts;
    JSONArray records;
    bool queued = false;
    // Marks are posted one after another, each awaited before the next, so posts keeps the order
    // of the marks. The analyses are collected along the way and pushed together afterwards.
    for (const MarkItem& mark : std::as_const(marks)) {
        JSONObject body = entryBody(newEntryId(context), mark.type, mark.text, mark.translation);
        if (mark.phonetic && !mark.phonetic->isEmpty())
            body.setValue(JSONValue(*mark.phonetic), QStringLiteral("phonetic"));
        if (mark.listen)
            body.setValue(JSONValue(true), QStringLiteral("listen"));
        QCoro::Task<Posted> posting = postWith(context, entriesPath, body);
        const Posted posted = co_await posting;
        queued = queued || posted.queued;
        posts.append({posted, mark.text});
        if (!mark.fromLibrary)
            records.push_back(
                analysisRecord(savedEntryId(posted.data, body), citedSections(mark.sections, citation), at));
    }
    // When every mark comes from the library there are no records, and the push is left out.
    if (!records.empty()) {
        QCoro::Task<bool> pushing = pushWith(context, std::move(records));
        // The awaited result stands on the left on purpose: with queued first, a true value would
        // short-circuit and the push would not be awaited.
        queued = (co_await pushing) || queued;
    }
    for (const MarkItem& mark : std::as_const(marks))
        context.recent->add(mark.text, mark.type);
    if (queued)
        co_return SaveResult{true, std::nullopt};
    co_return saveResult(posts);
}

QCoro::Task<SaveResult> LibraryService::saveDistilled(QList<DistillItem> items, std::optional<QString> citation)
{
    const Context context = m_context;
    // An empty list of entries, not an absent one: nothing was to be saved, which differs from a
    // queued save.
    if (items.isEmpty())
        co_return SaveResult{false, QList<SavedEntry>()};
    const QString at = formatTimestamp(utcDateTime(context.now()));
    // A blank citation counts as none, and the sections are then sent as they are.
    const bool cite = citation && isNotBlank(*citation);
    QList<std::pair<Posted, QString>> posts;
    JSONArray records;
    bool queued = false;
    for (const DistillItem& item : std::as_const(items)) {
        // The entry's translation comes from the "meaning" section; if that is missing or no
        // string, the entry goes without one.
        std::optional<QString> translation;
        if (const OptionalRef<JSONValue> meaning = item.sections.member("meaning"))
            translation = meaning->stringValue();
        JSONObject body = entryBody(newEntryId(context), item.termType, item.term, translation);
        if (item.listen)
            body.setValue(JSONValue(true), QStringLiteral("listen"));
        QCoro::Task<Posted> posting = postWith(context, entriesPath, body);
        const Posted posted = co_await posting;
        queued = queued || posted.queued;
        posts.append({posted, item.term});
        // An item of the sentence type does not get the citation even when there is one; other
        // types do.
        const QString sections = (item.termType == TermTypes::sentence || !cite)
                                     ? item.sections.text()
                                     : citedSections(item.sections, *citation);
        records.push_back(analysisRecord(savedEntryId(posted.data, body), sections, at));
    }
    // Each item has added a record and the list is not empty here, so the push needs no check for
    // emptiness.
    QCoro::Task<bool> pushing = pushWith(context, std::move(records));
    queued = (co_await pushing) || queued;
    for (const DistillItem& item : std::as_const(items))
        context.recent->add(item.term, item.termType);
    if (queued)
        co_return SaveResult{true, std::nullopt};
    co_return saveResult(posts);
}

} // namespace vantrop
