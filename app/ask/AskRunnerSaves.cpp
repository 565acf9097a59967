// Saving translations, quick notes, stars and whole answers of ask entries, and keeping grammar changes and
// sentences as grammar notes.
#include "app/ask/AskEntry.h"
#include "app/ask/AskHost.h"
#include "app/ask/AskRunner.h"
#include "app/ask/GrammarKeeping.h"
#include "app/write/KeepOutcome.h"
#include "app/write/SentenceSaveOutcome.h"
#include "capture/TextAssembler.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/language/NativeText.h"

#include <QHash>

namespace vantrop {

namespace {

// Both limits count UTF-16 units after white space is collapsed, and the limit itself still
// passes: 600 units can be saved as a translation, 601 cannot. A text of 800 can still be saved as
// a quick note.
constexpr qsizetype maxSaveLength = 600;
constexpr qsizetype maxQuickSaveLength = 1000;

using Snack = std::function<void(QString)>;

// The callback may be unset, and calling an empty std::function would throw.
void show(const Snack& snack, const QString& message)
{
    if (snack) {
        snack(message);
    }
}

QString saveFailedText(const char* key, std::exception_ptr error)
{
    return L::text(QString::fromLatin1(key), {{QStringLiteral("error"), AskRunner::failureText(std::move(error))}});
}

// The grammar card's output with white space collapsed; empty without a result.
QString collapsedOutput(const AskEntry& entry)
{
    return TextAssembler::collapseWhitespace(grammarOutput(*entry.grammarCard()->grammar()));
}

// The entry's writing record for `output`, built once per result and cached on the entry; none without a result or
// when the cached text does not parse.
std::optional<JSONValue> recordOf(AskEntry& entry, const QString& output)
{
    return parsedRecord(
        entry.grammarCard()->record().record(*entry.grammarCard()->grammar(), entry.text(), output, entry.source()));
}

// What the keep's steps learn before the request for its completion: the record id and each change's turn count.
struct KeepMemo {
    // Stays empty when the record has no string id; the completion then removes the ids of the
    // kept changes instead of setting them.
    std::optional<QString> recordId;
    // Keyed by change index. The counts are taken when the messages are gathered, so turns added
    // while the request runs are not counted as saved.
    QHash<int, int> turns;
};

} // namespace

// Builds what saveAll sends, for the answer and how-to-say families; other families, or a card
// with nothing to save yet, give none.
std::optional<ExpressionSave> AskEntryTexts::expressionSave() const
{
    const std::optional<AskFamily> kind = m_entry.family();
    if (kind == AskFamily::answer) {
        const std::optional<AskBest>& best = m_entry.answerCard()->best();
        const QList<AskWay> merged = AskService::mergedWays(best, m_entry.answerCard()->more());
        // The check must come before first(), which requires a non-empty list. From merged ways A,
        // B and C, A becomes the best and B and C the others; a single way leaves the others
        // empty.
        if (merged.isEmpty()) {
            return std::nullopt;
        }
        ExpressionSave expression;
        expression.question = TextAssembler::collapseWhitespace(m_entry.text());
        expression.best = merged.first();
        expression.others = merged.mid(1);
        // Ways can be present without a best, in which case the answer keeps its default.
        if (best) {
            expression.answer = best->answer;
        }
        return expression;
    }
    if (kind == AskFamily::howToSay) {
        const std::optional<ExpressBest>& phrasing = m_entry.express()->best();
        if (!phrasing) {
            return std::nullopt;
        }
        ExpressionSave expression;
        expression.question = m_entry.express()->askedText();
        // The best phrasing fills the note and leaves the middle field empty; the alternatives
        // below do the reverse, with their second line in the middle and no note.
        expression.best = AskWay{phrasing->best, QString(), phrasing->note};
        for (const ExpressLine& line : m_entry.express()->alternatives()) {
            expression.others.append(AskWay{line.english, line.sub, QString()});
        }
        return expression;
    }
    return std::nullopt;
}

void AskRunner::SaveNotices::failed(const QString& message) const
{
    show(snack, message);
}

// A set announce callback replaces the snack, so one save does not report itself twice.
void AskRunner::SaveNotices::saved(const SaveResult& result, const QString& message) const
{
    if (announce) {
        announce(result, message);
    } else {
        show(snack, message);
    }
}

// A missing host counts as not keeping a library, so the save methods can use host without another
// null test once this has passed.
bool AskRunner::keepsLibrary() const
{
    return host && host->keepsLibrary();
}

void AskRunner::saveTranslation(const Entry& entry)
{
    startSave(entry, SaveKind::translation);
}

void AskRunner::quickSave(const Entry& entry)
{
    startSave(entry, SaveKind::quick);
}

// Shared gate for translation and quick saves. The saved marks are separate, so one kind does not
// block the other afterwards, but the saving flag is common to both and to saveAll: only one of
// these requests runs at a time for an entry.
void AskRunner::startSave(const Entry& entry, SaveKind kind)
{
    if (!keepsLibrary() || entry->family() != AskFamily::translation) {
        return;
    }
    const bool quick = kind == SaveKind::quick;
    const QString text = TextAssembler::collapseWhitespace(entry->text());
    if (NativeText::looksNative(text, native()) ||
        (quick ? entry->saves()->quickSaved() : entry->saves()->savedToLibrary()) || entry->saves()->saving() ||
        text.size() > (quick ? maxQuickSaveLength : maxSaveLength)) {
        return;
    }
    // Set before the task is spawned, so a second click is turned away by the check above. runSave
    // clears it on success and on failure.
    entry->saves()->setSaving(true);
    // The host and the notices are copied out so the task does not need the runner itself, while
    // the captured entry stays alive until the task ends.
    AskHost* const saver = host;
    const SaveNotices shown = saveNotices();
    spawnOnMain(nullptr, [entry, kind, text, saver, shown] { return runSave(entry, kind, text, saver, shown); });
}

QCoro::Task<> AskRunner::runSave(Entry entry, SaveKind kind, QString text, AskHost* host, SaveNotices notices)
{
    const bool quick = kind == SaveKind::quick;
    SaveResult result;
    std::exception_ptr failure;
    try {
        QCoro::Task<SaveResult> saving = quick ? host->quickSave(text)
                                               : host->saveToLibrary(text, entry->translationCard()->translation(),
                                                                     entry->translationCard()->termType());
        result = co_await std::move(saving);
    } catch (...) {
        // The failure is kept rather than handled here, so the saving flag is cleared in one place
        // for both outcomes.
        failure = std::current_exception();
    }
    entry->saves()->setSaving(false);
    if (failure) {
        // A cancelled save ends quietly: no message appears and no saved mark is set, so it can be
        // tried again.
        if (!holds<CancellationError>(failure)) {
            notices.failed(saveFailedText(quick ? "snack.quickSaveFailed" : "snack.saveFailed", failure));
        }
        co_return;
    }
    // A queued result counts as saved too, so startSave refuses to send the same text again. Only
    // the message differs, and queued takes precedence over the quick wording.
    if (quick) {
        entry->saves()->setQuickSaved(true);
    } else {
        entry->saves()->setSavedToLibrary(true);
    }
    notices.saved(result, L::text(result.queued ? QStringLiteral("snack.queued")
                                  : quick       ? QStringLiteral("snack.quickSaved")
                                                : QStringLiteral("snack.saved")));
}

void AskRunner::starBest(const Entry& entry)
{
    const ExpressModel& card = *entry->express();
    if (!card.best() || card.bestSaved()) {
        return;
    }
    // The asked text is stored as the translation of the phrasing. The callback marks the star
    // only once the save has succeeded.
    saveStarred(entry, AskEntrySaves::starItem(AskEntrySaves::StarKind::best), card.best()->best, card.askedText(),
                card.best()->termType, [](AskEntry& saved) { saved.express()->setBestSaved(true); });
}

void AskRunner::starLine(const Entry& entry, const QUuid& id)
{
    // The line is looked up by id because it may no longer be on the card. The callback also keeps
    // only the id and finds the line again when the save ends.
    const std::optional<ExpressLine> line = entry->express()->line(id);
    if (!line || line->saved) {
        return;
    }
    saveStarred(entry, AskEntrySaves::starItem(AskEntrySaves::StarKind::line, line->idText()), line->english,
                line->meaning, std::nullopt, [id](AskEntry& saved) { saved.express()->markLineSaved(id); });
}

void AskRunner::starWay(const Entry& entry, const AskWay& way)
{
    // Ways are recognised by their English text, so two ways with the same wording share one saved
    // mark.
    if (entry->answerCard()->savedWays().contains(way.english)) {
        return;
    }
    // Copied because the callback runs after this call has returned, when the referenced way may
    // be gone.
    const QString english = way.english;
    saveStarred(entry, AskEntrySaves::starItem(AskEntrySaves::StarKind::way, english), english,
                TextAssembler::collapseWhitespace(entry->text()), std::nullopt,
                [english](AskEntry& saved) { saved.answerCard()->addSavedWay(english); });
}

void AskRunner::starTerm(const Entry& entry, const AskTerm& term)
{
    // Saved terms are listed apart from saved ways, so a saved way does not block a term with the
    // same English. A term is stored with its own meaning, where a way is stored with the entry's
    // question.
    if (entry->answerCard()->savedTerms().contains(term.english)) {
        return;
    }
    const QString english = term.english;
    saveStarred(entry, AskEntrySaves::starItem(AskEntrySaves::StarKind::term, english), english, term.meaning,
                std::nullopt, [english](AskEntry& saved) { saved.answerCard()->addSavedTerm(english); });
}

// Common path of all stars. The caller supplies the item key that guards against repeats and a
// callback that sets the matching mark. The entry's saving flag is not involved, so different
// items can be starred side by side or during a whole save.
void AskRunner::saveStarred(const Entry& entry, QString item, QString text, std::optional<QString> translation,
                            std::optional<QString> type, std::function<void(AskEntry&)> onSaved)
{
    // One star request per item at a time: a second click while one is in flight would save the text twice.
    if (!keepsLibrary() || entry->saves()->isStarring(item)) {
        return;
    }
    entry->saves()->setStarring(item, true);
    AskHost* const saver = host;
    const SaveNotices shown = saveNotices();
    spawnOnMain(nullptr, [entry, item, text, translation, type, onSaved, saver, shown] {
        return runStar(entry, item, text, translation, type, onSaved, saver, shown);
    });
}

QCoro::Task<> AskRunner::runStar(Entry entry, QString item, QString text, std::optional<QString> translation,
                                 std::optional<QString> type, std::function<void(AskEntry&)> onSaved, AskHost* host,
                                 SaveNotices notices)
{
    SaveResult result;
    std::exception_ptr failure;
    try {
        // The text is not moved, because the success message below still names it; the translation
        // and type are not needed again.
        QCoro::Task<SaveResult> saving = host->saveToLibrary(text, std::move(translation), std::move(type));
        result = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Released before the outcome is examined, so a failed or cancelled star can be clicked again.
    entry->saves()->setStarring(item, false);
    if (failure) {
        if (!holds<CancellationError>(failure)) {
            notices.failed(saveFailedText("snack.saveFailed", failure));
        }
        co_return;
    }
    onSaved(*entry);
    notices.saved(result, result.queued ? L::text(QStringLiteral("snack.queued"))
                                        : L::text(QStringLiteral("snack.savedTerm"), {{QStringLiteral("term"), text}}));
}

// Sends a whole answer or phrasing card as one expression. The saved-all mark sits on the answer
// card for both families, which is why it is tested there for how-to-say entries as well.
void AskRunner::saveAll(const Entry& entry)
{
    if (!keepsLibrary() || entry->answerCard()->savedAll() || entry->saves()->saving()) {
        return;
    }
    // Built before the saving flag is set, so an entry with nothing to save returns without
    // leaving the flag on.
    std::optional<ExpressionSave> expression = entry->texts().expressionSave();
    if (!expression) {
        return;
    }
    entry->saves()->setSaving(true);
    AskHost* const saver = host;
    const SaveNotices shown = saveNotices();
    spawnOnMain(nullptr, [entry, expression = std::move(*expression), saver, shown] {
        return runSaveExpression(entry, expression, saver, shown);
    });
}

QCoro::Task<> AskRunner::runSaveExpression(Entry entry, ExpressionSave expression, AskHost* host, SaveNotices notices)
{
    // Read before the wait, so the marks set afterwards go to the family the entry had when the
    // save began.
    const bool howToSay = entry->family() == AskFamily::howToSay;
    SaveResult result;
    std::exception_ptr failure;
    try {
        QCoro::Task<SaveResult> saving = host->saveExpression(expression);
        result = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    entry->saves()->setSaving(false);
    if (failure) {
        if (!holds<CancellationError>(failure)) {
            notices.failed(saveFailedText("snack.saveFailed", failure));
        }
        co_return;
    }
    entry->answerCard()->setSavedAll(true);
    if (howToSay) {
        ExpressModel& card = *entry->express();
        card.setBestSaved(true);
        // Iterates over a copy, since marking a line changes the same card the list comes from.
        const QList<ExpressLine> alternatives = card.alternatives();
        for (const ExpressLine& line : alternatives) {
            card.markLineSaved(line.id);
        }
    } else {
        // The marks follow the expression that was sent, not the card's present content, so ways
        // that arrived during the wait stay unmarked.
        entry->answerCard()->addSavedWay(expression.best.english);
        for (const AskWay& way : expression.others) {
            entry->answerCard()->addSavedWay(way.english);
        }
    }
    notices.saved(result, L::text(result.queued ? QStringLiteral("snack.queued") : QStringLiteral("ask.savedAll")));
}

// Keeps the chosen grammar changes through three callbacks: one supplies the record, one the
// messages of the change threads, and one handles the outcome. The output is fixed at the time of
// the call; the record and messages are read when their callbacks run.
void AskRunner::keep(const Entry& entry, QList<int> indices)
{
    if (!keepsLibrary() || !entry->grammarCard()->grammar()->hasResult()) {
        return;
    }
    const QString output = collapsedOutput(*entry);
    if (output.isEmpty()) {
        return;
    }
    // The callbacks hold the entry and the runner weakly and check them on each call, so a running
    // keep prolongs neither one's life.
    const std::weak_ptr<AskEntry> weak = entry;
    const QPointer<AskRunner> self(this);
    // Shared by all three callbacks: the first two fill it, and the completion reads it.
    const auto memo = std::make_shared<KeepMemo>();
    auto record = [weak, output, memo]() -> std::optional<JSONValue> {
        const Entry held = weak.lock();
        if (!held) {
            return std::nullopt;
        }
        std::optional<JSONValue> parsed = recordOf(*held, output);
        if (parsed) {
            const OptionalRef<JSONValue> id = parsed->member(u"id");
            if (id && id->isString()) {
                memo->recordId = *id->stringValue();
            }
        }
        return parsed;
    };
    auto messages = [weak, memo](const QList<int>& chosen) {
        const Entry held = weak.lock();
        if (!held) {
            return QList<GrammarMessage>();
        }
        const ChangeAskModel& threads = *held->grammarCard()->changeAsks();
        for (const int index : chosen) {
            const ChangeAsk* ask = threads.find(index);
            // A change without a thread is still entered, with 0 turns, because the completion
            // walks these entries to update the record ids.
            memo->turns.insert(index, ask ? ask->turnCount() : 0);
        }
        return threads.messages(chosen);
    };
    auto completion = [self, weak, memo](const KeepOutcome& outcome) {
        const Entry held = weak.lock();
        if (!self || !held) {
            return;
        }
        // A failure returns before the loop, leaving the record ids and saved turn counts as they
        // were.
        if (outcome.kind == KeepOutcome::Kind::failed) {
            self->showKeepFailure(outcome);
            return;
        }
        ChangeAskModel& threads = *held->grammarCard()->changeAsks();
        const QMap<int, int>& kept = held->grammarCard()->grammar()->check()->saves()->kept();
        for (auto it = memo->turns.cbegin(); it != memo->turns.cend(); ++it) {
            // Only changes that ended up kept are updated. With turn counts noted for 1 and 4 but
            // only 1 kept, 4 is skipped.
            if (!kept.contains(it.key())) {
                continue;
            }
            if (memo->recordId) {
                threads.setRecordId(it.key(), *memo->recordId);
            } else {
                threads.removeRecordId(it.key());
            }
            if (ChangeAsk* ask = threads.find(it.key())) {
                // The saved count never goes down here: 3 saved turns and a noted 2 stay 3, while
                // 1 saved and a noted 2 become 2.
                ask->notes()->setSavedTurns(std::max(ask->notes()->savedTurns(), it.value()));
            }
        }
        if (const std::optional<QString> message = outcome.message()) {
            show(self->snack, *message);
        }
    };
    keepGrammarItems(std::move(indices), std::move(record), std::move(messages), host->grammarNotes(),
                     std::move(completion), *entry->grammarCard()->grammar()->check());
}

// The message and the sign-in are independent: a failure can bring either, both or neither. The
// message is shown first, and the sign-in opens only if a login callback is set.
void AskRunner::showKeepFailure(const KeepOutcome& outcome) const
{
    if (const std::optional<QString> message = outcome.message()) {
        show(snack, *message);
    }
    if (outcome.needsLogin() && login) {
        login();
    }
}

// Keeps one sentence as a grammar note. Its meaning is settled now, while the record is produced
// later from the entry, or is none if the entry has gone by then.
void AskRunner::saveSentence(const Entry& entry, const WriteGroup& group)
{
    if (!keepsLibrary() || !entry->grammarCard()->grammar()->hasResult()) {
        return;
    }
    const QString output = collapsedOutput(*entry);
    if (output.isEmpty()) {
        return;
    }
    const WriteResultModel& check = *entry->grammarCard()->grammar()->check();
    const std::optional<WriteResult>& result = check.result();
    QString meaning = result ? SentenceGroups::meaning(group, *result) : QString();
    // The card's own meaning takes precedence only when this group is the result's single group
    // and the check is not clean; otherwise the meaning worked out for the group stays.
    if (result && !check.isClean() && result->singleGroup() == group && entry->grammarCard()->meaning()) {
        meaning = *entry->grammarCard()->meaning();
    }
    const std::weak_ptr<AskEntry> weak = entry;
    const QPointer<AskRunner> self(this);
    auto record = [weak, output]() -> std::optional<JSONValue> {
        const Entry held = weak.lock();
        return held ? recordOf(*held, output) : std::nullopt;
    };
    // Depends on the runner alone, so the message and the sign-in still come when the entry has
    // been removed in the meantime.
    auto completion = [self](const SentenceSaveOutcome& outcome) {
        const std::optional<QString> message = sentenceSaveMessage(outcome);
        if (message && self) {
            show(self->snack, *message);
        }
        if (self && outcome.needsLogin() && self->login) {
            self->login();
        }
    };
    saveGrammarSentence(group, std::move(record), std::move(meaning), host->grammarNotes(), std::move(completion),
                        *entry->grammarCard()->grammar()->check());
}

} // namespace vantrop
