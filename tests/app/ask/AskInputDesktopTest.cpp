// The Ask input in a real X11 window under openbox (scripts/with-desktop.sh): a middle click pastes the X selection
// without a paste key, and the input reports it as a paste, so that sending the text unchanged counts as pasted.
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/ui/UiModule.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/Spin.h"
#include "support/ViewChecks.h"
#include "support/e2e/X11Desktop.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

// A window holding just the input bar. Only the pasted action records anything, as "pasted
// before|after"; the others are there for the bar to call and do nothing. Each call assigns a new
// array to calls, since pushing into the old one would not signal a change.
const QString barView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask
Rectangle {
    id: root
    required property SidebarState state
    property var calls: []
    width: 440
    height: bar.implicitHeight
    color: Ui.Palette.window
    // The window's main actions, recording their calls.
    readonly property var actions: ({
        send: function() {},
        paste: function() {},
        screenshotAvailable: true,
        screenshot: function() {},
        escape: function() {},
        pasted: function(before, after) { root.calls = root.calls.concat(["pasted " + before + "|" + after]) },
        login: function() {},
        clear: function() {}
    })
    AskInputBar { id: bar; width: parent.width; state: root.state; actions: root.actions }
}
)");

TEST(AskInputDesktop, MiddleClickPasteOfTheSelectionCountsAsAPaste)
{
    // Not every platform has a selection clipboard. Without one the middle click would have
    // nothing to paste, so the test stops here.
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    struct Case {
        const char* name;
        QString typed;
        QString expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"into an empty input", QString(), QStringLiteral("pasted |selected words")},
             {"after typed text", QStringLiteral("see "), QStringLiteral("pasted see |see selected words")},
         }) {
        SCOPED_TRACE(c.name);
        // Fills only the X selection and leaves the ordinary clipboard alone, so the expected
        // words can come from nowhere else.
        QGuiApplication::clipboard()->setText(QStringLiteral("selected words"), QClipboard::Selection);
        QQmlEngine engine;
        prepareEngine(engine);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Bar.qml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(barView.toUtf8());
        // Closing flushes the text to disk before the view loads the file.
        file.close();
        // Declared before the view and thus destroyed after it, because the view's items use the
        // state through a plain pointer.
        SidebarState state;
        state.setInput(c.typed);
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        // The root declares state as a required property, so it has to be supplied before the
        // source is loaded.
        view.setInitialProperties({{QStringLiteral("state"), QVariant::fromValue(&state)}});
        view.setSource(QUrl::fromLocalFile(path));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.setPosition(80, 80);
        view.show();
        // The click is a real one on the screen, so the window has to be visible there first.
        ASSERT_TRUE(test::spinUntil([&] { return view.isExposed(); }, 5s));
        view.requestActivate();
        test::drainEvents();
        QQuickItem* field = test::control(view.rootObject(), L::text(QStringLiteral("ask.input.aria")));
        ASSERT_TRUE(field);
        // Past the end of the text, where the paste goes in at the end.
        const QPoint at =
            view.mapToGlobal(field->mapToScene(QPointF(field->width() - 12, field->height() - 8)).toPoint());
        test::X11Desktop desktop;
        // Sent through the desktop and not as a Qt event, so that the paste takes the same path as
        // a user's.
        desktop.click(at, test::X11Desktop::Button::middle);
        // The paste arrives through the event loop some time after the click, so the test waits
        // for the first recorded call.
        ASSERT_TRUE(
            test::spinUntil([&] { return !view.rootObject()->property("calls").toStringList().isEmpty(); }, 5s));
        // Exactly one report is allowed. With "see " typed, before is "see " and after is "see
        // selected words".
        EXPECT_EQ(view.rootObject()->property("calls").toStringList(), QStringList{c.expected});
        EXPECT_EQ(state.input(), c.typed + QStringLiteral("selected words"));
    }
}

} // namespace
} // namespace vantrop
