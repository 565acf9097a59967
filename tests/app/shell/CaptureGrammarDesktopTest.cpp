// The grammar check with the real `vantrop` in the desktop session: a text copied in the helper application, the
// double copy and the lent grammar key pressed with XTest, the check's marks read back through AT-SPI, the requests
// in the stand-in's log, and the corrected text put back into the helper or left on the clipboard.
#include "CaptureSession.h"

#include <QProcess>
#include <QScopeGuard>

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

const QString original = QStringLiteral("i has a apple");
const QString corrected = QStringLiteral("I have an apple");

class CaptureGrammarDesktopTest : public CaptureSessionTest {
protected:
    // The helper shows the text selected in its line and copies it with Ctrl+C; with Ctrl still down, the grammar key
    // the copy lends (Ctrl+G) opens the grammar bubble on the copied text.
    void checkGrammarInHelper(DesktopHelper& helper)
    {
        signIn();
        launch();
        prepare(helper, original, 0, int(original.size()));
        keys.press(DesktopKeys::controlL);
        keys.tap('c');
        // The key is lent once the copy's write was seen and C let go.
        ASSERT_TRUE(
            spinUntil([&] { return helper.clipboardData(QStringLiteral("text/plain")) == original.toUtf8(); }, 3s));
        spinFor(300ms);
        keys.tap('g');
        spinFor(100ms);
        keys.release(DesktopKeys::controlL);
        ASSERT_TRUE(spinUntil([&] { return writesOf(original) == 1; }, 10s))
            << standIn.logText().toStdString() << appLog().toStdString();
        ASSERT_TRUE(appLog().contains("INFO capture.clipboard text grammar")) << appLog().toStdString();
        checked = showing(L::text(QStringLiteral("check.output.aria")), 10s);
        ASSERT_TRUE(checked) << dump();
    }

    int writesOf(const QString& text)
    {
        int count = 0;
        for (const JSONValue& line : requests(QStringLiteral("/ai/write")))
            if (bodyText(line, "text") == text)
                ++count;
        return count;
    }

    // A control of the bubble by its accessible name, once it is enabled.
    std::optional<AccessibleObject> control(const QString& name)
    {
        std::optional<AccessibleObject> found = showing(name, 10s);
        if (found && !spinUntil([&] { return found->enabled(); }, 5s))
            return std::nullopt;
        return found;
    }

    std::optional<AccessibleObject> checked; // the corrected text with its marks
};

TEST_F(CaptureGrammarDesktopTest, TheCorrectedTextReplacesTheCopiedOneAndTheClipboardComesBack)
{
    DesktopHelper helper;
    ASSERT_NO_FATAL_FAILURE(checkGrammarInHelper(helper));
    // Its first frame with the check is logged as a translation's is (and the next bubble's window is made after it).
    EXPECT_TRUE(spinUntil([&] { return appLog().contains(" INFO bubble.drawn shown="); }, 5s))
        << appLog().toStdString();
    // The marks: each removed word stays, struck, before the word that replaces it.
    EXPECT_TRUE(spinUntil([&] { return checked->text() == QStringLiteral("i I has have a an apple"); }, 5s)) << dump();
    // The change list, opened, has a row for each of the three changes, each with its undo button.
    const std::optional<AccessibleObject> why = control(L::text(QStringLiteral("check.why")));
    ASSERT_TRUE(why) << dump();
    ASSERT_TRUE(why->doDefaultAction());
    EXPECT_TRUE(spinUntil(
        [&] {
            const std::optional<AccessibleObject> tree = AccessibleTree::application(app->pid());
            return tree &&
                   tree->findAll({QStringLiteral("push button"), L::text(QStringLiteral("check.item.undoLabel"))})
                           .size() == 3;
        },
        5s))
        << dump();
    const std::optional<AccessibleObject> replace = control(L::text(QStringLiteral("check.replace")));
    ASSERT_TRUE(replace) << dump();
    ASSERT_TRUE(replace->doDefaultAction());

    EXPECT_TRUE(spinUntil([&] { return helper.text("line") == corrected; }, 5s))
        << helper.text("line").toStdString() << appLog().toStdString();
    EXPECT_EQ(helper.count("pastes"), 1);
    EXPECT_TRUE(spinUntil([&] { return appLog().contains("INFO grammar.replace pasted"); }, 3s))
        << appLog().toStdString();
    // What the helper's clipboard held (its copy of the original) returns once the paste has read the correction.
    EXPECT_TRUE(spinUntil([&] { return helper.clipboardData(QStringLiteral("text/plain")) == original.toUtf8(); }, 4s))
        << helper.clipboardData(QStringLiteral("text/plain")).value_or("(none)").toStdString();
}

