// A bubble's result taken over into a new ask entry without asking the server again, and the entries that waited for
// a sign-in started again.
#include "app/ask/AskRunner.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskHost.h"
#include "app/ask/ChangeAsk.h"
#include "app/cards/FollowupModel.h"
#include "app/write/WriteResultModel.h"
#include "capture/TextAssembler.h"
#include "core/foundation/JSONParser.h"
#include "core/language/AskFlow.h"

#include <QTimer>

namespace vantrop {

namespace {

// Only clipboard captures look at the grammar tab: a screen capture taken with that tab open is
// still a screenshot. Manual and recent captures break out to the shared typed result.
AskOrigin handOverOrigin(const HandOverSource& model)
{
    switch (model.source.kind) {
    case CaptureKind::clipboard:
        return model.grammarTab ? AskOrigin::grammarKey : AskOrigin::copied;
    case CaptureKind::screen:
        return AskOrigin::screenshot;
    case CaptureKind::manual:
    case CaptureKind::recent:
        break;
    }
    return AskOrigin::typed;
}

// The member "id" of the writing-record JSON text when it is a string.
std::optional<QString> recordId(const std::optional<QString>& json)
{
    if (!json) {
        return std::nullopt;
    }
    // A parse that throws ends like a missing or non-string id, so unreadable record text costs
    // the id but does not stop the hand-over.
    try {
        const JSONValue record = JSONParser::parse(*json);
        if (const OptionalRef<JSONValue> id = record.member(QStringLiteral("id"))) {
            if (const OptionalRef<QString> text = id->stringValue()) {
                return *text;
            }
        }
    } catch (...) {
    }
    return std::nullopt;
}

// The grammar card of the bubble copied onto the entry's own card.
void copyGrammar(AskEntry& entry, const GrammarModel& from, const GrammarRecordCache* record)
{
    GrammarModel& grammar = *entry.grammarCard()->grammar();
    // The source result is dereferenced below without a test, so the caller must have checked it
    // first, as handOver does.
    const WriteResultModel& fromCheck = *from.check();
    WriteResultModel& check = *grammar.check();
    grammar.setMode(from.mode());
    grammar.setScene(from.scene());
    check.apply(*fromCheck.result(), fromCheck.resultFor(), fromCheck.resultMode());
    check.takeMarks(fromCheck);
    check.whyPanel()->setWhyOpen(fromCheck.whyPanel()->whyOpen());
    grammar.setResultKey(from.resultKey());
    grammar.setEdges(from.edges());
    grammar.setCrlf(from.crlf());
    // The phase turns to Done after the result, marks, key and edges are in place, so code that
    // reacts to it finds a filled check.
    grammar.setPhase(GrammarModel::Phase::Done);
    if (record) {
        entry.grammarCard()->record() = *record;
        const std::optional<QString> id = recordId(record->json());
        ChangeAskModel& asks = *entry.grammarCard()->changeAsks();
        // Every change already kept is tied to the copied record. With kept indices 0 and 2 and
        // the id "r7", both asks get "r7" and index 1 is left alone; without a readable id, the
        // ids at 0 and 2 are removed.
        for (const int index : check.saves()->kept().keys()) {
            if (id) {
                asks.setRecordId(index, *id);
            } else {
                asks.removeRecordId(index);
            }
        }
    }
    // An empty meaning becomes no meaning, because saveSentence prefers the card's meaning
    // whenever one is present and would otherwise replace a sentence's meaning with empty text.
    const QString meaning = fromCheck.result()->meaning;
    entry.grammarCard()->setMeaning(meaning.isEmpty() ? std::nullopt : std::optional<QString>(meaning));
}

} // namespace

// Tries the bubble's results in a fixed order: grammar, then phrasings, then translation, and last
// an ordinary routed ask. Returns null when the bubble shows a notice or has no normalized text.
// Each entry is configured before its cards are filled or a request starts.
AskRunner::Entry AskRunner::handOver(const HandOverSource& model)
{
    if (model.notice || model.normalizedText.isEmpty()) {
        return nullptr;
    }
    const AskOrigin origin = handOverOrigin(model);
    if (model.grammarTab) {
        Entry entry = AskEntry::create(
            {model.text, origin, model.source, std::nullopt, model.target, false, AskCard::grammar(), false});
        configure(entry);
        const GrammarModel* grammar = model.grammar;
        // Without a finished result there is nothing to copy, so the grammar card is started as a
        // normal request.
        if (!grammar || !grammar->hasResult() || !grammar->check()->result()) {
            start(entry, AskCard::grammar());
            return entry;
        }
        copyGrammar(*entry, *grammar, model.record);
        entry->request()->setPhase(AskPhase::done());
        entry->followup()->sync();
        return entry;
    }

    const QString& text = model.normalizedText;
    // The text is its own context unless the collapsed surroundings contain it exactly, case
    // included. For the text "used to it", surroundings of "get  used to it" give "get used to
    // it"; surroundings without the phrase leave "used to it".
    std::optional<QString> context = text;
    if (model.context && !model.context->isEmpty()) {
        const QString collapsed = TextAssembler::collapseWhitespace(*model.context);
        if (collapsed.contains(text)) {
            context = collapsed;
        }
    }

    if (model.translated && model.isExpress && model.express && model.express->best()) {
        Entry entry = AskEntry::create(
            {text, origin, model.source, context, std::nullopt, false, AskCard::howToSay(text), false});
        configure(entry);
        const ExpressModel& from = *model.express;
        // Held by value because copyMore later compares it with the source's best, to tell whether
        // the source still shows the phrasing taken over here.
        const std::optional<ExpressBest> best = from.best();
        ExpressModel& express = *entry->express();
        express.begin(*best, from.asked());
        express.setBestSaved(from.bestSaved());
        entry->request()->setPhase(AskPhase::done());
        // The bubble's model and the entry are both held weakly, so waiting for the remaining
        // phrasings keeps neither alive.
        const QPointer<ExpressModel> source(model.express);
        const std::weak_ptr<AskEntry> weak = entry;
        if (from.pending()) {
            // The first later value that is false; the copy runs on a later turn, not inside the delivery, and not
            // once a new run of the entry has ended the wait.
            AskEntry* receiver = entry.get();
            const int seq = entry->request()->seq();
            // The handler must disconnect itself, but connect() returns the connection only after
            // the lambda is built. The shared holder is filled afterwards and read when the
            // handler runs.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(model.express, &ExpressModel::pendingChanged, receiver,
                                           [receiver, seq, source, weak, best, connection] {
                                               if (!source || source->pending()) {
                                                   return;
                                               }
                                               // Disconnected before the copy is queued, so a later
                                               // change of the pending state cannot queue a second
                                               // one.
                                               QObject::disconnect(*connection);
                                               const auto copy = [receiver, seq, source, weak, best] {
                                                   // If the run was 3 at the hand-over and is 4 by now,
                                                   // the copy is dropped and the newer run's card stays
                                                   // untouched.
                                                   if (receiver->request()->seq() == seq) {
                                                       copyMore(weak, source, best);
                                                   }
                                               };
                                               // With the receiver as context, Qt discards the
                                               // queued call if the entry is destroyed first, so
                                               // the raw pointer is not used after its end.
                                               QMetaObject::invokeMethod(receiver, copy, Qt::QueuedConnection);
                                           });
            entry->request()->setWaiting(*connection);
        } else {
            copyMore(weak, source, best);
        }
        entry->followup()->sync();
        return entry;
    }

