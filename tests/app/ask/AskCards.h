// Ask entries of every card family in the states the card views show, for the card view tests.
#pragma once

#include "app/ask/AskEntry.h"
#include "core/language/Followup.h"
#include "core/writing/GrammarNotesClient.h"
#include "core/writing/WriteResult.h"
#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <QString>

#include <memory>

namespace vantrop::test {

using EntryPtr = std::shared_ptr<AskEntry>;

// This one draft is the entry's text, the checked source and the tail of the result key in
// grammarEntry, and the `from` words of appleResult are taken from it. Change it and those changes
// together.
inline const QString grammarDraft = QStringLiteral("i has a apple and i eats it the every day");

// The kind is fixed to "grammar". An empty `to` stands for a deletion: ("the", "") drops the word
// from the draft.
inline WriteChange askChange(const char* from, const char* to, const char* note)
{
    WriteChange c;
    c.from = QString::fromUtf8(from);
    c.to = QString::fromUtf8(to);
    c.kind = QStringLiteral("grammar");
    c.note = QString::fromUtf8(note);
    return c;
}

// Replacements, an insertion and a deletion in one sentence.
inline WriteResult appleResult()
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple, and I eat it every day.");
    result.meaning = QStringLiteral("我每天都吃一个苹果。");
    // The position in this list is the index that KeepNotes::keep takes, so index 1 is "has" to
    // "have". Reordering the list changes which correction a test keeps.
    result.changes = {
        askChange("i", "I", "\"I\" is always a capital letter."),
        askChange("has", "have", "\"I\" takes \"have\"."),
        askChange("a", "an", "\"Apple\" starts with a vowel sound."),
        askChange("the", "", "No article before \"every\"."),
    };
    result.sentenceCount = 1;
    return result;
}

// A check that found nothing to correct: `corrected` equals the input, and the changes and meaning
// keep their defaults.
inline WriteResult cleanResult(const QString& text)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = text;
    result.sentenceCount = 1;
    return result;
}

// With an empty optional the entry is created without a card. The builders below pass the card
// kind first and then fill the matching card through its accessor, so the two have to agree.
inline EntryPtr makeEntry(QString text, std::optional<AskCard> card, AskOrigin origin = AskOrigin::typed)
{
    AskEntry::Init init;
    init.text = std::move(text);
    init.origin = origin;
    init.card = std::move(card);
    return AskEntry::create(std::move(init));
}

// A follow-up context for the entry, so that the card offers its follow-up toggle.
inline void offerFollowups(AskEntry& entry)
{
    FollowupHooks hooks;
    const QString source = entry.text();
    // The hook captures a copy of the text, not the entry, so it holds no reference to the entry
    // and keeps returning the text as it was at this call.
    hooks.context = [source] {
        return std::optional<FollowupContext>(
            FollowupContext{FollowupKinds::translate, source, QStringLiteral("result"), QStringLiteral("general")});
    };
    entry.followup()->setHooks(std::move(hooks));
    entry.followup()->sync();
}