TEST_F(CaptureGrammarDesktopTest, AfterTheFocusMovedElsewhereTheCorrectionStaysOnTheClipboard)
{
    DesktopHelper helper;
    ASSERT_NO_FATAL_FAILURE(checkGrammarInHelper(helper));
    const std::optional<AccessibleObject> replace = control(L::text(QStringLiteral("check.replace")));
    ASSERT_TRUE(replace) << dump();

    // The user pinned the bubble (an unpinned one closes when another window takes the focus) and went on to a
    // second window before choosing replace.
    const std::optional<AccessibleObject> pin = control(L::text(QStringLiteral("bubble.pin")));
    ASSERT_TRUE(pin) << dump();
    ASSERT_TRUE(pin->doDefaultAction());
    DesktopHelper second;
    second.show(QPoint(1000, 300));
    second.setText("line", QStringLiteral("second window"));
    second.focus("line");
    ASSERT_TRUE(
        spinUntil([&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == second.windowId(); }, 5s));
    ASSERT_TRUE(replace->doDefaultAction()) << dump() << appLog().toStdString();

    // The fallback message: its pill is the one window of vantrop left (tooltip-like windows are not on the
    // accessibility bus; PasteBackDesktopTest reads its text), logged with "copied".
    EXPECT_TRUE(spinUntil([&] { return desktop.unmanagedWindows(app->pid()).size() == 1; }, 5s));
    EXPECT_TRUE(spinUntil([&] { return appLog().contains("INFO grammar.replace copied"); }, 3s))
        << appLog().toStdString();
    spinFor(500ms);
    EXPECT_EQ(helper.count("pastes"), 0);
    EXPECT_EQ(second.count("pastes"), 0);
    EXPECT_EQ(helper.text("line"), original);
    EXPECT_EQ(second.text("line"), QStringLiteral("second window"));
    EXPECT_EQ(second.clipboardData(QStringLiteral("text/plain")), corrected.toUtf8());
}