    if (model.translated && model.translation) {
        Entry entry =
            AskEntry::create({text, origin, model.source, context, std::nullopt, false, AskCard::translation(), false});
        configure(entry);
        entry->translationCard()->setTranslation(model.translation);
        entry->translationCard()->setTermType(model.termType);
        entry->translationCard()->setToEnglish(model.isNativeInput);
        // No clipping stays an empty optional, which the card publishes as -1; a length of 600 is
        // passed on as 600.
        entry->translationCard()->setClippedLength(model.clippedLength ? std::optional<int>(int(*model.clippedLength))
                                                                       : std::nullopt);
        entry->request()->setPhase(AskPhase::done());
        entry->followup()->sync();
        return entry;
    }

    Entry entry = AskEntry::create(
        {text, origin, model.source, context, std::nullopt, false, AskFlow::pastedCard(text, native()), false});
    configure(entry);
    route(entry);
    return entry;
}

// Completes a taken-over phrasing card with the source's remaining content. If the source is gone
// or its best phrasing has changed since the hand-over, its lines may belong to another phrasing,
// so the card is marked failed instead. A vanished entry needs nothing.
void AskRunner::copyMore(std::weak_ptr<AskEntry> entry, QPointer<ExpressModel> source, std::optional<ExpressBest> best)
{
    const Entry held = entry.lock();
    if (!held) {
        return;
    }
    ExpressModel& express = *held->express();
    if (!source || source->best() != best) {
        express.markFailed();
        return;
    }
    express.takeMore(*source);
    held->followup()->sync();
}

// Entries in other phases are left as they are. One that already has a card restarts that card;
// one without goes through route.
void AskRunner::resumeAfterLogin(const QList<Entry>& entries)
{
    for (const Entry& entry : entries) {
        if (entry->request()->phase() != AskPhase::needLogin()) {
            continue;
        }
        if (const std::optional<AskCard> card = entry->card()) {
            start(entry, *card);
        } else {
            route(entry);
        }
    }
}

} // namespace vantrop
