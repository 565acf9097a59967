// The bubble built ahead of its capture, with real panels under openbox (scripts/with-desktop.sh) over the fake host:
// the window a capture takes from the spare starts as one built for that capture would, and nothing of the bubble
// shown before it comes along.
#include "app/bubble/BubbleSpare.h"

#include "app/bubble/CaptureWindowController.h"
#include "app/ui/FloatingPanel.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/Spin.h"
#include "tests/app/bubble/CaptureWindowFixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeTransport;

const QString translatePath = ApiClient::apiPrefix + QStringLiteral("/translate");
const QString writePath = ApiClient::apiPrefix + QStringLiteral("/ai/write");

FakeTransport::Answer translated(const QString& text)
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("translated"), text}, {QStringLiteral("termType"), QStringLiteral("phrase")}}));
}

CaptureRequest captured(const QString& text, const char* app = "Editor")
{
    CaptureRequest r;
    r.start = BubbleState::Translating;
    r.text = text;
    r.source = CaptureSource{CaptureKind::clipboard, QString::fromLatin1(app), std::nullopt};
    return r;
}

// A capture for the grammar tab, from an application that can take the corrected text back.
CaptureRequest toCheck(const QString& text, const char* app = "Editor")
{
    CaptureRequest r = captured(text, app);
    r.grammar = true;
    r.target = platform::RunningApplication{QString::fromLatin1(app), QStringLiteral("editor"), 4242, 0x1200007};
    return r;
}

// What a new bubble shows and where its keyboard focus is, before any answer.
struct Start {
    BubbleState state;
    BubbleTab tab;
    QString text;
    QString sourceLine;
    QString notice;
    bool canRetake;
    WriteScene scene;
    bool whyOpen;
    QString focus; // the class of the focused item, "none" without one
    QSizeF size;
    GrammarModel::Phase phase;
    QString mode;
    QSizeF chips; // the mode chips as laid out, empty while the card is hidden

    bool operator==(const Start&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Start& s)
{
    return out << "state " << int(s.state) << ", tab " << int(s.tab) << ", text \"" << qPrintable(s.text)
               << "\", source \"" << qPrintable(s.sourceLine) << "\", notice \"" << qPrintable(s.notice)
               << "\", retake " << s.canRetake << ", scene " << int(s.scene) << ", why " << s.whyOpen << ", focus "
               << qPrintable(s.focus) << ", size " << s.size.width() << "x" << s.size.height() << ", phase "
               << int(s.phase) << ", mode " << qPrintable(s.mode) << ", chips " << s.chips.width() << "x"
               << s.chips.height();
}

Start startOf(CaptureWindowController& window)
{

    CaptureViewModel& model = window.model();
    QQuickItem* focused = window.panel().activeFocusItem();
    const bool none = !focused || focused == window.panel().contentItem() || focused == window.panel().rootObject();
    QQuickItem* chips = test::modeChips(window.panel().rootObject());
    return {model.state(),
            model.tab(),
            model.text(),
            model.header()->sourceLine(),
            model.header()->noticeText(),
            model.header()->canRetake(),
            model.grammar()->scene(),
            model.grammar()->check()->whyPanel()->whyOpen(),
            none ? QStringLiteral("none") : QString::fromLatin1(focused->metaObject()->className()),
            window.currentFrame().size(),
            model.grammar()->phase(),
            model.grammar()->modeName(),
            chips ? chips->size() : QSizeF()};
}

// Before the window is shown the focus is only asked for: a view built in the window holds it already, one built
// before it was put there gets it with the window's activation.
Start withoutFocus(Start start)
{
    start.focus.clear();
    return start;
}

// The same once the bubble is on screen and has the focus (or has waited for it in vain).
Start shown(CaptureWindowController& window)
{
    test::runUntil([&] { return window.panel().isExposed() && window.panel().isActive(); }, 2s);
    test::drainEvents();
    return startOf(window);
}

class BubbleSpareDesktopTest : public test::CaptureWindowFixture {
protected:
    void SetUp() override { L::setLanguage(L::englishTag); }

    // The windows opened from now on take the spare while it has one.
    void useSpare()
    {
        spare = std::make_unique<BubbleSpare>(engine, &host.defaults(), CaptureWindowSetup{}.view);
        prepared = [this](const CaptureRequest& request) { return spare->take(request); };
    }

