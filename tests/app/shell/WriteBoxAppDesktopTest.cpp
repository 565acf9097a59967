// The writing box and the auto pop-up with the real `vantrop` in the desktop session against the stand-in: the
// writing-box key over the helper, a sentence typed and Return writing the correction into the helper's field; the
// auto pop-up's consent given from the tray, a sentence typed in the helper's text edit, the card beside the caret
// while the helper stays active, and Tab writing the correction; a password field that is never read.
#include "CaptureSession.h"

#include "core/foundation/JSONParser.h"
#include "platform/x11/DesktopWindows.h"
#include "support/e2e/StatusNotifierHost.h"
#include "support/e2e/TrayMenu.h"

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

const QString original = QStringLiteral("i has a apple.");
const QString corrected = QStringLiteral("I have an apple.");
constexpr quint32 spaceKey = 0x20;

class WriteBoxAppDesktopTest : public CaptureSessionTest {
protected:
    int writesOf(const QString& text)
    {
        int count = 0;
        for (const JSONValue& line : requests(QStringLiteral("/ai/write")))
            if (bodyText(line, "text") == text)
                ++count;
        return count;
    }

    // The helper on the first monitor with the field empty and focused.
    void prepareField(DesktopHelper& helper, const QByteArray& field)
    {
        helper.show(QPoint(300, 400));
        helper.setText(field, QString());
        helper.focus(field);
        ASSERT_TRUE(spinUntil([&] { return activeWindow() == helper.windowId(); }, 5s));
        spinFor(700ms); // the user starts typing once the field is seen empty
    }

    quint32 activeWindow() { return windows->activeWindow(); }

    // Chooses an entry of the tray menu's auto pop-up submenu as the user does.
    void chooseAutoPopMode(const QString& entry)
    {
        const QString submenu = L::text(QStringLiteral("writeBox.auto.menu"));
        switch (sessionTray()) {
        case TrayKind::xembed: {
            ASSERT_TRUE(desktop.waitForTrayIcon(app->pid(), 15s));
            const std::optional<AccessibleObject> menu = openTrayMenu(desktop, events, app->pid());
            ASSERT_TRUE(menu);
            const std::optional<AccessibleObject> parent = menu->find({QStringLiteral("menu item"), submenu});
            ASSERT_TRUE(parent) << menu->dump().toStdString();
            desktop.click(parent->extents().center());
            const std::optional<AccessibleObject> item =
                events.waitFor(app->pid(), {QStringLiteral("menu item"), entry}, 5s);
            ASSERT_TRUE(item) << events.dump(app->pid()).toStdString();
            ASSERT_TRUE(spinUntil([&] { return item->enabled() && item->showing(); }, 3s))
                << events.dump(app->pid()).toStdString();
            desktop.click(item->extents().center());
            break;
        }
        case TrayKind::statusNotifier: {
            StatusNotifierHost host;
            const std::optional<StatusNotifierHost::Item> item = host.waitForItem(app->pid(), 15s);
            ASSERT_TRUE(item);
            const StatusNotifierHost::MenuEntry menu = host.menu(*item);
            const StatusNotifierHost::MenuEntry* found = menu.find(entry);
            ASSERT_TRUE(found && found->enabled) << menu.texts().join(u'|').toStdString();
            ASSERT_TRUE(host.click(*item, *found));
            break;
        }
        case TrayKind::none:
            GTEST_SKIP() << "no tray in this session";
        }
    }

    JSONValue storedSettings()
    {
        const QByteArray bytes = fileText(home->dataHome() + QStringLiteral("/Vantrop/settings.json"));
        try {
            return JSONParser::parse(bytes);
        } catch (const std::exception&) {
            return JSONValue(); // not written yet
        }
    }

    // vantrop's visible windows that are neither the consent box nor larger than a card.
    std::optional<X11Desktop::Window> card()
    {
        for (const X11Desktop::Window& window : desktop.windows(X11Desktop::Query::ofProcess(app->pid())))
            if (window.geometry.width() > 100 && window.geometry.width() < 700)
                return window;
        for (const X11Desktop::Window& window : desktop.unmanagedWindows(app->pid()))
            if (window.geometry.width() > 100 && window.geometry.width() < 700)
                return window;
        return std::nullopt;
    }

    std::unique_ptr<platform::DesktopWindows> windows = platform::makeX11DesktopWindows();
    AccessibleEvents events;
};

