// The object the card views call: every gesture reaches its closure with the entry's shared handle, the values the
// views pass as text are read back into the record's types, and what cannot be read back goes nowhere.
#include "app/ask/AskCardActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantrop {
namespace {

using Entry = std::shared_ptr<AskEntry>;

// What reached the record: the closure's name and its arguments as text.
struct Calls {
    // In call order, so a gesture that fires twice or reaches a second closure shows as an extra
    // element.
    QStringList list;
};

// Fills the closures with recorders that write to the shared list. The login closure is
// deliberately not set: one row of the table calls it to check that an empty closure is harmless.
AskCardActions recording(const std::shared_ptr<Calls>& calls, const Entry& expected)
{
    // Held weakly, so the recorders do not keep the entry alive. The comparison is by identity: an
    // equal-looking but different entry is recorded as another entry and fails the row.
    const auto note = [calls, weak = std::weak_ptr<AskEntry>(expected)](const Entry& entry, const QString& what) {
        calls->list.append(entry == weak.lock() ? what : QStringLiteral("another entry"));
    };
    AskCardActions a;
    // rawValue() turns the enum back into text, so a row can compare it with the name the view
    // passed in.
    a.redo = [note](const Entry& e, AskSwitch s) { note(e, QStringLiteral("redo ") + rawValue(s)); };
    a.pick = [note](const Entry& e, AskSwitch s) { note(e, QStringLiteral("pick ") + rawValue(s)); };
    a.retry = [note](const Entry& e) { note(e, QStringLiteral("retry")); };
    a.setMode = [note](const Entry& e, WriteMode m) { note(e, QStringLiteral("mode ") + rawValue(m)); };
    a.setScene = [note](const Entry& e, WriteScene s) { note(e, QStringLiteral("scene ") + rawValue(s)); };
    a.starLine = [note](const Entry& e, const QUuid& id) {
        note(e, QStringLiteral("line ") + id.toString(QUuid::WithoutBraces));
    };
    // The tag is recorded beside the text because the view passes just the text; seeing t1 or t2
    // proves that the full way was found on the card.
    a.starWay = [note](const Entry& e, const AskWay& w) { note(e, QStringLiteral("way ") + w.english + u'/' + w.tag); };
    a.starTerm = [note](const Entry& e, const AskTerm& t) {
        note(e, QStringLiteral("term ") + t.english + u'/' + t.meaning);
    };
    a.saveSentence = [note](const Entry& e, const WriteGroup& g) {
        note(e, QStringLiteral("sentence ") + g.correctedSentence);
    };
    // Works in two steps: the entry yields a set of thread actions, and their send then takes the
    // thread. The inner closure keeps the entry, so the record shows both which entry and which
    // thread were used.
    a.changeAsk = [note](const Entry& e) {
        ChangeAskActions actions;
        actions.send = [note, e](ChangeAsk* ask) { note(e, QStringLiteral("send ") + QString::number(ask->index())); };
        return actions;
    };
    // Copying concerns no entry, so this bypasses note and writes to the list directly.
    a.copy = [calls](const QString& text) { calls->list.append(QStringLiteral("copy ") + text); };
    return a;
}

// One entry with both an answer and a grammar result, so the whole table can run against it. The
// ways, the term and the group set here are what the rows look up by text or number.
Entry answered()
{
    Entry e = AskEntry::create({.text = QStringLiteral("q"), .card = AskCard::answer()});
    e->answerCard()->setBest(
        AskBest{false, QString(), QStringLiteral("a"), AskWay{QStringLiteral("First way."), QStringLiteral("t1"), {}}});
    // The second way sits here and the first in the best answer, so the rows for them cover both
    // places a way can come from.
    e->answerCard()->setMore(AskMore{{AskWay{QStringLiteral("Second way."), QStringLiteral("t2"), {}}},
                                     {AskTerm{QStringLiteral("term"), QStringLiteral("gloss")}},
                                     QString(),
                                     QString()});
    WriteResult result;
    result.corrected = QStringLiteral("Fixed.");
    WriteGroup group;
    // Deliberately not the group's position, which is 0: a lookup by index would fail the row that
    // asks for 7.
    group.group = 7;
    group.correctedSentence = QStringLiteral("Fixed.");
    result.groups = {group};
    WriteChange change;
    change.from = QStringLiteral("a");
    change.to = QStringLiteral("b");
    result.changes = {change};
    e->grammarCard()->grammar()->showResult(result, QStringLiteral("Fixd."), WriteMode::fix, QStringLiteral("k"), {},
                                            false);
    return e;
}

TEST(AskCardActionsObject, GesturesReachTheRecordInItsTypes)
{
    // Holds the entry for the whole test; the gestures get the raw pointer, as views pass it,
    // while the closures receive the shared handle.
    const Entry entry = answered();
    auto calls = std::make_shared<Calls>();
    AskCardActionsObject object;
    object.setActions(recording(calls, entry));
    AskEntry* e = entry.get();
    // A fresh id that is never added to the entry: the row expects it to arrive anyway, so the
    // text is parsed, not looked up.
    const QUuid line = QUuid::createUuid();
    // The index 3 is what the recorder writes, giving the expected send 3.
    ChangeAsk thread(3, QStringLiteral("x"), QStringLiteral("y"));

    struct Case {
        const char* name;
        std::function<void()> gesture;
        QString reached; // empty: nothing reached the record
    };
    // Good and bad input are paired: formal reaches the record while Formal does not, so names are
    // matched by case. Rows with an empty expectation also cover a null entry and a null thread.
    for (const Case& c : std::initializer_list<Case>{
             {"a switch by name", [&] { object.redo(e, QStringLiteral("grammar")); }, QStringLiteral("redo grammar")},
             {"an unknown switch", [&] { object.redo(e, QStringLiteral("shout")); }, QString()},
             {"a choice", [&] { object.pick(e, QStringLiteral("ask")); }, QStringLiteral("pick ask")},
             {"a mode", [&] { object.setMode(e, QStringLiteral("formal")); }, QStringLiteral("mode formal")},
             {"an unknown mode", [&] { object.setMode(e, QStringLiteral("Formal")); }, QString()},
             {"a scene", [&] { object.setScene(e, QStringLiteral("chat")); }, QStringLiteral("scene chat")},
             {"a line by its id", [&] { object.starLine(e, line.toString(QUuid::WithoutBraces)); },
              QStringLiteral("line ") + line.toString(QUuid::WithoutBraces)},
             {"a line id that is none", [&] { object.starLine(e, QStringLiteral("nope")); }, QString()},
             {"the best's way by its text", [&] { object.starWay(e, QStringLiteral("First way.")); },
              QStringLiteral("way First way./t1")},
             {"a further way by its text", [&] { object.starWay(e, QStringLiteral("Second way.")); },
              QStringLiteral("way Second way./t2")},
             {"a way the card does not have", [&] { object.starWay(e, QStringLiteral("Third way.")); }, QString()},
             {"a term by its text", [&] { object.starTerm(e, QStringLiteral("term")); },
              QStringLiteral("term term/gloss")},
             {"a sentence group by its number", [&] { object.saveSentence(e, 7); }, QStringLiteral("sentence Fixed.")},
             {"a group the result does not have", [&] { object.saveSentence(e, 1); }, QString()},
             {"a change question through the entry's thread actions", [&] { object.sendChangeAsk(e, &thread); },
              QStringLiteral("send 3")},
             {"a change question without a thread", [&] { object.sendChangeAsk(e, nullptr); }, QString()},
             {"a closure the window left empty", [&] { object.login(e); }, QString()},
             {"no entry", [&] { object.retry(nullptr); }, QString()},
             {"a text", [&] { object.copy(QStringLiteral("hi")); }, QStringLiteral("copy hi")},
         }) {
        SCOPED_TRACE(c.name);
        // The list is shared by all rows; without clearing it, a row would also see the calls of
        // those before it.
        calls->list.clear();
        c.gesture();
        // An empty expectation becomes an empty list, not a list with one empty string, so a
        // gesture that should go nowhere must record nothing at all.
        EXPECT_EQ(calls->list, c.reached.isEmpty() ? QStringList() : QStringList{c.reached});
    }
}

} // namespace
} // namespace vantrop
