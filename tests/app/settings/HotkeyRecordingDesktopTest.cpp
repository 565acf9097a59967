// Recording hot keys in the settings window on the real X server: keys typed through XTest while the global keys
// are released, the gesture read through the session's layout, the new key grabbed and pressed.
#include "SettingsTestHost.h"
#include "app/settings/SettingsWindowController.h"
#include "app/ui/UiModule.h"
#include "capture/HotkeyGesture.h"
#include "core/foundation/L.h"
#include "support/DesktopKeys.h"
#include "support/Spin.h"

#include <QProcess>
#include <QQmlEngine>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::DesktopKeys;
using test::spinFor;
using test::spinUntil;
using Kind = platform::HotkeyCenter::Kind;

constexpr quint32 altL = 0xffe9;

// The settings host with the real hot-key centre: paused keys are released, recorded ones grabbed (a refused grab
// brings the previous keys back).
class GrabbingHost : public test::SettingsTestHost {
public:
    std::vector<Kind> presses;
    platform::HotkeyCenter center{[this](Kind kind) { presses.push_back(kind); }};

    void registerAll()
    {
        const AppSettings s = store.settings();
        for (const Kind kind : platform::HotkeyCenter::allKinds) {
            const QString text = kind == Kind::screenshot  ? s.screenshotHotkey
                                 : kind == Kind::clipboard ? s.clipboardHotkey
                                 : kind == Kind::writeBox  ? s.writeBoxHotkey
                                                           : s.quickTranslateHotkey;
            if (const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(text))
                center.registerKey(kind, gesture->keyCode, gesture->modifiers.rawValue);
        }
    }

    void pauseHotkeys(bool paused) override
    {
        SettingsTestHost::pauseHotkeys(paused);
        if (paused)
            center.unregisterAll();
        else
            registerAll();
    }

    std::optional<QString> setHotkey(const HotkeyGesture& gesture, Kind kind) override
    {
        if (!center.registerKey(kind, gesture.keyCode, gesture.modifiers.rawValue)) {
            calls.append(QStringLiteral("setHotkey"));
            registerAll();
            return L::text(QStringLiteral("settings.hotkey.takenNamed"), {{QStringLiteral("hotkey"), gesture.label()}});
        }
        refusals.clear();
        return SettingsTestHost::setHotkey(gesture, kind);
    }
};

class HotkeyRecordingDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareEngine(engine);
        host.scriptLanguages();
        host.registerAll();
        window = std::make_unique<SettingsWindowController>(host, engine);
        window->show();
        ASSERT_TRUE(spinUntil([&] { return window->window()->isActive(); }, 5s)) << "the window took no focus";
    }

    // Records the field with modifiers held around one key.
    void record(Kind field, const std::vector<quint32>& modifiers, quint32 key)
    {
        window->model().hotkeys()->startRecording(int(field));
        spinFor(50ms);
        for (const quint32 modifier : modifiers)
            keys.press(modifier);
        keys.tap(key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            keys.release(*it);
        spinUntil([&] { return window->model().hotkeys()->recording() == 0; }, 2s);
    }

    QQmlEngine engine;
    GrabbingHost host;
    std::unique_ptr<SettingsWindowController> window;
    DesktopKeys keys;
};

TEST_F(HotkeyRecordingDesktop, ARecordedKeyReplacesTheOldOne)
{
    record(Kind::clipboard, {DesktopKeys::controlL, altL}, 'k');
    EXPECT_EQ(window->model().hotkeys()->recording(), 0);
    EXPECT_EQ(host.store.settings().clipboardHotkey, QStringLiteral("⌥⌘K"));
    EXPECT_EQ(window->model().hotkeys()->clipboardHotkey(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(host.pauses, (QList<bool>{true, false}));

    // The new key fires, the old one no longer does.
    host.presses.clear();
    keys.press(DesktopKeys::controlL);
    keys.press(DesktopKeys::shiftL);
    keys.tap('1');
    keys.release(DesktopKeys::shiftL);
    keys.press(altL);
    keys.tap('k');
    keys.release(altL);
    keys.release(DesktopKeys::controlL);
    ASSERT_TRUE(spinUntil([&] { return !host.presses.empty(); }, 2s));
    spinFor(150ms);
    EXPECT_EQ(host.presses, (std::vector<Kind>{Kind::clipboard}));
}

TEST_F(HotkeyRecordingDesktop, PausedKeysReachTheWindowAndEscapeKeepsTheKey)
{
    // The field's own key arrives as a key press because the keys are released while recording.
    record(Kind::screenshot, {DesktopKeys::controlL, DesktopKeys::shiftL}, '2');
    EXPECT_EQ(host.calls.count(QStringLiteral("setHotkey")), 1);
    EXPECT_EQ(host.store.settings().screenshotHotkey, QStringLiteral("⇧⌘2"));

    host.calls.clear();
    record(Kind::screenshot, {}, DesktopKeys::escape);
    EXPECT_EQ(window->model().hotkeys()->recording(), 0);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("setHotkey")));
    EXPECT_EQ(host.store.settings().screenshotHotkey, QStringLiteral("⇧⌘2"));
    EXPECT_TRUE(host.center.isRegistered(Kind::screenshot));
}

