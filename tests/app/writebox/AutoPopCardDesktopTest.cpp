// The card window on the desktop session's X server: shown beside the caret without taking the focus from the
// application the user types in, Tab and Escape grabbed only while it shows, Escape through the real grab.
#include "app/desktop/PasteBack.h"
#include "app/ui/UiModule.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/CardPanel.h"
#include "core/foundation/Async.h"
#include "core/foundation/SettingsStore.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/GlobalHotkeys.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Clipboard.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"
#include "support/FakeFieldReader.h"
#include "support/e2e/X11Desktop.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using platform::FieldReader;
using test::spinUntil;

QCoro::Task<WriteResult> corrected(QString)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple.");
    WriteChange change;
    change.from = QStringLiteral("has");
    change.to = QStringLiteral("have");
    change.draftRange = UnitRange{2, 5};
    change.outputRange = UnitRange{2, 6};
    result.changes = {change};
    co_return result;
}

TEST(AutoPopCardDesktop, NeverTakesTheFocusAndHoldsItsKeysOnlyWhileShown)
{
    test::DesktopHelper helper;
    helper.focus("line");
    const std::shared_ptr<platform::DesktopWindows> windows = platform::makeX11DesktopWindows();
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == helper.windowId(); }, 3s));

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    settings.update([](AppSettings& s) {
        s.autoPop = AutoPopMode::all;
        s.autoPopAgreed = true;
    });
    const auto fields = std::make_shared<test::FakeFieldReader>();
    const QRect line = helper.geometry("line");
    fields->caret = QRect(line.left() + 40, line.top(), 2, line.height());
    // The line is seen empty, then typed into: only text the user changed is asked about.
    const auto element = std::make_shared<FieldReader::Element>();
    fields->outcome = {FieldReader::Kind::field, FieldReader::Field{element, QString(), FieldReader::Range{0, 0}}};

    QQmlEngine engine;
    prepareEngine(engine);
    AutoPopServices services;
    services.settings = &settings;
    services.write = [](QString text, WriteMode, WriteScene) { return corrected(std::move(text)); };
    services.fields = fields;
    services.windows = windows;
    services.hotkeys = [](platform::GlobalHotkeys::PressHandler handler) {
        return platform::makeX11GlobalHotkeys(std::move(handler));
    };
    services.identities =
        std::make_shared<AppIdentities>(AppIdentities::Hooks{[] { return QStringList(); },
                                                             [](const QString&) { return std::nullopt; },
                                                             [](qint64) { return std::nullopt; },
                                                             {}});
    AutoPopController controller(std::move(services), engine);

    test::DesktopKeys keys;
    ASSERT_TRUE(keys.grab(test::DesktopKeys::tab, 0)) << "Tab is free before the card shows";
    keys.ungrab(test::DesktopKeys::tab, 0);

    // Polls of the real timer: the sentence stands still, is asked about and its card shows.
    test::spinFor(700ms);
    fields->outcome = {FieldReader::Kind::field,
                       FieldReader::Field{element, QStringLiteral("I has a apple."), FieldReader::Range{14, 0}}};
    ASSERT_TRUE(spinUntil([&] { return controller.cardVisible(); }, 5s));
    QWindow* card = controller.cardWindow();
    EXPECT_TRUE(qobject_cast<CardPanel*>(card)) << card->metaObject()->className();
    ASSERT_TRUE(spinUntil([&] { return card->isExposed(); }, 3s));
    test::X11Desktop desktop;
    test::spinFor(300ms);
    EXPECT_EQ(windows->activeWindow(), helper.windowId()) << "the card never activates";
    EXPECT_GE(card->geometry().top(), fields->caret->bottom());
    EXPECT_FALSE(keys.grab(test::DesktopKeys::tab, 0)) << "the card holds Tab";
    EXPECT_FALSE(keys.grab(test::DesktopKeys::escape, 0)) << "the card holds Escape";

    // A click on the card acts on it but leaves the focus in the application.
    desktop.click(card->geometry().topLeft() + QPoint(card->width() / 2, 6));
    test::spinFor(300ms);
    EXPECT_EQ(windows->activeWindow(), helper.windowId());
    EXPECT_TRUE(controller.cardVisible());

    // Escape, pressed by the user, reaches the card through its grab.
    keys.tap(test::DesktopKeys::escape);
    ASSERT_TRUE(spinUntil([&] { return !controller.cardVisible(); }, 3s));
    EXPECT_TRUE(keys.grab(test::DesktopKeys::tab, 0)) << "Tab is given back once the card is gone";
    keys.ungrab(test::DesktopKeys::tab, 0);
    EXPECT_TRUE(keys.grab(test::DesktopKeys::escape, 0));
    keys.ungrab(test::DesktopKeys::escape, 0);
    EXPECT_EQ(windows->activeWindow(), helper.windowId());
}