inline EntryPtr translationEntry(QString text = QStringLiteral("The meeting has been moved to Thursday afternoon."))
{
    EntryPtr entry = makeEntry(std::move(text), AskCard::translation(), AskOrigin::pasted);
    entry->translationCard()->setTranslation(QStringLiteral("会議は木曜日の午後に変更されました。"));
    // The phase turns to done after the translation is set, so whatever reacts to the phase finds
    // the content in place. The other builders keep the same order.
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

inline ExpressBest expressBest()
{
    // The fields are filled by position, so a change to their order in ExpressBest has to be
    // followed here.
    return ExpressBest{QStringLiteral("ja"), QStringLiteral("How do you say お疲れ様?"),
                       QStringLiteral("Thanks for all your hard work."),
                       QStringLiteral("A warm thank-you at the end of a working day."), QStringLiteral("sentence")};
}

inline ExpressMore expressMore()
{
    ExpressMore more;
    // The last alternative has no label and the last term below has no explanation, which covers
    // rows with a missing second part.
    more.alternatives = {{QStringLiteral("Good job today."), QStringLiteral("casual")},
                         {QStringLiteral("You must be exhausted."), QStringLiteral("friendly")},
                         {QStringLiteral("I appreciate your effort."), QString()}};
    more.terms = {{QStringLiteral("hard work"), QStringLiteral("努力")}, {QStringLiteral("appreciate"), QString()}};
    more.tip = QStringLiteral("Between colleagues a simple “See you tomorrow!” often does the same job.");
    return more;
}

// A how-to-say entry: the best phrasing only, waiting for the second stage.
inline EntryPtr howToSayEntry()
{
    EntryPtr entry =
        makeEntry(QStringLiteral("「お疲れ様」は英語で何と言う？"), AskCard::howToSay(QStringLiteral("お疲れ様")));
    // Only the first stage is handed over. A test that needs the second one passes expressMore()
    // itself.
    entry->express()->begin(expressBest(), entry->text());
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

inline AskBest answerBest()
{
    return AskBest{false, QStringLiteral("difference"),
                   QStringLiteral("“Affect” is usually a verb (to influence); “effect” is usually a noun (a result)."),
                   AskWay{QStringLiteral("The news affected her mood."), QStringLiteral("verb"), QString()}};
}

// The second reply with `ways` further ways (at most 3).
inline AskMore answerMore(int ways = 2)
{
    AskMore more;
    const QList<AskWay> all = {
        {QStringLiteral("The effect was immediate."), QStringLiteral("noun"), QStringLiteral("Effect: the result.")},
        {QStringLiteral("Nothing can effect a change overnight."), QStringLiteral("rare"),
         QStringLiteral("As a verb “effect” means to bring about.")},
        {QStringLiteral("Cold weather affects everyone differently."), QString(), QString()},
    };
    // mid() cuts from the front and stops at the end of the list: 2 gives the "noun" and "rare"
    // ways, 0 gives none, and 5 would still give three. The third way has neither label nor note.
    more.ways = all.mid(0, ways);
    more.terms = {{QStringLiteral("affect"), QStringLiteral("to influence")},
                  {QStringLiteral("effect"), QStringLiteral("a result")}};
    more.tip = QStringLiteral("A for action (affect, a verb), E for end result (effect, a noun).");
    // The detail mixes a dash bullet, a blank line, a "•" bullet with a trailing space and a plain
    // last line, so that a view has to cope with each form.
    more.detail = QStringLiteral("- Affect: to influence something\n\n• Effect: the result of a change \n"
                                 "Both sound alike in fast speech.");
    return more;
}

// With `more` false the card holds the first reply alone, and `ways` has no effect.
inline EntryPtr answerEntry(int ways = 2, bool more = true)
{
    EntryPtr entry = makeEntry(QStringLiteral("What is the difference between affect and effect?"), AskCard::answer());
    entry->answerCard()->setBest(answerBest());
    if (more)
        entry->answerCard()->setMore(answerMore(ways));
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

inline EntryPtr grammarEntry(AskOrigin origin = AskOrigin::typed)
{
    EntryPtr entry = makeEntry(grammarDraft, AskCard::grammar(), origin);
    // The key joins the mode, "general" and the draft with bars, and its first part matches the
    // WriteMode::fix passed before it.
    entry->grammarCard()->grammar()->showResult(appleResult(), grammarDraft, WriteMode::fix,
                                                QStringLiteral("fix|general|") + grammarDraft, {}, false);
    // The card gets its meaning separately from the result, with the same sentence as in
    // appleResult, so edit both together.
    entry->grammarCard()->setMeaning(QStringLiteral("我每天都吃一个苹果。"));
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

// The grammar notes over a scripted transport, to keep a change as the keep flow does.
struct KeepNotes {
    // The server is declared before the client because members are built in this order and the
    // client needs server.api. Destruction runs in reverse, so the client goes first.
    SignedInApi server;
    GrammarNotesClient client{server.api};

    // Keeps the change as a grammar note (the distiller and the records store both answer).
    void keep(WriteResultModel& check, int change)
    {
        // Both replies are queued before the keep starts, so each request finds its answer
        // waiting.
        server.transport->enqueue(ApiClient::apiPrefix + QStringLiteral("/ai/grammar-distill"),
                                  FakeTransport::ok(JSONValue::object({})));
        JSONArray points;
        // The `change` index counts from 0 but the ordinal from 1: keeping change 0 is answered
        // with ordinal 1.
        points.push_back(
            JSONValue::object({{QStringLiteral("ordinal"), change + 1}, {QStringLiteral("occurrences"), 1}}));
        server.transport->enqueue(ApiClient::apiPrefix + QStringLiteral("/writing/records"),
                                  FakeTransport::ok(JSONValue::object({{QStringLiteral("points"), points}})));
        check.saves()->keep(
            {change}, [] { return std::optional<JSONValue>(JSONValue::object({})); },
            [](const QList<int>&) { return QList<GrammarMessage>{}; }, client, [](KeepOutcome) {});
        // The wait watches the model's own kept state, since the outcome callback above ignores
        // its argument.
        runUntil([&] { return check.saves()->isKept(change); });
    }
};

} // namespace vantrop::test
