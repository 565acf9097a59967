/*
 * Exercises the choice of the card that answers a question. Rules on text and origin settle most
 * cases locally; a short typed question goes on to a router, whose verdict is mapped to a card. A
 * failed routing falls back to the choice card, except when the session is missing. A scripted
 * router takes the router's place, recording each call and then returning or throwing what the
 * test chose. The tests wait for each coroutine to end, so the recorded calls can be checked
 * straight afterwards.
 */
#include "core/language/AskFlow.h"

#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/language/NoRoute.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantrop {
namespace {

const QString chinese = QStringLiteral("zh-CN");

// A router that records its calls and answers with the scripted function.
class ScriptedRouter final : public AskRouting {
public:
    struct Call {
        QString text;
        std::optional<AskPrevious> previous;
        QString action;
    };

    explicit ScriptedRouter(std::function<RouteDecision()> answer) : m_answer(std::move(answer)) {}

    // Taking the arguments by value keeps them in the coroutine frame, so they stay valid for as
    // long as the body runs.
    QCoro::Task<RouteDecision> route(QString text, std::optional<AskPrevious> previous, QString action) override
    {
        // The call is recorded before the answer function runs, so it counts even when that
        // function throws. The exception then travels through the task to whoever awaits it.
        calls.append({text, previous, action});
        co_return m_answer();
    }

    QList<Call> calls;

private:
    std::function<RouteDecision()> m_answer;
};

// Gives a text of exactly the wanted number of UTF-16 units, for cases that sit on a length limit.
QString units(qsizetype count)
{
    return QString(count, u'a');
}

TEST(AskFlow, LocalCardByOrigin)
{
    struct Case {
        const char* name;
        QString text;
        AskOrigin origin;
        std::optional<AskCard> expected;
    };
    const QString twoSentences = QStringLiteral("  你好。谢谢！ ");
    const QString threeSentences = QStringLiteral("你好。谢谢！再见");
    // An empty expectation means that the router must decide, which happens here only for typed
    // text of up to 500 units after trimming. For the copied native text the number of sentences
    // decides: two give a how-to-say card with the trimmed text, three give a translation, and the
    // last sentence counts without a closing mark. The grammar key ignores all this, and the typed
    // limit does not apply to the 600 units of the screenshot.
    for (const Case& c : std::initializer_list<Case>{
             {"typed short question goes to the router", QStringLiteral("how do I say thanks"), AskOrigin::typed,
              std::nullopt},
             {"typed 500 units after trimming goes to the router",
              QStringLiteral("\n ") + units(500) + QStringLiteral("  "), AskOrigin::typed, std::nullopt},
             {"typed 501 units is too long", units(501), AskOrigin::typed, AskCard::choice(true)},
             {"grammar key always checks", twoSentences, AskOrigin::grammarKey, AskCard::grammar()},
             {"copied short native text", twoSentences, AskOrigin::copied,
              AskCard::howToSay(QStringLiteral("你好。谢谢！"))},
             {"copied three native sentences", threeSentences, AskOrigin::copied, AskCard::translation()},
             {"pasted native text", twoSentences, AskOrigin::pasted, AskCard::howToSay(QStringLiteral("你好。谢谢！"))},
             {"paste button with English text", QStringLiteral("See you tomorrow"), AskOrigin::pasteButton,
              AskCard::translation()},
             {"screenshot with a long typed-length text", units(600), AskOrigin::screenshot, AskCard::translation()},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskFlow::localCard(c.text, c.origin, chinese), c.expected);
    }
}

TEST(AskFlow, RoutedCardOfEveryVerdict)
{
    const QString question = QStringLiteral("  怎么说谢谢 ");
    struct Case {
        RouteKind kind;
        std::optional<QString> subject;
        AskCard expected;
    };
    // A howToSay verdict takes the router's subject, trimmed, and falls back to the trimmed
    // question when the subject is absent or blank. The translate row carries a subject to show
    // that this verdict does not use it.
    for (const Case& c : std::initializer_list<Case>{
             {RouteKind::howToSay, QStringLiteral(" thanks for waiting "),
              AskCard::howToSay(QStringLiteral("thanks for waiting"))},
             {RouteKind::howToSay, std::nullopt, AskCard::howToSay(QStringLiteral("怎么说谢谢"))},
             {RouteKind::howToSay, QStringLiteral("  "), AskCard::howToSay(QStringLiteral("怎么说谢谢"))},
             {RouteKind::ask, std::nullopt, AskCard::answer()},
             {RouteKind::check, std::nullopt, AskCard::grammar()},
             {RouteKind::translate, QStringLiteral("ignored"), AskCard::translation()},
             {RouteKind::unclear, std::nullopt, AskCard::choice(false)},
             {RouteKind::offTopic, std::nullopt, AskCard::offTopic()},
             {RouteKind::needsContext, std::nullopt, AskCard::needsContext()},
         }) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        EXPECT_EQ(AskFlow::routedCard(c.kind, c.subject, question), c.expected);
    }
}

