/*
 * Runs three kinds of asynchronous save for the current result: starring a term, keeping changes
 * as grammar notes, and saving a sentence. Each has one container for saves in progress and one
 * for finished ones. The starting method checks its input, marks the entry as in progress and
 * spawns a coroutine, which later moves the entry to the finished container or drops it. After
 * waiting, a coroutine first checks that this object still exists and that the model's generation
 * is the same; otherwise it ends without touching state or reporting.
 */
#include "app/write/WriteSaves.h"

#include "app/write/WriteResultModel.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/UserDefaults.h"
#include "core/writing/SentenceGroups.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace vantrop {

namespace {

bool keepHintShown = false; // process-wide, main thread only

} // namespace

QVariantList sortedItems(const QSet<int>& set)
{
    // Sets iterate in no fixed order, so the values are sorted to keep the lists stable between
    // reads.
    QList<int> values(set.begin(), set.end());
    std::sort(values.begin(), values.end());
    QVariantList items;
    items.reserve(values.size());
    for (const int value : values)
        items.append(value);
    return items;
}

// The model is also the QObject parent and deletes this object, so m_check is held as a plain
// reference.
WriteSaves::WriteSaves(WriteResultModel& check, UserDefaults* defaults)
    : QObject(&check), m_check(check), m_defaults(defaults)
{}

bool WriteSaves::hintShown() const
{
    return m_defaults ? m_defaults->boolValue(QString::fromLatin1(sentenceHintKey)) : m_localHint;
}

void WriteSaves::setHintShown()
{
    if (m_defaults)
        m_defaults->setBool(QString::fromLatin1(sentenceHintKey), true);
    else
        m_localHint = true;
}

void WriteSaves::clear()
{
    // What was present is noted first, then everything is emptied, and only then are signals sent,
    // so a slot for one signal does not find stale entries in another container. Running
    // coroutines are not cancelled here; the model has already advanced its generation, which
    // makes them stop.
    const bool hadKept = !m_kept.isEmpty();
    const bool hadKeeping = !m_keeping.isEmpty();
    const bool hadStarred = !m_starred.isEmpty();
    const bool hadStarring = !m_starring.isEmpty();
    const bool hadSaved = !m_savedSentences.isEmpty();
    const bool hadSaving = !m_savingSentences.isEmpty();
    m_kept.clear();
    m_keeping.clear();
    m_starred.clear();
    m_starring.clear();
    m_savedSentences.clear();
    m_savingSentences.clear();
    if (hadKept)
        Q_EMIT keptChanged();
    if (hadKeeping)
        Q_EMIT keepingChanged();
    if (hadStarred)
        Q_EMIT starredChanged();
    if (hadStarring)
        Q_EMIT starringChanged();
    if (hadSaved)
        Q_EMIT savedSentencesChanged();
    if (hadSaving)
        Q_EMIT savingSentencesChanged();
}

void WriteSaves::takeKept(const WriteSaves& source, qsizetype changes)
{
    QMap<int, int> kept;
    // Only finished keeps are taken over. Saves in progress stay with the source, whose own
    // coroutines finish them.
    for (auto it = source.m_kept.begin(); it != source.m_kept.end(); ++it)
        if (it.key() >= 0 && it.key() < changes)
            kept.insert(it.key(), it.value());
    if (kept != m_kept) {
        m_kept = std::move(kept);
        Q_EMIT keptChanged();
    }
}

bool WriteSaves::isSavedWithSentence(int change) const
{
    const std::optional<WriteResult>& result = m_check.result();
    if (!result || change < 0 || change >= result->changes.size())
        return false;
    const WriteChange& c = result->changes[change];
    // Needs all three: this severity, a group, and that group's sentence saved. A change without a
    // group never counts.
    return c.severity == QLatin1String("unnatural") && c.group && m_savedSentences.contains(*c.group);
}

bool WriteSaves::isKeepable(int change) const
{
    const std::optional<WriteResult>& result = m_check.result();
    if (!result || change < 0 || change >= result->changes.size())
        return false;
    return GrammarKeep::isKeepable(result->changes[change].severity, m_check.isUndone(change));
}

QList<GrammarKeep::Change> WriteSaves::keepCandidates() const
{
    QList<GrammarKeep::Change> candidates;
    // Uses the visible changes, so a change hidden from the user is not offered for keeping; the
    // index is still its position in the full result.
    for (const auto& [index, change] : m_check.visibleChanges()) {
        QStringList codes;
        for (const WritePoint& point : change.points)
            codes.append(point.code);
        candidates.append({index, change.severity, codes, m_check.isUndone(index)});
    }
    return candidates;
}

