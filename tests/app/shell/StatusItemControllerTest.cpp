// The tray item and its QMenu in the desktop session: what the tray host reads is the QMenu's actions.
#include "app/shell/StatusItemController.h"

#include "support/FakeDesktopSettings.h"
#include "support/ScopedEnvironment.h"

#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

using Kind = StatusCommand::Kind;

// Finds the first action whose whole text matches, at the top level of this menu only. The text
// must be written as QMenu holds it, with a doubled ampersand and with the hot key after its tab.
// Gives nullptr when nothing matches, which some tests use as the sign that an entry is absent.
QAction* actionNamed(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Builds a controller for each test on a fake settings object and a state the test may edit.
// Changing the state does nothing by itself: the menu follows after refreshMenu() or when it is
// about to show.
class StatusItemControllerTest : public ::testing::Test {
protected:
    test::ScopedEnvironment environment;
    test::FakeDesktopSettings panel;
    StatusMenuState state;
    QList<StatusCommand> ran;
    // Declared last so that it is destroyed first: its hooks capture this fixture and it was given
    // a pointer to panel, so both must outlive it.
    std::unique_ptr<StatusItemController> controller;

    void SetUp() override
    {
        // Set before the controller is built, so that the desktop running the tests cannot decide
        // the panel tint. With a GNOME session the panel would count as dark even in the light
        // scheme.
        environment.set("XDG_CURRENT_DESKTOP", QByteArray("openbox"));
        state.email = QStringLiteral("reader@example.org");
        state.screenshotHotkey = HotkeyGesture::parse(QStringLiteral("⇧⌘1"));
        state.keepsLibrary = true;
        state.recent = {{QStringLiteral("serendipity"), QStringLiteral("word")}};
        // The three flags after the name mean that the pop-up is on for this application, that it
        // is off for text in the user's own language, and that the text there can be read.
        state.autoPop.app =
            AutoPopMenu::App{QStringLiteral("org.example.editor"), QStringLiteral("Editor & Co"), true, false, true};
        // The first hook hands out a copy of the state as it is at the time of the call, so later
        // edits are seen. The second only records commands, so no test opens a window or quits.
        controller = std::make_unique<StatusItemController>(
            StatusItemController::Hooks{[this] { return state; }, [this](const StatusCommand& c) { ran.append(c); }},
            &panel);
    }
};

TEST_F(StatusItemControllerTest, TheMenuShowsEveryEntryWithoutRegisteringShortcuts)
{
    QMenu& menu = controller->menu();
    EXPECT_EQ(controller->trayIcon().contextMenu(), &menu);
    EXPECT_TRUE(controller->trayIcon().isVisible());
    QStringList titles;
    for (QAction* action : menu.actions())
        titles.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    // Only the screenshot hot key is set in the fixture, so the clipboard and writing box entries
    // have no label after a tab.
    EXPECT_EQ(titles, (QStringList{
                          "Open Vantrop",
                          "Quick translate",
                          "Screenshot translation\tCtrl+Shift+1",
                          "Clipboard translation",
                          "Check grammar…",
                          "Writing box",
                          "Auto pop-up",
                          "Recent saves",
                          "---",
                          "Pause double copy",
                          "---",
                          "Help",
                          "Settings…\tCtrl+,",
                          "reader@example.org",
                          "Quit Vantrop\tCtrl+Q",
                      }));
    // The key names are only part of the text. A real QAction shortcut would make Qt handle the
    // key as well.
    for (QAction* action : menu.actions())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();

    // The modes, then the front application's rows.
    QMenu* modes = menu.actions().at(6)->menu();
    ASSERT_NE(modes, nullptr);
    QStringList modeTitles;
    for (QAction* action : modes->actions())
        modeTitles.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    // The language name is not set in the fixture, hence the row that ends after "in ".
    EXPECT_EQ(modeTitles, (QStringList{
                              "In every application",
                              "In chosen applications",
                              "Off",
                              "---",
                              "Auto pop-up in Editor && Co", // an ampersand is no mnemonic
                              "Also for text in ",
                              "Vantrop can read the text you type here",
                          }));
    // Stops here if a row is missing, since the fixed indexes below would otherwise read past the
    // end of the list.
    ASSERT_EQ(modes->actions().size(), 7);
    EXPECT_TRUE(modes->actions().at(2)->isChecked()); // off
    ASSERT_NE(modes->actions().at(2)->actionGroup(), nullptr);
    EXPECT_TRUE(modes->actions().at(2)->actionGroup()->isExclusive());
    QAction* appSwitch = modes->actions().at(4);
    EXPECT_TRUE(appSwitch->isCheckable());
    EXPECT_TRUE(appSwitch->isChecked());
    // The application's switch must stay out of the exclusive group of the modes: inside it,
    // turning the switch on would clear the chosen mode.
    EXPECT_EQ(appSwitch->actionGroup(), nullptr);
    EXPECT_FALSE(modes->actions().at(6)->isEnabled()); // the readability line

    // Index 13 counts the two separators too. The account entry is a submenu, titled with the
    // email address.
    QMenu* account = menu.actions().at(13)->menu();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->actions().at(0)->text(), QStringLiteral("Sign out"));
}

