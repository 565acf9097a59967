// The end-to-end driver (tests/support/e2e) against real programs in the desktop session: the bare tray application
// in the XEmbed tray and with the StatusNotifierItem host, the desktop helper's window typed into with XTest and read
// through AT-SPI, and the notification daemon's history.
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"
#include "support/e2e/AccessibleTree.h"
#include "support/e2e/AppProcess.h"
#include "support/e2e/SessionNotifications.h"
#include "support/e2e/StatusNotifierHost.h"
#include "support/e2e/TrayMenu.h"
#include "support/e2e/X11Desktop.h"

#include "platform/atspi/FieldReader.h"
#include "platform/notify/NotificationBus.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace vantrop::test {
namespace {

using namespace std::chrono_literals;

// The entries without the separator, in menu order, as itemNames returns them. The
// StatusNotifierItem test spells out its own list, because there the separator shows up as "-".
const QStringList bareMenu{QStringLiteral("Open"), QStringLiteral("Preferences"), QStringLiteral("About"),
                           QStringLiteral("Quit")};

// The bare tray application, started and docked.
struct DockedBareTray {
    // Declared first so that it exists before the constructor body starts the application;
    // openMenu and dump both use it with the application's pid.
    AccessibleEvents events;
    AppProcess app{AppProcess::bareTray()};
    X11Desktop desktop;
    std::optional<X11Desktop::Window> icon;

    // Waits up to 10 s for the icon and leaves it empty when none docks. The constructor does not
    // fail the test itself, so a test must assert icon before it dereferences it.
    DockedBareTray()
    {
        app.start();
        icon = desktop.waitForTrayIcon(app.pid(), 10s);
    }

    // Right-clicks the icon and answers the menu that pops up, read through AT-SPI.
    std::optional<AccessibleObject> openMenu() { return openTrayMenu(desktop, events, app.pid()); }

    // Text for failure messages. It still gives the recorded events when the application never
    // reached the AT-SPI bus, which is one of the ways openMenu can come back empty.
    std::string dump()
    {
        const std::optional<AccessibleObject> application = AccessibleTree::application(app.pid());
        return (application ? application->dump() : QStringLiteral("the application is not on the AT-SPI bus\n"))
                   .toStdString() +
               "events:\n" + events.dump(app.pid()).toStdString();
    }
};

// Collects the names in the order findAll yields them. Separators are found as menu items with an
// empty name, so a menu of four entries and one separator gives four names.
QStringList itemNames(const AccessibleObject& menu)
{
    QStringList names;
    for (const AccessibleObject& item : menu.findAll({QStringLiteral("menu item")}))
        names.append(item.name());
    names.removeAll(QString()); // separators
    return names;
}

TEST(TrayDesktop, XEmbedIconDocksAndAnswersBothButtons)
{
    // Decided before DockedBareTray is built, since its constructor would start the application
    // and wait up to 10 s for an icon that cannot dock in this session.
    if (sessionTray() != TrayKind::xembed)
        GTEST_SKIP() << "the session runs no XEmbed tray (VANTROP_TRAY)";
    DockedBareTray tray;
    ASSERT_NE(tray.desktop.trayManager(), 0u);
    ASSERT_TRUE(tray.icon) << "no icon of pid " << tray.app.pid() << " in the tray";
    EXPECT_EQ(tray.icon->pid, tray.app.pid());
    // trayer sits at the top right of the first monitor.
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(tray.icon->geometry)) << tray.icon->geometry.x();
    // The icon's left edge has to lie beyond 1720, within the last 200 pixels of the first
    // monitor.
    EXPECT_GT(tray.icon->geometry.x(), 1920 - 200);

    tray.desktop.click(*tray.icon, X11Desktop::Button::left);
    EXPECT_TRUE(tray.app.waitForOutput("activated 3", 5s)) << tray.app.standardOutput().constData(); // Trigger

    const std::optional<AccessibleObject> menu = tray.openMenu();
    ASSERT_TRUE(menu) << tray.dump();
    EXPECT_EQ(itemNames(*menu), bareMenu);