void WriteSaves::star(int change, SaveTerm save, Snack snack, Announce announce)
{
    const std::optional<WriteResult>& result = m_check.result();
    // The range check comes before any access to the change. A change already starred or being
    // starred is ignored, so a double click starts one save.
    if (!result || change < 0 || change >= result->changes.size() || m_starred.contains(change) ||
        m_starring.contains(change))
        return;
    const WriteChange& c = result->changes[change];
    const QString term = trimmed(c.to);
    // A change that only deletes text has no replacement and therefore no term to save.
    if (term.isEmpty())
        return;
    const QString before = trimmed(c.from);
    // Marked before the coroutine is spawned, so a further call is refused from this moment on.
    m_starring.insert(change);
    Q_EMIT starringChanged();
    spawnOnMain(runStar(change, term, before, std::move(save), std::move(snack), std::move(announce)));
}

QCoro::Task<> WriteSaves::runStar(int change, QString term, QString before, SaveTerm save, Snack snack,
                                  Announce announce)
{
    // The object may be destroyed while the save is pending. The pointer is tested after the wait
    // and before any member is used.
    QPointer<WriteSaves> self(this);
    const quint64 generation = m_check.generation();
    std::optional<QString> message;
    std::optional<SaveResult> result;
    try {
        // The call is inside the try block, so an exception thrown before the wait begins is
        // handled like a failed save.
        auto pending = save(term, before);
        const SaveResult saved = co_await std::move(pending);
        // With a new result, clear() has already emptied the sets, and this index would now refer
        // to a different change.
        if (!self || self->m_check.generation() != generation)
            co_return;
        m_starring.remove(change);
        m_starred.insert(change);
        Q_EMIT starredChanged();
        // Set only on success, which is how the end of the method tells a saved term from a
        // failure that also has a message.
        result = saved;
        message = L::text(saved.queued ? QStringLiteral("snack.queued") : QStringLiteral("snack.savedTerm"),
                          {{QStringLiteral("term"), term}});
    } catch (const CancellationError&) {
        if (!self || self->m_check.generation() != generation)
            co_return;
        // A cancelled save leaves no message, so the change silently becomes available for
        // starring again.
        m_starring.remove(change);
    } catch (const std::exception& error) {
        if (!self || self->m_check.generation() != generation)
            co_return;
        m_starring.remove(change);
        // An API error brings its own message; any other exception gets a general one.
        const auto* api = dynamic_cast<const ApiError*>(&error);
        message = L::text(QStringLiteral("snack.saveFailed"),
                          {{QStringLiteral("error"), api ? api->message() : L::text(QStringLiteral("error.unknown"))}});
    }
    Q_EMIT starringChanged();
    // A success goes to announce when there is one, otherwise to snack. Failures go only to snack,
    // because they have no result to announce.
    if (message && result && announce)
        announce(*result, *message);
    else if (message && snack)
        snack(*message);
}

void WriteSaves::keep(QList<int> changes, RecordProvider record, MessagesProvider messages, GrammarNotesSource& source,
                      KeepCompletion completion)
{
    QList<int> chosen;
    // Drops changes already kept or in progress, and duplicates: {2, 2, 5} with 5 already kept
    // leaves {2}.
    for (const int index : changes)
        if (!m_kept.contains(index) && !m_keeping.contains(index) && !chosen.contains(index))
            chosen.append(index);
    if (chosen.isEmpty())
        return;
    // Fetched before anything is marked, so a missing record leaves no change stuck in progress.
    // The completion is not called on these early returns.
    const std::optional<JSONValue> rec = record ? record() : std::nullopt;
    if (!rec)
        return;
    QList<GrammarMessage> msgs = messages ? messages(chosen) : QList<GrammarMessage>();
    for (const int index : chosen)
        m_keeping.insert(index);
    Q_EMIT keepingChanged();
    // The coroutine receives only a pointer to the source, so the caller must keep the source
    // alive while the save runs.
    spawnOnMain(runKeep(chosen, *rec, std::move(msgs), &source, std::move(completion)));
}

QCoro::Task<> WriteSaves::runKeep(QList<int> chosen, JSONValue record, QList<GrammarMessage> messages,
                                  GrammarNotesSource* source, KeepCompletion completion)
{
    QPointer<WriteSaves> self(this);
    const quint64 generation = m_check.generation();
    QList<int> numbers;
    // The source counts changes from one: index 2 is sent as 3, and its entry in the reply is
    // looked up under 3.
    for (const int index : chosen)
        numbers.append(index + 1);
    // A fresh id for each attempt, so trying again after a failure sends a different one.
    const QString actionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    std::optional<KeepOutcome> outcome;
    try {
        auto pending = source->distill(std::move(record), numbers, std::move(messages), actionId);
        const KeepResult reply = co_await std::move(pending);
        if (!self || self->m_check.generation() != generation)
            co_return;
        bool keptAny = false;
        for (const int index : chosen) {
            // The progress mark goes whether or not the reply contains the change; a change left
            // out can be tried again.
            m_keeping.remove(index);
            if (reply.kept.contains(index + 1)) {
                m_kept.insert(index, reply.kept.value(index + 1));
                keptAny = true;
            }
        }
        if (keptAny)
            Q_EMIT keptChanged();
        // Only the changes of this call are judged. If two were sent and one came back, the
        // outcome is partly, though that one stays kept.
        const bool all =
            std::all_of(chosen.begin(), chosen.end(), [this](int index) { return m_kept.contains(index); });
        if (all) {
            // The hint goes with the first complete keep in the process, whatever the model; a
            // partial keep does not use it up.
            const bool hint = !keepHintShown;
            keepHintShown = true;
            outcome = KeepOutcome::kept(hint);
        } else {
            outcome = KeepOutcome::partly();
        }
    } catch (...) {
        // Every exception ends here, cancellation included, and unlike in runStar() each is
        // reported as a failure.
        if (!self || self->m_check.generation() != generation)
            co_return;
        for (const int index : chosen)
            m_keeping.remove(index);
        // The current exception exists only inside the handler, so it is captured before leaving
        // it.
        outcome = KeepOutcome::failed(std::current_exception());
    }
    // The marks are final before the completion runs, so it can read the state or start another
    // keep.
    Q_EMIT keepingChanged();
    if (completion)
        completion(*outcome);
}