TEST_F(HotkeyRecordingDesktop, AKeyAnotherClientHoldsIsRefusedAndTheOldKeyStays)
{
    DesktopKeys other;
    ASSERT_TRUE(other.grab('j', DesktopKeys::controlMask | DesktopKeys::shiftMask));
    record(Kind::writeBox, {DesktopKeys::controlL, DesktopKeys::shiftL}, 'j');
    const QVariantMap status = window->model().hotkeys()->hotkeyStatus(int(Kind::writeBox));
    EXPECT_EQ(status.value("text").toString(),
              L::text(QStringLiteral("settings.hotkey.takenNamed"), {{QStringLiteral("hotkey"), "Ctrl+Shift+J"}}));
    EXPECT_EQ(host.store.settings().writeBoxHotkey, AppSettings().writeBoxHotkey);
    EXPECT_TRUE(host.center.isRegistered(Kind::writeBox));
    other.ungrab('j', DesktopKeys::controlMask | DesktopKeys::shiftMask);
}

// The gesture is the key's place read through the layout in use: the key that types Z in a German layout is Z,
// and a layout without Latin letters gives the key at the same place on a US keyboard.
TEST_F(HotkeyRecordingDesktop, TheGestureFollowsTheLayout)
{
    struct Case {
        const char* name;
        const char* layout;
        quint32 keysymThere; // what the pressed key types in the layout
        const char* stored;
    };
    for (const Case& c : {Case{"Z and Y trade places", "de", 'z', "⇧⌘Z"},
                          Case{"no Latin letters", "ru", 0x6cf /* Cyrillic_o, on the J key */, "⇧⌘J"}}) {
        SCOPED_TRACE(c.name);
        QProcess::execute(QStringLiteral("setxkbmap"), {QString::fromLatin1(c.layout)});
        spinFor(300ms);
        DesktopKeys typing; // the key codes of the layout now in use
        window->model().hotkeys()->startRecording(int(Kind::screenshot));
        spinFor(50ms);
        typing.press(DesktopKeys::controlL);
        typing.press(DesktopKeys::shiftL);
        typing.tap(c.keysymThere);
        typing.release(DesktopKeys::shiftL);
        typing.release(DesktopKeys::controlL);
        spinUntil([&] { return window->model().hotkeys()->recording() == 0; }, 2s);
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
        spinFor(300ms);
        EXPECT_EQ(host.store.settings().screenshotHotkey, QString::fromUtf8(c.stored));
    }
}

TEST_F(HotkeyRecordingDesktop, LeavingTheWindowEndsTheRecording)
{
    // Another window taking the focus ends it; the keys are registered again.
    window->model().hotkeys()->startRecording(int(Kind::clipboard));
    spinFor(400ms); // the grab's own focus change does not end it
    ASSERT_EQ(window->model().hotkeys()->recording(), int(Kind::clipboard));
    QWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    EXPECT_TRUE(spinUntil([&] { return window->model().hotkeys()->recording() == 0; }, 3s));
    EXPECT_EQ(host.pauses, (QList<bool>{true, false}));
    other.close();

    // So does closing the window.
    host.pauses.clear();
    window->show();
    ASSERT_TRUE(spinUntil([&] { return window->window()->isActive(); }, 5s));
    window->model().hotkeys()->startRecording(int(Kind::clipboard));
    ASSERT_EQ(host.pauses, (QList<bool>{true}));
    window->close();
    spinFor(50ms);
    EXPECT_EQ(window->model().hotkeys()->recording(), 0);
    EXPECT_EQ(host.pauses, (QList<bool>{true, false}));
    EXPECT_TRUE(host.center.isRegistered(Kind::clipboard));
}

} // namespace
} // namespace vantrop
