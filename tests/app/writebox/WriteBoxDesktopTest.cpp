// The writing box on the desktop session's X server: it opens as the active window with the keyboard in its input,
// keys typed with XTest are checked and Return writes the result back; a press outside it (XInput2) closes it.
#include "app/ui/UiModule.h"
#include "app/writebox/WriteBoxController.h"
#include "core/foundation/Async.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopKeys.h"
#include "support/e2e/X11Desktop.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

// The outcome is known before the call, so the task ends without waiting for anything and the box
// gets its answer at once.
QCoro::Task<PasteOutcome> pasteEnds(PasteOutcome outcome)
{
    co_return outcome;
}

// Stands in for the check service. Only the exact sentence "i has a apple." comes back changed;
// other text is returned as it was, so a check of a half-typed sentence would give that half back
// and show up in the pasted text.
QCoro::Task<WriteResult> corrected(QString text)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = text == QStringLiteral("i has a apple.") ? QStringLiteral("I have an apple.") : text;
    result.sentenceCount = 1;
    co_return result;
}

// Holds one box with its services, the engine and the access to the X server. The service lambdas
// write to `asked` and `pasted` through `this`, and `box` is declared last so that it is destroyed
// first, while the engine and both lists still exist.
class WriteBoxDesktopTest : public ::testing::Test {
protected:
    WriteBoxDesktopTest()
    {
        prepareEngine(engine);
        WriteBoxServices services;
        services.write = [this](QString text, WriteMode, WriteScene) {
            // The text is noted before it is moved into the task; the other way round an emptied
            // string could be recorded.
            asked.append(text);
            return corrected(std::move(text));
        };
        services.pasteInto = [this](QString text, platform::RunningApplication) {
            pasted.append(text);
            return pasteEnds(PasteOutcome::pasted);
        };
        box = std::make_unique<WriteBoxController>(std::move(services), engine);
    }

    static bool settle(const std::function<bool()>& done) { return test::runUntil(done, 5s); }

    // Opens at the pointer position (600, 400) and returns true only once Qt calls the window
    // active and the X server names the same window as focused. XTest keys go to whatever holds
    // the server's focus, so typing before both agree could send them elsewhere.
    bool openFocused()
    {
        box->open(platform::RunningApplication{QStringLiteral("Xterm"), QStringLiteral("xterm"), 1, 1},
                  QPointF(600, 400));
        const quint32 id = quint32(box->window()->winId());
        return settle([&] {
            const auto focused = desktop.focusedWindow();
            return box->window()->isActive() && focused && focused->id == id;
        });
    }

    QQmlEngine engine;
    test::X11Desktop desktop;
    test::DesktopKeys keys;
    QStringList asked;
    QStringList pasted;
    std::unique_ptr<WriteBoxController> box;
};

TEST_F(WriteBoxDesktopTest, TypedTextIsCheckedAndReturnWritesItBack)
{
    ASSERT_TRUE(openFocused()) << "the writing box did not take the focus";
    keys.type(QStringLiteral("i has a apple."));
    ASSERT_TRUE(settle([&] { return box->model().phase() == WriteBoxModel::Result; }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("i has a apple.")});
    // The panel takes its content's new height and grows upwards: its bottom edge stays 12 above the pointer.
    QQuickItem* root = box->window()->contentItem()->childItems().value(0);
    ASSERT_NE(root, nullptr);
    // The pointer was at y 400, so y plus height must come to 388. The sum is used because
    // QRect::bottom() is one less, 387 here. The height must also equal the root's rounded
    // implicit height, and both are waited for together since the window manager applies a resize
    // later.
    EXPECT_TRUE(settle([&] {
        const QRect frame = box->window()->geometry();
        return frame.height() == qRound(root->implicitHeight()) && frame.y() + frame.height() == 400 - 12;
    })) << box->window()->geometry().height()
        << " " << root->implicitHeight() << " " << box->window()->geometry().y();
    keys.tap(test::DesktopKeys::returnKey);
    ASSERT_TRUE(settle([&] { return !pasted.isEmpty(); }));
    EXPECT_EQ(pasted, QStringList{QStringLiteral("I have an apple.")});
    EXPECT_TRUE(settle([&] { return !box->window()->isVisible(); }));
}

TEST_F(WriteBoxDesktopTest, APressOutsideOrEscapeClosesAndKeepsTheDraft)
{
    ASSERT_TRUE(openFocused());
    keys.type(QStringLiteral("half a thought"));
    // Waits for the text alone, not for a result, because the draft to be kept is what was typed.
    ASSERT_TRUE(settle([&] { return box->model().committedText() == QStringLiteral("half a thought"); }));
    const QRect frame = box->window()->geometry();
    // Picks a point beside the box and 60 below it: a left edge at 400 gives x 300, while one at
    // 50 would leave the screen, so the right edge plus 100 is taken.
    desktop.click(QPoint(frame.left() > 120 ? frame.left() - 100 : frame.right() + 100, frame.bottom() + 60));
    ASSERT_TRUE(settle([&] { return !box->isOpen(); }));
    ASSERT_TRUE(box->draft());
    EXPECT_EQ(box->draft()->text, QStringLiteral("half a thought"));

    // Opened again: the draft is back in the input; Escape closes.
    ASSERT_TRUE(openFocused());
    EXPECT_EQ(box->model().text(), QStringLiteral("half a thought"));
    keys.tap(test::DesktopKeys::escape);
    // Being closed and being hidden are separate states, so both are waited for.
    EXPECT_TRUE(settle([&] { return !box->isOpen() && !box->window()->isVisible(); }));
}

} // namespace
} // namespace vantrop