void WriteSaves::saveSentence(WriteGroup group, QString meaning, RecordProvider record, GrammarNotesSource& source,
                              SentenceCompletion completion)
{
    const std::optional<WriteResult>& result = m_check.result();
    const QSet<int> undone = m_check.undoneChanges();
    // Ordinals and the corrected sentence come from the same set of undone changes, so they agree.
    // Both are fixed here, and undoing something during the save does not alter what is sent.
    const QList<int> ordinals = result ? SentenceGroups::ordinals(group, *result, undone) : QList<int>();
    const QString corrected = result ? SentenceGroups::keptSentence(group, *result, undone) : group.correctedSentence;
    const QString m = trimmed(meaning);
    // Nothing is sent for a sentence already saved or in progress, with no ordinals, without a
    // meaning after trimming, or too long. Without a result the ordinals are empty, so that case
    // ends here too.
    if (m_savedSentences.contains(group.group) || m_savingSentences.contains(group.group) || ordinals.isEmpty() ||
        m.isEmpty() || SentenceGroups::isTooLong(corrected))
        return;
    const std::optional<JSONValue> rec = record ? record() : std::nullopt;
    if (!rec)
        return;
    m_savingSentences.insert(group.group);
    Q_EMIT savingSentencesChanged();
    spawnOnMain(
        runSaveSentence(group.group, *rec, group.sentence, corrected, ordinals, m, &source, std::move(completion)));
}

QCoro::Task<> WriteSaves::runSaveSentence(int group, JSONValue record, QString sentence, QString corrected,
                                          QList<int> ordinals, QString meaning, GrammarNotesSource* source,
                                          SentenceCompletion completion)
{
    QPointer<WriteSaves> self(this);
    const quint64 generation = m_check.generation();
    std::optional<SentenceSaveOutcome> outcome;
    try {
        auto pending = source->saveSentence(std::move(record), sentence, corrected, ordinals, meaning);
        co_await std::move(pending);
        if (!self || self->m_check.generation() != generation)
            co_return;
        m_savingSentences.remove(group);
        m_savedSentences.insert(group);
        Q_EMIT savedSentencesChanged();
        // Read before the flag is set; the other order would never report a first save.
        const bool first = !hintShown();
        if (first)
            setHintShown();
        outcome = SentenceSaveOutcome::saved(first);
    } catch (...) {
        if (!self || self->m_check.generation() != generation)
            co_return;
        m_savingSentences.remove(group);
        outcome = SentenceSaveOutcome::failed(std::current_exception());
    }
    Q_EMIT savingSentencesChanged();
    if (completion)
        completion(*outcome);
}

void WriteSaves::resetKeepHintForTests()
{
    keepHintShown = false;
}

QVariantList WriteSaves::keptItems() const
{
    QVariantList items;
    // A QMap iterates its keys in ascending order, so no sorting is needed.
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        items.append(it.key());
    return items;
}

QVariantList WriteSaves::keepingItems() const
{
    return sortedItems(m_keeping);
}

QVariantList WriteSaves::starredItems() const
{
    return sortedItems(m_starred);
}

QVariantList WriteSaves::starringItems() const
{
    return sortedItems(m_starring);
}

QVariantList WriteSaves::savedSentenceItems() const
{
    return sortedItems(m_savedSentences);
}

QVariantList WriteSaves::savingSentenceItems() const
{
    return sortedItems(m_savingSentences);
}

QVariantList WriteSaves::keepRemainingItems() const
{
    const QList<int> keptKeys = m_kept.keys();
    QVariantList items;
    // Only finished keeps are passed as kept; changes still in progress are not subtracted here.
    for (const int change : GrammarKeep::keepable(keepCandidates(), QSet<int>(keptKeys.begin(), keptKeys.end())))
        items.append(change);
    return items;
}

} // namespace vantrop
