/*
 * Drives the card's model without a view, from the text a user gives to the text and the record
 * that leave it. A request unifies the line breaks, cuts the outer white space off and picks the
 * mode; showResult then keeps the result together with those edges and the line-break style, and
 * handBackText puts them round the corrected text again. The result stays on show until the phase
 * moves on, so hasResult, handBackText and the failure text are checked as one state.
 * GrammarRecordCache reads the shown result from the model and must be asked after showResult,
 * since without a result it gives nothing.
 */
#include "app/cards/GrammarModel.h"

#include "core/foundation/JSONParser.h"
#include "core/writing/WriteService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace vantrop {
namespace {

// The edges are the white space before and after the text, kept so that it can go back round a
// corrected text. A text of white space alone counts as lead with an empty trail; counted on both
// sides, it would come back doubled.
TEST(GrammarModel, WhitespaceEdges)
{
    struct Case {
        const char* name;
        QString text;
        WhitespaceEdges edges;
    };
    // "  word\n" splits into two spaces and one line break, while the space inside "a b" belongs
    // to neither edge. U+3000, U+00A0 and U+2029 have the Unicode property White_Space and U+200B
    // has not. U+1F600 takes two UTF-16 units, and neither may be cut off as an edge.
    for (const Case& c : std::initializer_list<Case>{
             {"spaces, a word, a line break", QStringLiteral("  word\n"), {QStringLiteral("  "), QStringLiteral("\n")}},
             {"empty", QString(), {}},
             {"white space only is all lead", QStringLiteral(" \t\n"), {QStringLiteral(" \t\n"), QString()}},
             {"no white space", QStringLiteral("a b"), {}},
             {"White_Space beyond ASCII",
              QStringLiteral("\u3000a\u00A0\u2029"),
              {QStringLiteral("\u3000"), QStringLiteral("\u00A0\u2029")}},
             {"a zero-width space is no white space", QStringLiteral("\u200Ba\u200B"), {}},
             {"an emoji at the end stays", QStringLiteral(" \U0001F600"), {QStringLiteral(" "), QString()}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whitespaceEdges(c.text), c.edges);
    }
}

// The corrected text has no outer white space, just as the text that is sent has none. Its inner
// line break lets a test see whether CRLF is restored within the text as well as at its end.
WriteResult appleResult()
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple.\nIt is red.");
    WriteChange change;
    change.from = QStringLiteral("has");
    change.to = QStringLiteral("have");
    result.changes = {change};
    return result;
}

TEST(GrammarModel, ShowsAResultAndHandsItBackInTheUsersShape)
{
    GrammarModel grammar;
    QSignalSpy hasResult(&grammar, &GrammarModel::hasResultChanged);
    QSignalSpy forwarded(&grammar, &GrammarModel::checkChanged);
    grammar.setScene(WriteScene::email);
    // A new model counts from zero, so the first advance gives 1.
    EXPECT_EQ(grammar.advanceSeq(), 1);
    grammar.setPhase(GrammarModel::Phase::Working);
    EXPECT_FALSE(grammar.hasResult());

    const QString normalised = QStringLiteral("  I has an apple.\nIt is red.\n");
    const QString sent = QStringLiteral("I has an apple.\nIt is red.");
    // The edges come from the text before trimming, and the result belongs to the trimmed one. The
    // last argument says that the user's text had CRLF line breaks.
    grammar.showResult(appleResult(), sent, WriteMode::fix, QStringLiteral("fix|email|") + sent,
                       whitespaceEdges(normalised), true);
    EXPECT_TRUE(grammar.hasResult());
    // The spy has listened since before the Working phase. One notice in all means that this phase
    // sent none, because hasResult was false before and after it.
    EXPECT_EQ(hasResult.count(), 1);
    EXPECT_GT(forwarded.count(), 0);
    EXPECT_EQ(grammar.edges(), (WhitespaceEdges{QStringLiteral("  "), QStringLiteral("\n")}));
    EXPECT_TRUE(grammar.crlf());
    EXPECT_EQ(grammar.handBackText(), QStringLiteral("  I have an apple.\r\nIt is red.\r\n"));

    // Any later phase hides the result; a failure carries its text until the next phase.
    grammar.setFailed(QStringLiteral("Server down"));
    EXPECT_FALSE(grammar.hasResult());
    // No result gives nullopt and not an empty string, so a caller can tell "nothing to hand back"
    // from a text that is empty.
    EXPECT_EQ(grammar.handBackText(), std::nullopt);
    EXPECT_EQ(grammar.failureText(), QStringLiteral("Server down"));
    grammar.setPhase(GrammarModel::Phase::NeedLogin);
    EXPECT_TRUE(grammar.failureText().isEmpty());

    // The change notices of the result model reach observers of the card.
    const qsizetype before = forwarded.count();
    // Setting the opposite of the present value makes sure that there is a change to report. It
    // must arrive exactly once.
    grammar.check()->whyPanel()->setWhyOpen(!grammar.check()->whyPanel()->whyOpen());
    EXPECT_EQ(forwarded.count(), before + 1);
}

// The one set of steps of a check, for the bubble and the ask feed alike: what a text sends, and the card a result
// leaves.
TEST(GrammarModel, ARequestAndItsResult)
{
    struct Case {
        const char* name;
        QString text;
        WriteMode cardMode;
        std::optional<GrammarRequest> request;
    };
    // Builds the expected request. The texts are short, so the clipped text equals the whole one.
    // The key is computed from the mode that is sent, not from the card's mode, and the parameter
    // `text` has been moved from by then, which is why the later lines read the members of r.
    const auto made = [](QString unified, QString text, WriteMode mode, bool crlf) {
        GrammarRequest r;
        r.unified = std::move(unified);
        r.text = std::move(text);
        r.clipped = r.text;
        r.mode = mode;
        r.scene = WriteScene::email;
        r.key = WriteService::cacheKey(r.clipped, mode, WriteScene::email);
        r.crlf = crlf;
        return r;
    };
    // In the first row both CRLF pairs become single line breaks, crlf is noted, and the edges go:
    // two spaces in front and a line break behind. In the second row the text is in the user's own
    // language, so a card set to fix sends natural. White space alone leaves nothing to send and
    // gives no request.
    for (const Case& c : std::initializer_list<Case>{
             {"English", QStringLiteral("  I has an apple.\r\nIt is red.\r\n"), WriteMode::fix,
              made(QStringLiteral("  I has an apple.\nIt is red.\n"), QStringLiteral("I has an apple.\nIt is red."),
                   WriteMode::fix, true)},
             {"native text asks fix as natural", QStringLiteral("りんごを食べた"), WriteMode::fix,
              made(QStringLiteral("りんごを食べた"), QStringLiteral("りんごを食べた"), WriteMode::natural, false)},
             {"another mode stays", QStringLiteral("りんごを食べた"), WriteMode::formal,
              made(QStringLiteral("りんごを食べた"), QStringLiteral("りんごを食べた"), WriteMode::formal, false)},
             {"white space only", QStringLiteral(" \r\n\t"), WriteMode::fix, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        GrammarModel grammar;
        grammar.setMode(c.cardMode);
        grammar.setScene(WriteScene::email);
        const std::optional<GrammarRequest> request = grammar.request(c.text, QStringLiteral("ja"));
        EXPECT_EQ(request, c.request);
        // The row without a request has been checked in full by now; the rest needs a request to
        // answer.
        if (!request)
            continue;
        WriteResult result = appleResult();
        // The language follows the mode that was sent: English for fix, Japanese for the two other
        // rows.
        result.language = request->mode == WriteMode::fix ? QStringLiteral("en") : QStringLiteral("ja");
        grammar.showResult(*request, result);
        EXPECT_TRUE(grammar.hasResult());
        EXPECT_EQ(grammar.resultKey(), request->key);
        EXPECT_EQ(grammar.crlf(), request->crlf);
        // The edges are those of the unified text. The trimmed text would give empty ones and lose
        // the user's outer white space.
        EXPECT_EQ(grammar.edges(), whitespaceEdges(request->unified));
        EXPECT_EQ(grammar.check()->resultMode(), request->mode);
        // A result that is not English turns the card's fix into natural; another mode stays.
        EXPECT_EQ(grammar.mode(), c.cardMode == WriteMode::fix && result.language != QStringLiteral("en")
                                      ? WriteMode::natural
                                      : c.cardMode);
    }
}

TEST(GrammarModel, TextViewsLeaveWhenDestroyed)
{
    GrammarModel grammar;
    // Held by pointer so that it can be destroyed in the middle of the test while the model lives
    // on.
    auto first = std::make_unique<QObject>();
    QObject second;
    grammar.addTextView(first.get());
    grammar.addTextView(&second);
    grammar.addTextView(first.get()); // once only
    // Adding a view again moves it to the end: first, second, first leaves second, first.
    EXPECT_EQ(grammar.textViews(), (QList<QObject*>{&second, first.get()}));
    // No call takes the view out of the list. Its destruction alone must do that, or the model
    // would keep a dangling pointer.
    first.reset();
    EXPECT_EQ(grammar.textViews(), QList<QObject*>{&second});
}

TEST(GrammarModel, RecordCacheKeepsOneRecordPerResult)
{
    GrammarModel grammar;
    GrammarRecordCache cache;
    const CaptureSource source{CaptureKind::clipboard, QStringLiteral("Thunderbird"), QStringLiteral("mail.test")};
    const QString sent = QStringLiteral("I has an apple.\nIt is red.");
    // An output text is passed, but the model shows no result, so there is nothing to record.
    EXPECT_EQ(cache.record(grammar, sent, QStringLiteral("x"), source), std::nullopt); // no result

    grammar.showResult(appleResult(), sent, WriteMode::fix, QStringLiteral("fix|general|") + sent, {}, false);
    const QString output = *grammar.check()->finalText();
    const std::optional<QString> first = cache.record(grammar, sent, output, source);
    ASSERT_TRUE(first);
    // The whole JSON text is compared, so an unchanged output must give the same identifier and
    // the same content as before.
    EXPECT_EQ(cache.record(grammar, sent, output, source), first);
    const JSONValue record = JSONParser::parse(*first);
    EXPECT_EQ(record.member("app")->stringValue().value_or(QString()), QStringLiteral("Thunderbird"));
    EXPECT_EQ(record.member("host")->stringValue().value_or(QString()), QStringLiteral("mail.test"));
    EXPECT_EQ(record.member("mode")->stringValue().value_or(QString()), QStringLiteral("fix"));

    // An undo changes the final text: the record is built again under the same identifier, so that a keep after it
    // updates the one record of this result.
    const auto idOf = [](const JSONValue& value) { return value.member("id")->stringValue().value_or(QString()); };
    grammar.check()->toggleUndo(0);
    const QString undone = *grammar.check()->finalText();
    // If the undo left the text as it was, the checks below would pass without showing that the
    // record is built again.
    ASSERT_NE(undone, output);
    const std::optional<QString> second = cache.record(grammar, sent, undone, source);
    ASSERT_TRUE(second);
    const JSONValue again = JSONParser::parse(*second);
    EXPECT_EQ(idOf(again), idOf(record));
    EXPECT_EQ(again.member("output")->stringValue().value_or(QString()), undone);

    // A new result is a new record.
    grammar.showResult(appleResult(), sent, WriteMode::natural, QStringLiteral("natural|general|") + sent, {}, false);
    const std::optional<QString> third = cache.record(grammar, sent, *grammar.check()->finalText(), source);
    ASSERT_TRUE(third);
    EXPECT_NE(idOf(JSONParser::parse(*third)), idOf(record));
}

} // namespace
} // namespace vantrop
