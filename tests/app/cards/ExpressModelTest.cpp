/*
 * Exercises the two stages of the card model: begin() stores the best phrasing with the asked text
 * and leaves the card waiting, then applyMore() fills alternatives, terms and tip and ends the
 * wait. The results are read back through the getters, copyText() and englishText(), which all
 * draw on the same state. Saved marks and the failed flag belong to that state too and go when
 * begin() runs again. The free functions for joining and classifying English lines are checked
 * directly with tables, and gestures by recording what the installed actions receive.
 */
#include "app/cards/ExpressModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vantrop {
namespace {

// The parameter order differs from the aggregate's: best comes first here but is the third member,
// after the fixed "zh" and ask. A call with one argument leaves ask and note null.
ExpressBest bestOf(const QString& best, const QString& ask = {}, const QString& note = {})
{
    return {QStringLiteral("zh"), ask, best, note, std::nullopt};
}

// Reduces the lines to their English text in model order, so a comparison covers number and order
// but not sub, meaning or id.
QStringList english(const QList<ExpressLine>& lines)
{
    QStringList texts;
    for (const ExpressLine& line : lines)
        texts.append(line.english);
    return texts;
}

TEST(ExpressModel, ApplyMoreWithoutFirstStageLeavesTheCardEmpty)
{
    ExpressModel model;
    // All three parts carry content, so accepting any one of them without a best phrasing would
    // show up in the checks below.
    model.applyMore(
        {{{QStringLiteral("Hi."), {}}}, {{QStringLiteral("hi"), QStringLiteral("你好")}}, QStringLiteral("t")});
    EXPECT_FALSE(model.hasBest());
    EXPECT_TRUE(model.alternatives().isEmpty());
    EXPECT_TRUE(model.terms().isEmpty());
    EXPECT_TRUE(model.tip().isEmpty());
    EXPECT_FALSE(model.pending());
    EXPECT_TRUE(model.copyText().isEmpty());
    EXPECT_TRUE(model.englishText().isEmpty());
}

// Alternatives are compared with the best phrasing without regard to letter case, runs of blanks
// or end marks, and the limit of three applies after that filter. In the first case five come in,
// the repeat drops out, the next three fill the places and "File, please." is left over. Limiting
// first would show just two.
TEST(ExpressModel, AlternativesRepeatingTheBestPhrasingNeverTakeAPlace)
{
    struct Case {
        const char* name;
        QStringList alternatives;
        QStringList shown;
    };
    const QString best = QStringLiteral("Could you send me the file?");
    for (const Case& c : std::initializer_list<Case>{
             {"other letter case first, then four",
              {"could you SEND me the file?", "Send it over, please.", "Can I have the file?", "Mind sharing it?",
               "File, please."},
              {"Send it over, please.", "Can I have the file?", "Mind sharing it?"}},
             {"extra blanks and other end marks",
              {"Could  you send me\tthe file!", " Could you send me the file ", "Could you send me the file?!.",
               "Pass me the file."},
              {"Pass me the file."}},
             {"a longer phrasing is kept",
              {"Could you send me the file today?"},
              {"Could you send me the file today?"}},
             {"none", {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        ExpressModel model;
        // applyMore() is ignored without a best phrasing, so begin() has to come first in every
        // case.
        model.begin(bestOf(best), QStringLiteral("请把文件发给我"));
        ExpressMore more;
        for (const QString& text : c.alternatives)
            more.alternatives.append({text, QStringLiteral("casual")});
        model.applyMore(more);
        EXPECT_EQ(english(model.alternatives()), c.shown);
        // The wait ends even when the second stage brings nothing, as in the "none" case, where
        // alternatives, terms and tip are all empty.
        EXPECT_FALSE(model.pending());
    }
}

TEST(ExpressModel, LinesCarryTheirMeaningAndFreshIds)
{
    ExpressModel model;
    model.begin(bestOf(QStringLiteral("Good morning."), QStringLiteral("How to greet in the morning")),
                QStringLiteral("早上好"));
    ExpressMore more{{{QStringLiteral("Morning!"), QStringLiteral("casual")}},
                     {{QStringLiteral("good morning"), QStringLiteral("早上好")},
                      {QStringLiteral("Good morning."), QStringLiteral("早上好。")},
                      {QStringLiteral("morning"), QStringLiteral("早晨")},
                      {QStringLiteral("greet"), QStringLiteral("问候")}},
                     QStringLiteral("Use it until noon.")};
    model.applyMore(more);
    ASSERT_EQ(model.alternatives().size(), 1);
    EXPECT_EQ(model.alternatives()[0].sub, QStringLiteral("casual"));
    // An alternative arrives with just a text and a tag; its meaning is the restatement that was
    // given to begin(). A term keeps the meaning it came with.
    EXPECT_EQ(model.alternatives()[0].meaning, QStringLiteral("How to greet in the morning"));
    // Terms are not filtered against the best phrasing; only the first three remain.
    EXPECT_EQ(english(model.terms()), (QStringList{QStringLiteral("good morning"), QStringLiteral("Good morning."),
                                                   QStringLiteral("morning")}));
    EXPECT_EQ(model.terms()[2].meaning, QStringLiteral("早晨"));
    EXPECT_EQ(model.tip(), QStringLiteral("Use it until noon."));
    QSet<QUuid> ids;
    for (const ExpressLine& line : model.alternatives() + model.terms())
        ids.insert(line.id);
    // One alternative and three terms make four, so ids are unique across both lists and not just
    // within one.
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains(QUuid()));

    // The same answer again makes new lines.
    const QUuid first = model.terms()[0].id;
    model.applyMore(more);
    // An id is not derived from the text, so one kept from before the second applyMore() no longer
    // matches this line although its English is the same.
    EXPECT_NE(model.terms()[0].id, first);
}

TEST(ExpressModel, AskedTextPrefersTheServicesRestatement)
{
    ExpressModel model;
    EXPECT_TRUE(model.askedText().isEmpty());
    model.begin(bestOf(QStringLiteral("Thanks."), QString()), QStringLiteral("谢谢"));
    // The restatement is empty here, so the text the user entered, begin()'s second argument,
    // takes its place.
    EXPECT_EQ(model.askedText(), QStringLiteral("谢谢"));
    // begin() on a card that still waits for its second stage is allowed and replaces what the
    // first call stored.
    model.begin(bestOf(QStringLiteral("Thanks."), QStringLiteral("Saying thanks")), QStringLiteral("谢谢"));
    EXPECT_EQ(model.askedText(), QStringLiteral("Saying thanks"));
    model.reset();
    EXPECT_TRUE(model.askedText().isEmpty());
}

// Lines are trimmed, empty ones and repeats in other letter case dropped, and the separator
// depends on how the preceding line ends: a space after an end mark, otherwise a semicolon and a
// space. So "fine" gets "; " after it, while "ok…" gets a space, because the ellipsis counts as an
// end mark.
TEST(ExpressModel, JoinEnglishLines)
{
    struct Case {
        const char* name;
        QStringList lines;
        QString joined;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a full stop, a bare line and its repeat in other case", {"I see.", "got it", "Got It"}, "I see. got it"},
             {"empty and blank lines dropped", {"", "  \n", "Hi!", "\tthere  "}, "Hi! there"},
             {"a bare line joined with a semicolon",
              {"no worries", "fine", "ok…", "sure?"},
              "no worries; fine; ok… sure?"},
             {"nothing", {}, ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joinEnglishLines(c.lines), c.joined);
    }
}

TEST(ExpressModel, EnglishTextJoinsBestAlternativesAndTerms)
{
    ExpressModel model;
    model.begin(bestOf(QStringLiteral("Take care!")), QStringLiteral("保重"));
    model.applyMore({{{QStringLiteral("Look after yourself"), {}}, {QStringLiteral(" "), {}}},
                     {{QStringLiteral("take care"), QStringLiteral("保重")}, {QStringLiteral("care"), {}}},
                     {}});
    // The term "take care" stays next to "Take care!": joining ignores letter case but not end
    // marks, unlike the filter on alternatives. The blank alternative leaves no trace.
    EXPECT_EQ(model.englishText(), QStringLiteral("Take care! Look after yourself; take care; care"));
    const QList<std::pair<QString, QString>> kinds = model.linesWithKind();
    // Two alternatives and two terms: the best phrasing is not listed, and the blank alternative
    // keeps its row at index 1, though englishText() drops it.
    ASSERT_EQ(kinds.size(), 4);
    EXPECT_EQ(kinds[0], std::pair(QStringLiteral("Look after yourself"), QStringLiteral("phrase")));
    EXPECT_EQ(kinds[2], std::pair(QStringLiteral("take care"), QStringLiteral("phrase")));
    EXPECT_EQ(kinds[3], std::pair(QStringLiteral("care"), QStringLiteral("word")));
}

// The kind depends on the trimmed text. None or one word is a word; an end mark on several words
// makes a sentence, and so do seven words without a mark; two or four unmarked words are a phrase.
TEST(ExpressModel, EnglishLineKind)
{
    struct Case {
        const char* text;
        const char* kind;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", "word"},
             {"hello", "word"},
             {"  hello  ", "word"},
             {"see you later then", "phrase"},
             {"see you later then.", "sentence"},
             {"see you later then?", "sentence"},
             {"one two three four five six seven", "sentence"},
             {"see you ", "phrase"},
             {"one two three four five!", "sentence"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(englishLineKind(QString::fromUtf8(c.text)), QLatin1String(c.kind));
    }
}

// A section without content leaves out its heading too. A note goes in parentheses, a tag in
// square brackets and a meaning after an equals sign, and an empty one takes its punctuation with
// it.
TEST(ExpressModel, CopyText)
{
    struct Case {
        const char* name;
        ExpressBest best;
        ExpressMore more;
        QString text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"only a best phrasing", bestOf("Hello."), {}, "Best: Hello."},
             {"a note and one tagged alternative",
              bestOf("Hello.", {}, "neutral"),
              {{{"Hi!", "casual"}}, {}, {}},
              "Best: Hello. (neutral)\nOther ways to say it:\n- Hi! [casual]"},
             {"terms with and without a gloss, and a tip",
              bestOf("Hello."),
              {{{"Hey", ""}}, {{"hello", "你好"}, {"hey", ""}}, "Smile."},
              "Best: Hello.\nOther ways to say it:\n- Hey\nKey words:\n- hello = 你好\n- hey\nTip: Smile."},
         }) {
        SCOPED_TRACE(c.name);
        ExpressModel model;
        model.begin(c.best, QStringLiteral("你好"));
        // The first case skips the second stage, so its text is read while the card is still
        // pending.
        if (!c.more.alternatives.isEmpty() || !c.more.terms.isEmpty() || !c.more.tip.isEmpty())
            model.applyMore(c.more);
        EXPECT_EQ(model.copyText(), c.text);
    }
}

TEST(ExpressModel, BeginOnACompleteCardStartsOver)
{
    ExpressModel model;
    model.begin(bestOf(QStringLiteral("Hello.")), QStringLiteral("你好"));
    model.applyMore({{{QStringLiteral("Hi!"), {}}}, {{QStringLiteral("hello"), {}}}, QStringLiteral("Smile.")});
    model.setBestSaved(true);
    ASSERT_TRUE(model.markLineSaved(model.terms()[0].id));
    EXPECT_TRUE(model.terms()[0].saved);
    model.markFailed();

    // The spies start after the setup and count what begin() alone emits: pending goes from false
    // to true and saved from true to false, one signal for each, with no extra one for clearing
    // the old card.
    QSignalSpy pending(&model, &ExpressModel::pendingChanged);
    QSignalSpy saved(&model, &ExpressModel::bestSavedChanged);
    model.begin(bestOf(QStringLiteral("Goodbye.")), QStringLiteral("再见"));
    EXPECT_TRUE(model.pending());
    EXPECT_FALSE(model.failed());
    EXPECT_FALSE(model.bestSaved());
    EXPECT_TRUE(model.alternatives().isEmpty());
    EXPECT_TRUE(model.terms().isEmpty());
    EXPECT_TRUE(model.tip().isEmpty());
    EXPECT_EQ(pending.count(), 1);
    EXPECT_EQ(saved.count(), 1);

    model.reset();
    EXPECT_FALSE(model.hasBest());
    EXPECT_FALSE(model.pending());
    EXPECT_TRUE(model.asked().isEmpty());
}

TEST(ExpressModel, GesturesReachTheOwnersActions)
{
    ExpressModel model;
    QStringList calls;
    // The members are positional: speak, copy, save the best, save a line. The first two have the
    // same signature, so swapping them would compile; the prefixes in the log tell them apart.
    model.setActions({[&](const QString& text) { calls.append(QStringLiteral("speak ") + text); },
                      [&](const QString& text) { calls.append(QStringLiteral("copy ") + text); },
                      [&] { calls.append(QStringLiteral("saveBest")); },
                      [&](const QUuid& id) { calls.append(QStringLiteral("save ") + id.toString()); }});
    model.copyBest(); // empty card: nothing to copy
    model.saveBest();
    EXPECT_TRUE(calls.isEmpty());

    model.begin(bestOf(QStringLiteral("Hello.")), QStringLiteral("你好"));
    model.applyMore({{{QStringLiteral("Hi!"), {}}}, {}, {}});
    const ExpressLine line = model.alternatives()[0];
    model.speak(QStringLiteral("Hi!"));
    model.copyBest();
    model.saveBest();
    // The gesture names the line by id text, and the action gets it as a QUuid.
    model.save(line.idText());
    model.save(QUuid::createUuid().toString()); // no such line
    // From here on the best phrasing and the line count as saved, so the log ends with one
    // saveBest and one save although both gestures are made again.
    model.setBestSaved(true);
    model.markLineSaved(line.id);
    model.saveBest(); // already saved
    model.save(line.idText());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("speak Hi!"), QStringLiteral("copy Hello."),
                                  QStringLiteral("saveBest"), QStringLiteral("save ") + line.id.toString()}));
}

} // namespace
} // namespace vantrop