    // Chosen with the pointer, where the accessible object says the item is.
    const std::optional<AccessibleObject> preferences =
        menu->find({QStringLiteral("menu item"), QStringLiteral("Preferences")});
    ASSERT_TRUE(preferences);
    const QRect where = preferences->extents();
    // An empty rectangle has no meaningful centre, so the test stops here rather than click at
    // some unrelated point of the screen.
    ASSERT_FALSE(where.isEmpty());
    tray.desktop.click(where.center());
    EXPECT_TRUE(tray.app.waitForOutput("triggered Preferences", 5s)) << tray.app.standardOutput().constData();
    EXPECT_TRUE(spinUntil([&] { return !menu->showing(); }, 5s)) << "the menu stays open after the choice";
    // Open is the entry just above Preferences, so a click that landed one row too high would show
    // up here.
    EXPECT_FALSE(tray.app.standardOutput().contains("triggered Open"));
}

TEST(TrayDesktop, XEmbedMenuTakesKeysAndDefaultActions)
{
    if (sessionTray() != TrayKind::xembed)
        GTEST_SKIP() << "the session runs no XEmbed tray (VANTROP_TRAY)";
    DockedBareTray tray;
    ASSERT_TRUE(tray.icon);

    std::optional<AccessibleObject> menu = tray.openMenu();
    ASSERT_TRUE(menu) << tray.dump();
    DesktopKeys keys;
    // The menu opens with no entry highlighted: the first Down goes to Open, the second to
    // Preferences, and Return triggers it.
    keys.tap(DesktopKeys::down);
    keys.tap(DesktopKeys::down);
    keys.tap(DesktopKeys::returnKey);
    EXPECT_TRUE(tray.app.waitForOutput("triggered Preferences", 5s)) << tray.app.standardOutput().constData();
    // An assertion, not an expectation: the menu is opened again next, and one still on screen
    // would get in the way of that right click.
    ASSERT_TRUE(spinUntil([&] { return !menu->showing(); }, 5s)) << "the menu stays open after the choice";

    menu = tray.openMenu();
    ASSERT_TRUE(menu) << tray.dump();
    const std::optional<AccessibleObject> quit = menu->find({QStringLiteral("menu item"), QStringLiteral("Quit")});
    ASSERT_TRUE(quit) << menu->dump().toStdString();
    EXPECT_TRUE(quit->enabled());
    // Triggers Quit through AT-SPI alone, with neither pointer nor keys. The application then has
    // to end by itself with exit code 0, and its icon has to leave the tray.
    ASSERT_TRUE(quit->doDefaultAction());
    EXPECT_EQ(tray.app.waitForExit(5s), 0);
    EXPECT_FALSE(tray.desktop.trayIcon(tray.app.pid())) << "the icon stays docked after the exit";
}