TEST_F(CaptureGrammarDesktopTest, KeepingAChangeSendsTheWritingRecord)
{
    DesktopHelper helper;
    ASSERT_NO_FATAL_FAILURE(checkGrammarInHelper(helper));
    // The keep control keeps the two errors of the three changes the list counts: "Keep 2", not "Keep all".
    const std::optional<AccessibleObject> keep =
        control(L::text(QStringLiteral("check.keepSome"), {{QStringLiteral("n"), QStringLiteral("2")}}));
    ASSERT_TRUE(keep) << dump();
    ASSERT_TRUE(keep->doDefaultAction());
    // The changes are distilled into grammar points, then the record is stored with them.
    ASSERT_TRUE(spinUntil([&] { return !requests(QStringLiteral("/writing/records")).isEmpty(); }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();
    EXPECT_EQ(requests(QStringLiteral("/ai/grammar-distill")).size(), 1) << standIn.logText().toStdString();
    const JSONValue record = requests(QStringLiteral("/writing/records")).front();
    EXPECT_EQ(bodyText(record, "draft"), original) << standIn.logText().toStdString();
    EXPECT_EQ(bodyText(record, "output"), corrected) << standIn.logText().toStdString();
}

TEST_F(CaptureGrammarDesktopTest, AFollowUpQuestionIsAnsweredUnderTheCheck)
{
    DesktopHelper helper;
    ASSERT_NO_FATAL_FAILURE(checkGrammarInHelper(helper));
    const QString question = QStringLiteral("Why is it an apple?");
    const std::optional<AccessibleObject> input = control(L::text(QStringLiteral("followup.aria")));
    ASSERT_TRUE(input) << dump();
    ASSERT_TRUE(input->grabFocus());
    ASSERT_TRUE(spinUntil([&] { return input->focused(); }, 3s)) << dump();
    keys.type(question);
    ASSERT_TRUE(spinUntil([&] { return input->text() == question; }, 3s)) << input->text().toStdString();
    const std::optional<AccessibleObject> send = control(L::text(QStringLiteral("followup.send")));
    ASSERT_TRUE(send) << dump();
    ASSERT_TRUE(send->doDefaultAction());
    ASSERT_TRUE(spinUntil([&] { return !requests(QStringLiteral("/ai/result-followup")).isEmpty(); }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();
    const JSONValue asked = requests(QStringLiteral("/ai/result-followup")).front();
    // About this check: its kind, the text it was made for and the corrected text.
    EXPECT_EQ(bodyText(asked, "question"), question) << standIn.logText().toStdString();
    EXPECT_EQ(bodyText(asked, "kind"), QStringLiteral("grammar"));
    EXPECT_EQ(bodyText(asked, "source"), original);
    EXPECT_EQ(bodyText(asked, "result"), corrected);
    // The stand-in's answer to a grammar question shows under the check.
    EXPECT_TRUE(showing(QStringLiteral("the correction follows the usual rule."), 10s)) << dump();
}

} // namespace

// The route the bubble recommends: select, the translate hot key, then the Grammar tab. Replace writes back into the
// editable field the text came from; for text from elsewhere (a terminal's screen) it stays off and its tip says why.
class CaptureGrammarTabDesktopTest : public CaptureGrammarDesktopTest {
protected:
    // The bubble of the hot key's capture switched to its Grammar tab, once the check is shown.
    void checkOnTheGrammarTab()
    {
        pressHotkey('1');
        ASSERT_TRUE(waitForBubble()) << appLog().toStdString();
        const std::optional<AccessibleObject> tab = showing(L::text(QStringLiteral("tab.grammar")), 10s);
        ASSERT_TRUE(tab) << dump();
        ASSERT_TRUE(tab->doDefaultAction());
        ASSERT_TRUE(spinUntil([&] { return !requests(QStringLiteral("/ai/write")).isEmpty(); }, 10s))
            << standIn.logText().toStdString() << appLog().toStdString();
        replace = showing(L::text(QStringLiteral("check.replace")), 10s);
        ASSERT_TRUE(replace) << dump();
    }

    std::optional<AccessibleObject> replace;
};

TEST_F(CaptureGrammarTabDesktopTest, ReplaceWritesBackIntoTheEditableFieldTheTextCameFrom)
{
    signIn();
    launch();
    DesktopHelper helper;
    prepare(helper, original, 0, int(original.size()));
    ASSERT_NO_FATAL_FAILURE(checkOnTheGrammarTab());
    ASSERT_TRUE(spinUntil([&] { return replace->enabled(); }, 5s)) << dump();
    EXPECT_EQ(replace->description(), L::text(QStringLiteral("check.replace.tip")));
    ASSERT_TRUE(replace->doDefaultAction());
    EXPECT_TRUE(spinUntil([&] { return helper.text("line") == corrected; }, 5s))
        << helper.text("line").toStdString() << appLog().toStdString();
}

TEST_F(CaptureGrammarTabDesktopTest, TextFromATerminalKeepsReplaceOffAndTheTipSaysWhy)
{
    signIn();
    launch();
    QProcess xterm;
    xterm.start(QStringLiteral("xterm"),
                {QStringLiteral("-name"), QStringLiteral("vantrop-grammar-xterm"), QStringLiteral("-geometry"),
                 QStringLiteral("60x6+200+200"), QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("printf '%1\\n'; sleep 600").arg(original)});
    const auto stop = qScopeGuard([&] {
        xterm.kill();
        xterm.waitForFinished(3000);
    });
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                             QStringLiteral("--classname"), QStringLiteral("vantrop-grammar-xterm")});
    search.waitForFinished(10000);
    const QString window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0);
    ASSERT_FALSE(window.isEmpty());
    spinFor(500ms); // the shell has printed its line
    // A triple click selects the first line, which xterm makes the PRIMARY selection.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("mousemove"),
                       QStringLiteral("--window"), window, QStringLiteral("30"), QStringLiteral("10"),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                       QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    captured << original;
    ASSERT_NO_FATAL_FAILURE(checkOnTheGrammarTab());
    EXPECT_EQ(replace->description(), L::text(QStringLiteral("check.replace.readOnly.tip")));
    // The button stays reachable for its tip, and a press writes nothing anywhere.
    replace->doDefaultAction();
    spinFor(1s);
    EXPECT_FALSE(appLog().contains("grammar.replace")) << appLog().toStdString();
}