// The whole path over the real bus, keys and clipboard: a password field is never read or sent; a sentence typed in
// the helper's line gets its card, and Tab writes the correction into that line.
TEST(AutoPopDesktop, TabWritesTheCorrectionBackAndAPasswordIsNeverSent)
{
    test::DesktopHelper helper;
    const std::shared_ptr<platform::DesktopWindows> windows = platform::makeX11DesktopWindows();
    const std::shared_ptr<platform::FieldReader> fields = platform::makeAtspiFieldReader();
    const std::shared_ptr<platform::Keyboard> keyboard = platform::makeX11Keyboard();
    const std::unique_ptr<platform::Clipboard> clipboard = platform::makeX11Clipboard();
    PasteBack pasteBack(
        *clipboard, *keyboard, *windows, *fields,
        PasteBack::Hooks{&AppSettings::isTerminalEmulator, {}, {}, {}, &AppSettings::isSelectionTerminal});
    helper.setText("password", QStringLiteral("I has a apple."));
    helper.focus("password");
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == helper.windowId(); }, 3s));
    // The first read turns the bus on; the helper's widgets show up on it shortly after.
    const auto front = windows->activeApplication();
    ASSERT_TRUE(front);
    ASSERT_TRUE(spinUntil([&] { return fields->read(*front).kind == FieldReader::Kind::secure; }, 5s));

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    settings.update([](AppSettings& s) {
        s.autoPop = AutoPopMode::all;
        s.autoPopAgreed = true;
    });
    QQmlEngine engine;
    prepareEngine(engine);
    QStringList asked;
    AutoPopServices services;
    services.settings = &settings;
    services.write = [&asked](QString text, WriteMode, WriteScene) {
        asked.append(text);
        return corrected(std::move(text));
    };
    services.copyText = [&](const QString& text) { clipboard->setText(text); };
    services.fields = fields;
    services.windows = windows;
    services.keyboard = keyboard;
    services.pasteBack = &pasteBack;
    services.clipboard = clipboard.get();
    services.hotkeys = [](platform::GlobalHotkeys::PressHandler handler) {
        return platform::makeX11GlobalHotkeys(std::move(handler));
    };
    AutoPopController controller(std::move(services), engine);

    test::spinFor(2s);
    EXPECT_TRUE(asked.isEmpty()) << "a password field's text is never sent";
    EXPECT_FALSE(controller.cardVisible());

    // Only what the user types is sent: the line is focused empty, then typed into.
    helper.setText("line", QString());
    helper.focus("line");
    test::spinFor(700ms);
    helper.command("type " + test::DesktopHelper::encode(QStringLiteral("I has a apple.")));
    ASSERT_TRUE(spinUntil([&] { return controller.cardVisible(); }, 5s));
    EXPECT_EQ(asked, QStringList{QStringLiteral("I has a apple.")});
    EXPECT_EQ(windows->activeWindow(), helper.windowId());
    bool finished = false;
    QObject::connect(&controller, &AutoPopController::acceptFinished, [&] { finished = true; });
    test::DesktopKeys keys;
    keys.tap(test::DesktopKeys::tab);
    ASSERT_TRUE(spinUntil([&] { return finished; }, 5s));
    EXPECT_EQ(helper.text("line"), QStringLiteral("I have an apple."));
    EXPECT_FALSE(controller.cardVisible());
    // The corrected text is quiet: standing in the field, it brings no new card.
    test::spinFor(1500ms);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(controller.cardVisible());
}

} // namespace
} // namespace vantrop