TEST_F(WriteBoxAppDesktopTest, TheBoxChecksWhatIsTypedAndReturnWritesTheCorrectionBack)
{
    signIn();
    launch();
    DesktopHelper helper;
    ASSERT_NO_FATAL_FAILURE(prepareField(helper, "line"));
    captured << original;

    pressHotkey(spaceKey);
    // The box comes forward with the focus in its input.
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::optional<X11Desktop::Window> focused = desktop.focusedWindow();
            return focused && focused->pid == app->pid();
        },
        10s))
        << windowList() << appLog().toStdString();
    keys.type(original);
    ASSERT_TRUE(spinUntil([&] { return writesOf(original) >= 1; }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();
    EXPECT_TRUE(showing(QStringLiteral("apple"), 10s)) << dump();
    spinFor(300ms);
    keys.tap(DesktopKeys::returnKey);

    EXPECT_TRUE(spinUntil([&] { return helper.text("line") == corrected; }, 10s))
        << helper.text("line").toStdString() << appLog().toStdString();
    EXPECT_EQ(helper.count("pastes"), 1);
    // The box's own line, written once the paste is over; not the grammar card's.
    EXPECT_TRUE(spinUntil([&] { return appLog().contains("INFO writebox.fill english"); }, 3s))
        << appLog().toStdString();
    EXPECT_FALSE(appLog().contains("grammar.replace")) << appLog().toStdString();
}

TEST_F(WriteBoxAppDesktopTest, TheCardOffersTheCorrectionBesideTheCaretAndTabTakesIt)
{
    signIn();
    launch();
    DesktopHelper helper;
    ASSERT_NO_FATAL_FAILURE(prepareField(helper, "multi"));
    captured << original;

    // The consent, asked once, from the tray's auto pop-up submenu.
    ASSERT_NO_FATAL_FAILURE(chooseAutoPopMode(L::text(QStringLiteral("writeBox.auto.mode.all"))));
    const std::optional<AccessibleObject> tree = AccessibleTree::waitForApplication(app->pid(), 10s);
    ASSERT_TRUE(tree);
    const std::optional<AccessibleObject> agree =
        tree->waitFor({QStringLiteral("push button"), L::text(QStringLiteral("writeBox.auto.consent.agree"))}, 10s);
    ASSERT_TRUE(agree) << dump();
    ASSERT_TRUE(agree->doDefaultAction());
    ASSERT_TRUE(spinUntil(
        [&] {
            const JSONValue stored = storedSettings();
            const OptionalRef<JSONValue> mode = stored.member(QLatin1StringView("autoPop"));
            const OptionalRef<JSONValue> agreed = stored.member(QLatin1StringView("autoPopAgreed"));
            return mode && mode->stringValue() && *mode->stringValue() == QStringLiteral("all") && agreed &&
                   agreed->boolValue() == true;
        },
        5s))
        << fileText(home->dataHome() + QStringLiteral("/Vantrop/settings.json")).toStdString();

    ASSERT_NO_FATAL_FAILURE(prepareField(helper, "multi"));
    helper.command("type " + DesktopHelper::encode(original));
    ASSERT_TRUE(spinUntil([&] { return writesOf(original) == 1; }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();
    std::optional<X11Desktop::Window> shown;
    ASSERT_TRUE(spinUntil([&] { return (shown = card()).has_value(); }, 10s)) << windowList() << appLog().toStdString();
    // Beside the caret: just below (or above) the field's text, and the helper still the active window.
    const QRect field = helper.geometry("multi");
    EXPECT_TRUE(shown->geometry.left() < field.right() && shown->geometry.right() > field.left())
        << shown->geometry.x() << " " << field.x();
    EXPECT_LT(std::abs(shown->geometry.top() - field.top()), 200) << shown->geometry.y() << " " << field.y();
    EXPECT_EQ(activeWindow(), helper.windowId());

    keys.tap(DesktopKeys::tab);
    EXPECT_TRUE(spinUntil([&] { return helper.text("multi") == corrected; }, 10s))
        << helper.text("multi").toStdString() << appLog().toStdString();
    EXPECT_EQ(activeWindow(), helper.windowId());
}

TEST_F(WriteBoxAppDesktopTest, APasswordFieldIsNeverReadNorSent)
{
    signIn(QStringLiteral("zh"), {{QStringLiteral("autoPop"), JSONValue(QStringLiteral("all"))},
                                  {QStringLiteral("autoPopAgreed"), JSONValue(true)}});
    launch();
    DesktopHelper helper;
    ASSERT_NO_FATAL_FAILURE(prepareField(helper, "password"));
    captured << original;
    helper.command("type " + DesktopHelper::encode(original));
    ASSERT_EQ(helper.text("password"), original);
    spinFor(2500ms); // eight polls and the debounce
    EXPECT_TRUE(requests(QStringLiteral("/ai/write")).isEmpty()) << standIn.logText().toStdString();
    EXPECT_FALSE(card()) << windowList();

    // The same sentence in the text edit next to it is checked: the auto pop-up was on all along.
    ASSERT_NO_FATAL_FAILURE(prepareField(helper, "multi"));
    helper.command("type " + DesktopHelper::encode(original));
    EXPECT_TRUE(spinUntil([&] { return writesOf(original) == 1; }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();
}

} // namespace