TEST(AskFlow, ResolveAsksTheRouterWithTheUntrimmedQuestion)
{
    auto router = std::make_shared<ScriptedRouter>([] {
        // No subject is given, so the card has to take its text from the question. The final true
        // is the value that the outcome's follows flag must repeat.
        return RouteDecision{RouteKind::howToSay, std::nullopt, std::nullopt, true};
    });
    const AskPrevious previous(QStringLiteral("hello"), RouteKind::translate, QStringLiteral("你好"), std::nullopt);
    const QString question = QStringLiteral(" how do I say sorry\n");

    const AskFlow::Outcome outcome =
        waitFor(AskFlow::resolve(question, AskOrigin::typed, chinese, router, previous, QStringLiteral("act-1234")));

    EXPECT_EQ(outcome.card, AskCard::howToSay(QStringLiteral("how do I say sorry")));
    EXPECT_FALSE(outcome.failure);
    EXPECT_TRUE(outcome.follows);
    // Ends the test when nothing was recorded, since the lines below index the list.
    ASSERT_EQ(router->calls.size(), 1);
    // The router sees the leading space and the newline, while the card checked above holds the
    // trimmed text; trimming before the call would break this.
    EXPECT_EQ(router->calls[0].text, question);
    EXPECT_EQ(router->calls[0].previous, previous);
    EXPECT_EQ(router->calls[0].action, QStringLiteral("act-1234"));
}

TEST(AskFlow, FollowsOnlyWhenAPreviousAnswerWasSent)
{
    // The router claims a follow-up, but no previous answer is sent below, so the claim must not
    // reach the outcome.
    auto router = std::make_shared<ScriptedRouter>([] {
        return RouteDecision{RouteKind::ask, std::nullopt, std::nullopt, true};
    });
    const AskFlow::Outcome outcome =
        waitFor(AskFlow::resolve(QStringLiteral("why?"), AskOrigin::typed, chinese, router, std::nullopt, {}));
    EXPECT_EQ(outcome.card, AskCard::answer());
    EXPECT_FALSE(outcome.follows);
}

TEST(AskFlow, LocalCardsNeverReachTheRouter)
{
    auto router = std::make_shared<ScriptedRouter>([] { return RouteDecision{}; });
    for (AskOrigin origin : allCases<AskOrigin>()) {
        SCOPED_TRACE(rawValue(origin).toStdString());
        // Typed text is settled locally only beyond 500 units, so that origin needs 501. A short
        // text is enough for the others.
        const QString text = origin == AskOrigin::typed ? units(501) : QStringLiteral("see you");
        const AskCard card = waitFor(AskFlow::card(text, origin, chinese, router, {}));
        // The answer card belongs to the router's ask verdict, so a local rule must not produce
        // it.
        EXPECT_NE(card.family(), AskFamily::answer);
    }
    EXPECT_TRUE(router->calls.isEmpty());
}

