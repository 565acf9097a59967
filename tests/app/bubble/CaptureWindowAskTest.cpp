// The capture window's ask wiring with its real panels under openbox (scripts/with-desktop.sh), over a fake host with
// the real runner and language services on a scripted transport: typed and pasted questions, the question kept over
// a sign-in, questions that follow on an earlier entry, clearing with undo, the hand-over of a bubble's result, and
// the ask cards' gestures (redo, pick, retry, sign-in, copies).
#include "app/bubble/CaptureWindowController.h"

#include "app/ask/AskCardActions.h"
#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/JSONMember.h"
#include "support/LogCapture.h"
#include "support/Spin.h"
#include "tests/app/bubble/CaptureWindowFixture.h"
#include "tests/app/bubble/FakeCaptureHost.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;

const QString routePath = ApiClient::apiPrefix + QStringLiteral("/ai/route");
const QString translatePath = ApiClient::apiPrefix + QStringLiteral("/translate");
const QString askPath = ApiClient::apiPrefix + QStringLiteral("/ai/ask");

QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

FakeTransport::Answer routedAs(const char* kind, bool follows = false)
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("follows"), follows}}));
}

FakeTransport::Answer translated(const QString& text)
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("translated"), text}, {QStringLiteral("termType"), QStringLiteral("sentence")}}));
}

CaptureRequest typedRequest(const QString& text = {}, bool quick = false)
{
    CaptureRequest r;
    r.start = text.isEmpty() ? BubbleState::Input : BubbleState::Translating;
    r.text = text;
    r.source = CaptureSource::manual;
    r.quick = quick;
    return r;
}

CaptureRequest copiedRequest(const QString& text, bool grammar = false)
{
    CaptureRequest r;
    r.start = BubbleState::Translating;
    r.text = text;
    r.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
    r.grammar = grammar;
    r.target = platform::RunningApplication{QStringLiteral("editor"), QStringLiteral("Editor"), 4242};
    return r;
}

class CaptureWindowAskTest : public test::CaptureWindowFixture {
protected:
    AskFeed& feed() { return host.askFeed(); }
    QList<AskFeed::Entry> entries() { return feed().entries(); }

    // A window turned into the sidebar on the ask tab.
    CaptureWindowController& sidebar()
    {
        CaptureWindowController& window = open(typedRequest());
        window.expand(MainTab::ask);
        return window;
    }

    void signOut() { host.server.sessions->clear(); }
    void signIn()
    {
        host.server.sessions->save(Session{QStringLiteral("access-2"), QStringLiteral("refresh-2"), SessionUser{}});
    }

    // Types `question` into the sidebar's input (after a paste of `pasted` into the empty input when given) and sends.
    void send(CaptureWindowController& window, const QString& question, std::optional<QString> pasted = {})
    {
        SidebarState& state = window.sidebarState();
        if (pasted) {
            state.setInput(*pasted);
            state.notePaste(QString(), *pasted);
        }
        state.setInput(question);
        window.sendAsk();
    }

    test::LogCapture log;
};

TEST_F(CaptureWindowAskTest, AQuestionSentWhileSignedOutIsAskedOnceAfterSignIn)
{
    CaptureWindowController& window = sidebar();
    signOut();
    send(window, QStringLiteral("  How do I sound polite here?\n"));

    // The input is emptied and the question waits, whole.
    EXPECT_EQ(window.sidebarState().input(), QString());
    ASSERT_TRUE(window.sidebarState().pendingAsk());
    EXPECT_EQ(*window.sidebarState().pendingAsk(),
              (SidebarState::PendingAsk{QStringLiteral("How do I sound polite here?"), AskOrigin::typed}));
    EXPECT_TRUE(entries().isEmpty());

    host.server.transport->enqueue(routePath, routedAs("offTopic"));
    signIn();
    window.signedIn();
    window.signedIn(); // a second sign-in has nothing left to ask
    ASSERT_TRUE(settle([&] { return !entries().isEmpty() && entries().first()->phase() == AskPhase::done(); }));
    test::spinFor(50ms);

    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first()->text(), QStringLiteral("How do I sound polite here?"));
    EXPECT_FALSE(window.sidebarState().pendingAsk());
    const QList<QByteArray> routed = host.server.bodies(QStringLiteral("/ai/route"));
    ASSERT_EQ(routed.size(), 1);
    EXPECT_EQ(test::member(JSONValue::parse(routed.first()), "text"),
              JSONValue(QStringLiteral("How do I sound polite here?")));
}

TEST_F(CaptureWindowAskTest, TheOriginOfASentQuestionFollowsThePaste)
{
    struct Case {
        const char* name;
        std::optional<QString> pasted;
        QString sent;
        AskOrigin origin;
    };
    const QString question = QStringLiteral("The shipment was delayed by the storm.");
    for (const Case& c : std::initializer_list<Case>{
             {"typed", std::nullopt, question, AskOrigin::typed},
             {"pasted and sent unchanged", question, question, AskOrigin::pasted},
             {"pasted with blank ends", question, question + QStringLiteral("  "), AskOrigin::pasted},
             {"pasted then edited", question, question + QStringLiteral(" Why?"), AskOrigin::typed},
         }) {
        SCOPED_TRACE(c.name);
        feed().reset();
        CaptureWindowController& window = sidebar();
        // A typed question is routed by the server, a pasted one translated at once.
        if (c.origin == AskOrigin::typed) {
            host.server.transport->enqueue(routePath, routedAs("offTopic"));
        } else {
            host.server.transport->enqueue(translatePath, translated(QStringLiteral("Die Lieferung")));
        }
        send(window, c.sent, c.pasted);
        ASSERT_EQ(entries().size(), 1);
        EXPECT_EQ(entries().last()->origin(), c.origin);
        EXPECT_FALSE(window.sidebarState().inputSource().pasted);
        ASSERT_TRUE(settle([&] { return entries().last()->phase() == AskPhase::done(); }));
        window.close();
    }
}

} // namespace
} // namespace vantrop