    std::unique_ptr<BubbleSpare> spare;
};

TEST_F(BubbleSpareDesktopTest, ABubbleBuiltAheadStartsAsOneBuiltForItsCapture)
{
    struct Case {
        const char* name;
        CaptureRequest request;
    };
    CaptureRequest typed;
    typed.start = BubbleState::Input;
    typed.source = CaptureSource::manual;
    CaptureRequest notice;
    notice.start = BubbleState::Notice;
    notice.notice = QStringLiteral("No text was found in the picture.");
    notice.canRetake = true;
    CaptureRequest withContext = captured(QStringLiteral("Friday"));
    withContext.context = QStringLiteral("The meeting is on Friday");
    for (const Case& c : std::initializer_list<Case>{
             {"a captured text", captured(QStringLiteral("The meeting is on Friday"))},
             {"an empty bubble waiting for typed text", typed},
             {"a notice with a retake", notice},
             {"a text from a mail application", captured(QStringLiteral("He go to school yesterday"), "Mail")},
             {"a word in its sentence", withContext},
             {"a text to check", toCheck(QStringLiteral("He go to school yesterday"))},
             {"a mail to check", toCheck(QStringLiteral("Dear Sam, I has send the files."), "Mail")},
             {"a long text to check",
              toCheck(QStringLiteral("We has moved the meeting to Friday because the room was not free, and "
                                     "everybody who can not come should tell me before Thursday so I can plan it "
                                     "again for them."))},
         }) {
        SCOPED_TRACE(c.name);
        // The answers never come: both bubbles are compared as they start.
        std::vector<FakeTransport::Release> held;
        for (int i = 0; i < 2; ++i) {
            held.push_back(host.server.transport->hold(translatePath, translated(QStringLiteral("Freitag"))));
            held.push_back(host.server.transport->hold(writePath, FakeTransport::ok(JSONValue(JSONObject{}))));
        }
        spare.reset();
        prepared = nullptr;
        CaptureWindowController& built = open(c.request);
        const Start expected = withoutFocus(startOf(built));
        const Start shownExpected = shown(built);
        built.close();

        useSpare();
        spare->prepare();
        ASSERT_TRUE(spare->ready());
        CaptureWindowController& taken = open(c.request);
        EXPECT_FALSE(spare->ready()); // taken, not copied
        EXPECT_EQ(withoutFocus(startOf(taken)), expected);
        EXPECT_EQ(shown(taken), shownExpected);
        taken.close();
        windows.clear();
        test::drainEvents();
    }
}

// The spare is made while the bubble before it is on screen; whatever the user then does there stays there, and
// what the bubble stores for the next ones (the open explanation of the changes) reaches the next one, whichever tab
// that one opens on.
TEST_F(BubbleSpareDesktopTest, NothingOfTheBubbleBeforeComesWithTheNext)
{
    struct Case {
        const char* name;
        const char* first; // a text of its own, so that no answer of the case before is reused
        bool grammar;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a translation next", "The meeting is on Friday", false},
             {"a check next", "The talk is on Friday", true},
         }) {
        SCOPED_TRACE(c.name);
        useSpare();
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("Die Sitzung ist am Freitag")));
        CaptureWindowController& first = open(captured(QString::fromLatin1(c.first)));
        ASSERT_TRUE(settle([&] { return first.model().state() == BubbleState::Translated; }));
        spare->prepare(); // as after the first bubble's first frame

        host.server.transport->enqueue(
            writePath, FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QStringLiteral("en")},
                                                            {QStringLiteral("corrected"), QStringLiteral("Fine.")}})));
        first.model().gestures()->selectTab(Bubble::Tab::Grammar);
        ASSERT_TRUE(settle([&] { return first.model().grammar()->hasResult(); }));
        first.model().setText(QStringLiteral("An edited text"));
        first.model().saving()->setSaving(true);
        first.model().followup()->setInput(QStringLiteral("Why Friday?"));
        first.model().grammar()->check()->whyPanel()->setWhyOpen(true); // stored for the bubbles to come
        test::drainEvents();
        first.close();

        FakeTransport::Release answer = host.server.transport->hold(
            c.grammar ? writePath : translatePath,
            c.grammar ? FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QStringLiteral("en")},
                                                             {QStringLiteral("corrected"), QStringLiteral("Monday.")}}))
                      : translated(QStringLiteral("Montag")));
        CaptureRequest request = c.grammar ? toCheck(QStringLiteral("Monday")) : captured(QStringLiteral("Monday"));
        CaptureWindowController& next = open(request);
        ASSERT_FALSE(spare->ready());
        EXPECT_EQ(next.model().state(), BubbleState::Translating);
        EXPECT_EQ(next.model().tab(), c.grammar ? BubbleTab::Grammar : BubbleTab::Translate);
        EXPECT_EQ(next.model().text(), QStringLiteral("Monday"));
        EXPECT_FALSE(next.model().answer()->hasTranslation());
        EXPECT_FALSE(next.model().saving()->isSaving());
        EXPECT_FALSE(next.model().grammar()->hasResult());
        EXPECT_TRUE(next.model().followup()->input().isEmpty());
        EXPECT_TRUE(next.model().grammar()->check()->whyPanel()->whyOpen());
        EXPECT_EQ(host.server.transport->pending(), 1) << "only the next bubble's answer is left";
        answer();
        if (c.grammar) {
            ASSERT_TRUE(settle([&] { return next.model().grammar()->hasResult(); }));
            EXPECT_EQ(next.grammarTab().grammarOutputText(), QStringLiteral("Monday."));
        } else {
            ASSERT_TRUE(settle([&] { return next.model().state() == BubbleState::Translated; }));
            EXPECT_EQ(next.model().answer()->translation(), QStringLiteral("Montag"));
        }
        windows.clear();
        test::drainEvents();
    }
}

// A quick bubble is quick from its making: it builds its own window and leaves the spare for the next capture; a
// capture for the grammar tab takes it.
TEST_F(BubbleSpareDesktopTest, OnlyQuickCapturesLeaveTheSpare)
{
    struct Case {
        const char* name;
        bool quick;
        bool grammar;
        bool leaves;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"quick translate", true, false, true},
             {"the grammar tab", false, true, false},
         }) {
        SCOPED_TRACE(c.name);
        FakeTransport::Release held =
            host.server.transport->hold(writePath, FakeTransport::ok(JSONValue(JSONObject{})));
        useSpare();
        spare->prepare();
        CaptureRequest request = captured(QStringLiteral("Friday"));
        request.quick = c.quick;
        request.grammar = c.grammar;
        CaptureWindowController& window = open(request);
        EXPECT_EQ(window.model().quick(), c.quick);
        EXPECT_EQ(window.model().tab(), c.grammar ? BubbleTab::Grammar : BubbleTab::Translate);
        EXPECT_EQ(spare->ready(), c.leaves);
        window.close();
        windows.clear();
        test::drainEvents();
    }
}

} // namespace
} // namespace vantrop