TEST(AskFlow, RoutingFailuresBecomeTheChoiceCard)
{
    struct Case {
        const char* name;
        std::shared_ptr<AskRouting> router;
        // An exception_ptr can be examined only by rethrowing it, so each case brings a predicate
        // that does so and tells whether the error is the expected one.
        std::function<bool(std::exception_ptr)> isExpectedFailure;
    };
    const auto isNetwork = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const ApiError& e) {
            // The type alone would not do, since an ApiError can carry other codes as well.
            return e.code() == QStringLiteral("NETWORK");
        } catch (...) {
            return false;
        }
    };
    const auto isCancellation = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const CancellationError&) {
            return true;
        } catch (...) {
            return false;
        }
    };
    // Both an ordinary error and the placeholder's cancellation are stored in the outcome instead
    // of being thrown at the caller.
    for (const Case& c : std::initializer_list<Case>{
             {"network", std::make_shared<ScriptedRouter>([]() -> RouteDecision { throw ApiError::network(); }),
              isNetwork},
             {"placeholder router", std::make_shared<NoRoute>(), isCancellation},
         }) {
        SCOPED_TRACE(c.name);
        // A previous answer is sent, so the false follows flag below is due to the failure and not
        // to a missing predecessor.
        const AskPrevious previous(QStringLiteral("hi"), RouteKind::ask, QStringLiteral("hello"), std::nullopt);
        const AskFlow::Outcome outcome =
            waitFor(AskFlow::resolve(QStringLiteral("and then?"), AskOrigin::typed, chinese, c.router, previous, {}));
        EXPECT_EQ(outcome.card, AskCard::choice(false));
        // Rethrowing a null exception_ptr is undefined, so the test must end here if no failure
        // was stored.
        ASSERT_TRUE(outcome.failure);
        EXPECT_TRUE(c.isExpectedFailure(outcome.failure));
        EXPECT_FALSE(outcome.follows);
        // This entry point returns the card alone, so its caller cannot see the failure behind it.
        EXPECT_EQ(waitFor(AskFlow::card(QStringLiteral("and then?"), AskOrigin::typed, chinese, c.router, {})),
                  AskCard::choice(false));
    }
}

TEST(AskFlow, MissingSessionFailsTheRouting)
{
    // A missing session is the one failure here that does not turn into the choice card: it passes
    // through both entry points as an exception.
    auto router = std::make_shared<ScriptedRouter>([]() -> RouteDecision { throw NeedLoginError(); });
    EXPECT_THROW(waitFor(AskFlow::resolve(QStringLiteral("hi"), AskOrigin::typed, chinese, router, std::nullopt, {})),
                 NeedLoginError);
    EXPECT_THROW(waitFor(AskFlow::card(QStringLiteral("hi"), AskOrigin::typed, chinese, router, {})), NeedLoginError);
}

TEST(AskFlow, ContextTextOfATerm)
{
    const QStringList lines{QStringLiteral("I'm running late."), QStringLiteral("Sorry to KEEP you waiting."),
                            QStringLiteral("keep going")};
    // The first line that contains the term is taken, ignoring case, so Keep finds the second line
    // and not the third. A blank question adds nothing.
    EXPECT_EQ(AskFlow::contextText(QStringLiteral("Keep"), lines, QStringLiteral("  ")),
              QStringLiteral("Sorry to KEEP you waiting."));
    // No line contains this term, so the term itself serves as the context.
    EXPECT_EQ(AskFlow::contextText(QStringLiteral("hold on"), lines, QStringLiteral(" \n")), QStringLiteral("hold on"));
    // A question with content is trimmed and added on a line of its own after the matching line.
    EXPECT_EQ(AskFlow::contextText(QStringLiteral("late"), lines, QStringLiteral(" 我迟到了 ")),
              QStringLiteral("I'm running late.\n(What the user asked: 我迟到了)"));
}

TEST(AskFlow, SameTextIgnoresSurroundingWhiteSpace)
{
    // Only white space at the ends is ignored. Case still counts, and an absent second text is no
    // match.
    EXPECT_TRUE(AskFlow::isSameText(QStringLiteral(" hello \n"), QStringLiteral("hello")));
    EXPECT_FALSE(AskFlow::isSameText(QStringLiteral("hello"), QStringLiteral("Hello")));
    EXPECT_FALSE(AskFlow::isSameText(QStringLiteral("hello"), std::nullopt));
}

TEST(AskFlow, RouteKindOfEveryFamily)
{
    struct Case {
        AskFamily family;
        std::optional<RouteKind> kind;
    };
    // This is not the inverse of the mapping from verdict to card: offTopic and needsContext exist
    // as verdicts, yet their families give no kind.
    for (const Case& c : std::initializer_list<Case>{
             {AskFamily::translation, RouteKind::translate},
             {AskFamily::howToSay, RouteKind::howToSay},
             {AskFamily::answer, RouteKind::ask},
             {AskFamily::grammar, RouteKind::check},
             {AskFamily::choice, std::nullopt},
             {AskFamily::offTopic, std::nullopt},
             {AskFamily::needsContext, std::nullopt},
         }) {
        SCOPED_TRACE(rawValue(c.family).toStdString());
        EXPECT_EQ(RouteKinds::fromFamily(c.family), c.kind);
    }
}

} // namespace
} // namespace vantrop