TEST(TrayDesktop, StatusNotifierHostReadsAndDrivesTheMenu)
{
    // The counterpart of the XEmbed tests: a session runs one kind of tray, so either this test or
    // those are skipped.
    if (sessionTray() != TrayKind::statusNotifier)
        GTEST_SKIP() << "the session runs no StatusNotifierItem host (VANTROP_TRAY=sni)";
    ASSERT_TRUE(StatusNotifierHost::available());
    AppProcess app(AppProcess::bareTray());
    app.start();
    StatusNotifierHost host;
    const std::optional<StatusNotifierHost::Item> item = host.waitForItem(app.pid(), 10s);
    ASSERT_TRUE(item) << app.standardError().constData();
    EXPECT_FALSE(X11Desktop().trayIcon(app.pid())) << "an XEmbed icon besides the item";

    const QJsonObject properties = host.properties(*item);
    EXPECT_EQ(properties.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // ToolTip is a structure of icon name, icon pixmaps, title and text, so index 2 is the title.
    EXPECT_EQ(properties.value(QStringLiteral("ToolTip")).toArray().at(2).toString(), QStringLiteral("Bare tray"));
    EXPECT_FALSE(properties.value(QStringLiteral("IconPixmap")).toArray().isEmpty());

    // Read once and kept to the end of the test, because both About and Quit are looked up in it
    // and clicked later.
    const StatusNotifierHost::MenuEntry menu = host.menu(*item);
    EXPECT_EQ(menu.texts(), (QStringList{QStringLiteral("Open"), QStringLiteral("Preferences"), QStringLiteral("About"),
                                         QStringLiteral("-"), QStringLiteral("Quit")}));
    const StatusNotifierHost::MenuEntry* about = menu.find(QStringLiteral("About"));
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->enabled);
    ASSERT_TRUE(host.click(*item, *about));
    EXPECT_TRUE(app.waitForOutput("triggered About", 5s)) << app.standardOutput().constData();

    // The item's Activate and ContextMenu calls have to arrive as different activation reasons, 3
    // and 1, so each wait looks for its own number.
    ASSERT_TRUE(host.activate(*item));
    EXPECT_TRUE(app.waitForOutput("activated 3", 5s)) << app.standardOutput().constData(); // Trigger
    ASSERT_TRUE(host.contextMenu(*item));
    EXPECT_TRUE(app.waitForOutput("activated 1", 5s)) << app.standardOutput().constData(); // Context

    const StatusNotifierHost::MenuEntry* quit = menu.find(QStringLiteral("Quit"));
    ASSERT_TRUE(quit);
    ASSERT_TRUE(host.click(*item, *quit));
    EXPECT_EQ(app.waitForExit(5s), 0);
    // With a wait of 0 ms waitForItem is a single look. It is repeated until it finds nothing, as
    // the item may outlast the process for a moment.
    EXPECT_TRUE(spinUntil([&] { return !host.waitForItem(app.pid(), 0ms); }, 5s)) << "the item stays registered";
}

TEST(TrayDesktop, NotificationsReachTheDaemonsHistory)
{
    ASSERT_TRUE(SessionNotifications::available());
    // Taken before the notification is sent, so that entries already in the history cannot satisfy
    // the wait below. The UUID in the summary also keeps apart notifications sent by others in the
    // meantime.
    const qint64 before = SessionNotifications::newestId();
    const QString summary = QStringLiteral("Summary ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto notifications = platform::makeDBusNotifications();
    notifications->notify(QStringLiteral("Vantrop"), summary, QStringLiteral("Body & <more>"));
    const std::optional<SessionNotifications::Entry> entry = SessionNotifications::waitFor(
        [&](const SessionNotifications::Entry& e) { return e.id > before && e.summary == summary; }, 5s);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->appName, QStringLiteral("Vantrop"));
    // Only the plain word is checked, so the test holds whether the history keeps the ampersand
    // and angle brackets as sent or in escaped form.
    EXPECT_TRUE(entry->body.contains(QStringLiteral("Body"))) << entry->body.toStdString();
    // The entry found is also the newest, so the one call left no second entry after it.
    EXPECT_EQ(SessionNotifications::newestId(), entry->id);
}