TEST_F(StatusItemControllerTest, AChosenCommandRunsOnALaterTurnAndCarriesTheSaveItself)
{
    QMenu* recent = actionNamed(controller->menu(), QStringLiteral("Recent saves"))->menu();
    ASSERT_NE(recent, nullptr);
    recent->actions().at(0)->trigger();
    EXPECT_TRUE(ran.isEmpty()); // not inside the menu's own handling
    // The list changes before the command runs: the command still names the save that was chosen.
    state.recent = {{QStringLiteral("a newer save"), QStringLiteral("phrase")}};
    // The changed list makes the menu build anew, so the entry that was triggered may be gone by
    // the time its command runs. The command therefore has to hold its own copy of the text and
    // type.
    controller->refreshMenu();
    ASSERT_TRUE(test::runUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran,
              (QList<StatusCommand>{StatusCommand::openRecent(QStringLiteral("serendipity"), QStringLiteral("word"))}));

    // Looked up again from the menu, because submenus fetched before the refresh belong to the
    // earlier build.
    QMenu* modes = actionNamed(controller->menu(), QStringLiteral("Auto pop-up"))->menu();
    ASSERT_NE(modes, nullptr);
    QAction* appSwitch = actionNamed(*modes, QStringLiteral("Auto pop-up in Editor && Co"));
    ASSERT_NE(appSwitch, nullptr);
    appSwitch->trigger();
    ASSERT_TRUE(test::runUntil([&] { return ran.size() == 2; }));
    // The command carries the plain name with one ampersand, while the action's text has two. The
    // switch was on, so choosing it asks for false.
    EXPECT_EQ(ran.at(1),
              StatusCommand::autoPopApp(QStringLiteral("org.example.editor"), QStringLiteral("Editor & Co"), false));
}

TEST_F(StatusItemControllerTest, RebuiltWhenItsInputsChangeAndBeforeItOpens)
{
    // A QPointer turns null when the action is deleted, so the test can tell a kept action from a
    // replaced one.
    QPointer<QAction> first = controller->menu().actions().at(0);
    controller->refreshMenu(); // nothing changed: the same actions stay (a DBusMenu host sees no new layout)
    EXPECT_EQ(controller->menu().actions().at(0), first.data());

    state.pending = 2;
    controller->refreshMenu();
    EXPECT_NE(actionNamed(controller->menu(), QStringLiteral("Send 2 waiting saves now")), nullptr);
    // Accepts both ways of dropping the old action: deleted at once, which nulls the pointer, or
    // still alive but no longer first in the menu. Comparing addresses alone could fail if a new
    // action reused the freed memory.
    EXPECT_TRUE(first.isNull() || controller->menu().actions().at(0) != first.data());

    // A host that opens the menu without a refresh first still gets the current state.
    state.email.reset();
    // Emitted by hand, with no refreshMenu() after the email was cleared, so only the handler of
    // this signal can bring the new entries. The two saves cannot be sent when signed out, so
    // "Send 2 waiting saves now" gives way to a line that only states them.
    Q_EMIT controller->menu().aboutToShow();
    EXPECT_NE(actionNamed(controller->menu(), QStringLiteral("Sign in…")), nullptr);
    EXPECT_NE(actionNamed(controller->menu(), QStringLiteral("2 saves waiting")), nullptr);
    // Submenus of an earlier build are gone once deferred deletions run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The two left are the auto pop-up and recent saves submenus; signed out, there is no account
    // submenu. Before the deferred deletions run, older submenus may still be children of the menu
    // and would be counted.
    EXPECT_EQ(controller->menu().findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
}

TEST_F(StatusItemControllerTest, ARefreshWhileOurMenuIsOpenWaitsUntilItCloses)
{
    QMenu& menu = controller->menu();
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(test::runUntil([&] { return menu.isVisible(); }));
    QPointer<QAction> first = menu.actions().at(0);
    state.paused = true;
    controller->refreshMenu();
    // The open menu keeps its actions and its old text although the state already says paused.
    // Replacing them now would change the rows under the user's pointer.
    EXPECT_EQ(menu.actions().at(0), first.data());
    EXPECT_NE(actionNamed(menu, QStringLiteral("Pause double copy")), nullptr);
    menu.hide();
    // The refresh that was held back may come on a later turn of the event loop after hiding, so
    // the test waits for it and does not check at once.
    EXPECT_TRUE(test::runUntil([&] { return actionNamed(menu, QStringLiteral("Resume double copy")) != nullptr; }));
}

TEST_F(StatusItemControllerTest, LookTooltipAndPanelTint)
{
    EXPECT_EQ(controller->look(), (StatusIcon::Look{false, false}));
    EXPECT_TRUE(controller->trayIcon().toolTip().isEmpty()); // until the first update
    // Not signed in makes the icon dim, and three waiting saves add the dot; the next update
    // clears both.
    controller->update(false, false, 3, QStringLiteral("Ctrl+Shift+1"));
    EXPECT_EQ(controller->look(), (StatusIcon::Look{true, true}));
    EXPECT_EQ(controller->trayIcon().toolTip(), QStringLiteral("Vantrop · Not signed in · 3 saves waiting to be sent"));
    controller->update(true, false, 0, QStringLiteral("Ctrl+Shift+1"));
    EXPECT_EQ(controller->look(), (StatusIcon::Look{false, false}));

    EXPECT_FALSE(controller->darkPanel());
    const QImage light = controller->trayIcon().icon().pixmap(22, 22).toImage();
    // Changing the scheme is enough to redraw the tray icon, with no call to update(). The pixel
    // (6, 5) read below lies inside the left arm of the mark at 22 px.
    panel.setColorScheme(platform::ColorScheme::preferDark);
    EXPECT_TRUE(controller->darkPanel());
    const QImage dark = controller->trayIcon().icon().pixmap(22, 22).toImage();
    EXPECT_EQ(light.pixelColor(6, 5).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(dark.pixelColor(6, 5).rgb(), qRgb(255, 255, 255));
}

} // namespace
