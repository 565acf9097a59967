// Where the real `vantrop` opens the bubble of a selection capture: beside the selected text of a GTK text view and
// of a Qt field, captures in a row, with the pointer parked on the other monitor.
#include "CaptureSession.h"

#include "support/GtkEditor.h"

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

class CaptureAnchorDesktopTest : public CaptureSessionTest {
protected:
    int translationsOf(const QString& text)
    {
        int count = 0;
        for (const JSONValue& line : requests(QStringLiteral("/translate")))
            if (bodyText(line, "text") == text)
                ++count;
        return count;
    }

    // The capture of `word` by the hot key: its bubble once the stand-in was asked for it.
    std::optional<X11Desktop::Window> capture(const QString& word)
    {
        const int before = translationsOf(word);
        pressHotkey('1');
        if (!spinUntil([&] { return translationsOf(word) == before + 1; }, 10s))
            return std::nullopt;
        std::optional<X11Desktop::Window> bubble;
        spinUntil(
            [&] {
                const std::vector<X11Desktop::Window> windows = appWindows();
                if (windows.size() != 1)
                    return false;
                bubble = windows.front();
                return true;
            },
            10s);
        // The bubble takes the focus once it is shown; the user turns back to the text only after that.
        if (bubble)
            spinUntil([&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == bubble->id; }, 5s);
        return bubble;
    }

    // Just above or below the text, overlapping it horizontally, and on its monitor.
    static void expectBeside(const X11Desktop::Window& bubble, const QRect& text, const QRect& monitor)
    {
        EXPECT_TRUE(monitor.contains(bubble.geometry)) << bubble.geometry.x() << "," << bubble.geometry.y();
        const int gap = std::max(bubble.geometry.top() - text.bottom(), text.top() - bubble.geometry.bottom());
        EXPECT_LT(gap, 40) << "bubble at y " << bubble.geometry.y() << "+" << bubble.geometry.height() << ", text at y "
                           << text.y();
        EXPECT_GT(gap, -4) << "the bubble covers the text";
        EXPECT_LT(std::abs(bubble.geometry.left() - text.left()), 200) << bubble.geometry.x() << " vs " << text.x();
    }
};

TEST_F(CaptureAnchorDesktopTest, EachBubbleOfAGtkEditorStandsBesideItsSelection)
{
    signIn();
    launch();
    GtkEditor editor(QPoint(300, 320));
    QStringList lines;
    for (const char* line : {"First we walk to the harbour.", "Then the ferry leaves at noon.",
                             "Tickets are sold on board.", "The island has one small village."})
        lines << QString::fromUtf8(line);
    editor.setText(lines.join(u'\n'));
    captured << lines;
    desktop.moveTo(QPoint(2900, 700)); // the pointer on the other monitor

    struct Case {
        int line;
        const char* word;
    };
    // A word inside a line, a word that begins its line, and one further up again.
    for (const Case& c : {Case{0, "harbour"}, Case{2, "Tickets"}, Case{1, "ferry"}}) {
        SCOPED_TRACE(c.word);
        const QString word = QString::fromUtf8(c.word);
        int start = 0;
        for (int i = 0; i < c.line; ++i)
            start += int(lines[i].size()) + 1;
        start += int(lines[c.line].indexOf(word));
        const QRect text = editor.select(start, int(word.size()));
        ASSERT_TRUE(
            spinUntil([&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == editor.windowId(); }, 5s));
        const std::optional<X11Desktop::Window> bubble = capture(word);
        ASSERT_TRUE(bubble) << standIn.logText().toStdString() << appLog().toStdString() << windowList();
        expectBeside(*bubble, text, firstMonitor);
    }
}

TEST_F(CaptureAnchorDesktopTest, TheBubbleOfAQtFieldStandsBesideItsSelection)
{
    signIn();
    launch();
    DesktopHelper helper;
    prepare(helper, QStringLiteral("Send the report before Friday"), 16, 6);
    desktop.moveTo(QPoint(2900, 700));
    const std::optional<X11Desktop::Window> bubble = capture(QStringLiteral("before"));
    ASSERT_TRUE(bubble) << standIn.logText().toStdString() << appLog().toStdString() << windowList();
    expectBeside(*bubble, helper.geometry("line"), firstMonitor);
}

} // namespace