TEST(DesktopDriver, ProcessesGetFoldersOfTheirOwn)
{
    AppProcess first(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("echo \"$HOME|$XDG_CONFIG_HOME|$XDG_DATA_HOME|"
                                                           "$QT_LINUX_ACCESSIBILITY_ALWAYS_ON|$VANTROP_API_URL\"")});
    first.setEnvironment(QStringLiteral("VANTROP_API_URL"), QStringLiteral("http://127.0.0.1:1"));
    first.start();
    ASSERT_EQ(first.waitForExit(5s), 0);
    // split keeps empty parts, so an unset variable still counts as a field: the size stays 5 and
    // the comparison for that variable is the one that fails.
    const QStringList fields = QString::fromUtf8(first.standardOutput()).trimmed().split(QLatin1Char('|'));
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0], first.home()->home());
    EXPECT_NE(fields[0], QDir::homePath());
    EXPECT_EQ(fields[1], first.home()->configHome());
    EXPECT_TRUE(QFileInfo(fields[1]).isDir());
    EXPECT_EQ(fields[2], first.home()->dataHome());
    EXPECT_EQ(fields[3], QStringLiteral("1"));
    EXPECT_EQ(fields[4], QStringLiteral("http://127.0.0.1:1"));

    // Given the first process's home, this one shares its folders; the process after it gets none
    // and must end up with a different HOME.
    AppProcess again(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo \"$HOME\"")}, first.home());
    again.start();
    ASSERT_EQ(again.waitForExit(5s), 0);
    EXPECT_EQ(QString::fromUtf8(again.standardOutput()).trimmed(), first.home()->home());

    AppProcess other(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo \"$HOME\"")});
    other.start();
    ASSERT_EQ(other.waitForExit(5s), 0);
    EXPECT_NE(QString::fromUtf8(other.standardOutput()).trimmed(), first.home()->home());

    AppProcess stuck(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    stuck.start();
    // The sleep far outlasts the 100 ms, so there is no exit code yet. This is about a missing
    // result, unlike the comparisons with 0 above.
    EXPECT_FALSE(stuck.waitForExit(100ms));
    stuck.stop();
    EXPECT_FALSE(stuck.running());
}

// libatspi keeps one call timeout for the whole process; the application's field reader, run in this process by
// the shell tests, sets a much shorter one. The driver's calls still wait their own time for a slow answer.
TEST(DesktopDriver, AccessibilityCallsWaitTheirOwnTimeAfterAFieldReaderRanInThisProcess)
{
    AppProcess helper(DesktopHelper::program());
    helper.start();
    ASSERT_TRUE(helper.waitForOutput("ready", 10s));
    const std::optional<AccessibleObject> application = AccessibleTree::waitForApplication(helper.pid(), 10s);
    ASSERT_TRUE(application);
    const std::optional<AccessibleObject> line =
        application->waitFor({QStringLiteral("text"), QStringLiteral("line")}, 5s);
    ASSERT_TRUE(line) << application->dump().toStdString();

    const std::unique_ptr<platform::FieldReader> reader = platform::makeAtspiFieldReader();
    // Called for its effect on libatspi's process-wide timeout; what it reads does not matter
    // here. The line object was looked up beforehand, so the extents call below is the only one
    // that meets the stopped helper.
    reader->read(platform::RunningApplication{QString(), QString(), helper.pid(), 0});

    // The helper answers a second late, past the reader's time and well within the driver's.
    ASSERT_EQ(::kill(pid_t(helper.pid()), SIGSTOP), 0);
    // The helper has to be continued from another thread, because this one is blocked in extents()
    // until the stopped process answers. The pid is captured by value, so the thread does not
    // touch the helper object.
    std::thread resume([pid = pid_t(helper.pid())] {
        std::this_thread::sleep_for(1s);
        ::kill(pid, SIGCONT);
    });
    const QRect extents = line->extents();
    // Joined before the result is checked: destroying a thread that is still joinable would
    // terminate the whole test program.
    resume.join();
    EXPECT_FALSE(extents.isEmpty());
}

TEST(DesktopDriver, WindowsFoundTypedIntoAndReadThroughAccessibility)
{
    AppProcess helper(DesktopHelper::program(), {QStringLiteral("--class"), QStringLiteral("VantropDriverCheck")});
    helper.start();
    ASSERT_TRUE(helper.waitForOutput("ready", 10s));
    X11Desktop desktop;
    const std::optional<X11Desktop::Window> window =
        desktop.waitForWindow(X11Desktop::Query::ofProcess(helper.pid()), 5s);
    ASSERT_TRUE(window);

    struct Case {
        const char* name;
        X11Desktop::Query query;
        bool found;
    };
    // The last row pairs the right process with a wrong title and expects nothing, which shows
    // that combined conditions must all hold. The helper's banner has a matching title too, but it
    // is never shown here and so has no window to be found.
    const Case cases[] = {
        {"by process", X11Desktop::Query::ofProcess(helper.pid()), true},
        {"by class", X11Desktop::Query::ofClass(QStringLiteral("VantropDriverCheck")), true},
        {"by part of the title", X11Desktop::Query::titled(QStringLiteral("desktop helper")), true},
        {"all three",
         X11Desktop::Query::ofProcess(helper.pid())
             .andClass(QStringLiteral("VantropDriverCheck"))
             .andTitle(QStringLiteral("Vantrop desktop helper")),
         true},
        {"another process", X11Desktop::Query::ofProcess(helper.pid() + 100000), false},
        {"another class", X11Desktop::Query::ofClass(QStringLiteral("NoSuchClass")), false},
        {"another title", X11Desktop::Query::ofProcess(helper.pid()).andTitle(QStringLiteral("Sign in")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<X11Desktop::Window> found = desktop.windows(c.query);
        // Asserted so that front() below is not called on an empty list.
        ASSERT_EQ(found.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(found.front().id, window->id);
        }
    }

    const std::optional<AccessibleObject> application = AccessibleTree::waitForApplication(helper.pid(), 10s);
    ASSERT_TRUE(application);
    // The window by part of its name (a plain QWidget window is a "filler"; main windows are frames, dialogs dialogs).
    const std::optional<AccessibleObject> frame = application->waitFor(
        {QString(), QStringLiteral("desktop helper"), AccessibleObject::Query::Name::contains}, 5s);
    ASSERT_TRUE(frame) << application->dump().toStdString();
    EXPECT_EQ(frame->role(), QStringLiteral("filler"));
    EXPECT_EQ(frame->name(), window->title);
    EXPECT_TRUE(frame->extents().intersects(window->geometry));
    // Without Name::contains the name has to match whole, so the same fragment that found the
    // window above finds nothing here.
    EXPECT_FALSE(application->find({QString(), QStringLiteral("desktop helper")})) << "a part matched exactly";
    const std::optional<AccessibleObject> line =
        application->waitFor({QStringLiteral("text"), QStringLiteral("line")}, 5s);
    // The password field has a role of its own, so it needs no name here and cannot be mistaken
    // for the line edit.
    const std::optional<AccessibleObject> password = application->find({QStringLiteral("password text")});
    ASSERT_TRUE(line) << application->dump().toStdString();
    ASSERT_TRUE(password) << application->dump().toStdString();

    // Focus by a click where AT-SPI puts the field, then the keyboard.
    desktop.click(line->extents().center());
    // Key events go to whatever has the focus, so typing has to wait until the click has taken
    // effect.
    ASSERT_TRUE(spinUntil([&] { return line->focused(); }, 5s)) << application->dump().toStdString();
    // With no focused window the default value is compared instead, which fails the expectation
    // rather than throwing.
    EXPECT_EQ(desktop.focusedWindow().value_or(X11Desktop::Window{}).id, window->id);
    DesktopKeys keys;
    const QString email = QStringLiteral("Someone.Else+1@Example.com");
    const QString secret = QStringLiteral("pa$$ W0rd!");
    // The capitals and signs such as + and @ test shifted keys. The tab moves the focus from the
    // line edit to the password field, so the line must hold the address alone.
    keys.type(email + QLatin1Char('\t') + secret);
    EXPECT_TRUE(spinUntil([&] { return line->text() == email; }, 5s)) << line->text().toStdString();
    EXPECT_TRUE(password->focused());
    EXPECT_NE(password->text(), secret) << "the bridge shows a password";
    // Since AT-SPI does not give the password away, the helper is asked over its standard input.
    // Its reply is percent-encoded, "pa%24%24%20W0rd%21", and the newline makes sure that the
    // whole reply is compared and not just its beginning.
    helper.write("text password\n");
    EXPECT_TRUE(helper.waitForOutput("ok " + DesktopHelper::encode(secret) + '\n', 5s));
    // A character the driver cannot type has to be refused with an exception, so that a test does
    // not go on with text that is silently incomplete.
    EXPECT_THROW(keys.type(QStringLiteral("caf\u00e9")), std::invalid_argument);
}

} // namespace
} // namespace vantrop::test
