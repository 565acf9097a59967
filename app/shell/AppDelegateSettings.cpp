// The application delegate's settings handlers: hot keys recorded in the settings window (and paused while one is
// recorded), double copy, start at login, the sidebar on top, the theme and the other stored choices.
#include "app/bubble/CaptureWindowController.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/DesktopIntegration.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/SidebarWindow.h"

#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/SpeechVoices.h"
#include "platform/autostart/LoginItem.h"

#include <QCoreApplication>

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

// The log word of each kind.
QString logName(Kind kind)
{
    static const std::array<const char*, 4> names{"screenshot", "clipboard", "writeBox", "quickTranslate"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(kind) - 1));
}

} // namespace

QString AppDelegate::hotkeyString(Kind kind)
{
    return storedHotkey(m_settings->settings(), kind);
}

std::optional<QString> AppDelegate::hotkeyProblem(Kind kind)
{
    if (m_hotkeys && m_hotkeys->isRegistered(kind))
        return std::nullopt;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(hotkeyString(kind));
    if (!gesture)
        return L::text(QStringLiteral("settings.hotkey.bad"));
    if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    return L::text(QStringLiteral("settings.hotkey.taken"));
}

std::optional<QString> AppDelegate::setHotkey(const HotkeyGesture& gesture, Kind kind)
{
    if (kind == Kind::quickTranslate)
        return setQuickTranslateHotkey(gesture);
    if (const std::optional<QString> shortcut = shortcutClashes()(gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    if (!m_hotkeys)
        return L::text(QStringLiteral("settings.hotkey.unavailable"));
    if (!m_hotkeys->registerKey(kind, gesture.keyCode, gesture.modifiers.rawValue)) {
        Log::warn(QStringLiteral("hotkey.conflict"), logName(kind) + QLatin1Char(' ') + gesture.description());
        registerHotkeys(false); // the previous key of this kind comes back
        return L::text(QStringLiteral("settings.hotkey.takenNamed"), {{QStringLiteral("hotkey"), gesture.label()}});
    }
    const QString stored = gesture.description();
    m_settings->update([&](AppSettings& settings) {
        switch (kind) {
        case Kind::screenshot:
            settings.screenshotHotkey = stored;
            break;
        case Kind::clipboard:
            settings.clipboardHotkey = stored;
            break;
        case Kind::writeBox:
            settings.writeBoxHotkey = stored;
            break;
        case Kind::quickTranslate:
            break;
        }
    });
    m_settings->save();
    Log::info(QStringLiteral("hotkey.set"), logName(kind) + QLatin1Char(' ') + stored);
    spawnOnMain(this, [this] { return refreshStatusMenu(); });
    return std::nullopt;
}

void AppDelegate::pauseHotkeys(bool paused)
{
    if (paused) {
        // Nothing of ours answers a key while one is recorded: the feature keys, the lent grammar key.
        if (m_hotkeys)
            m_hotkeys->unregisterAll();
        borrowKey(false);
    } else {
        registerHotkeys(false);
        if (m_watcher)
            m_watcher->updateGrammarKey(); // lent again when the watcher still wants it
    }
}

void AppDelegate::setCopyCopy(bool on)
{
    m_settings->update([&](AppSettings& settings) { settings.copyCopyEnabled = on; });
    m_settings->save();
    updateWatcher();
    spawnOnMain(this, [this] { return refreshStatusMenu(); });
}

bool AppDelegate::setLaunchAtLogin(bool on)
{
    const std::unique_ptr<platform::LoginItem> item =
        platform::makeXdgAutostart(QCoreApplication::applicationFilePath());
    try {
        if (on)
            item->enable();
        else
            item->disable();
    } catch (...) {
        Log::warn(QStringLiteral("loginitem"), errorTypeName(std::current_exception()));
    }
    // What the autostart folders now say is what is stored and shown, whatever was asked.
    const bool enabled = item->isEnabled();
    m_settings->update([&](AppSettings& settings) { settings.launchAtLogin = enabled; });
    m_settings->save();
    return enabled == on;
}

void AppDelegate::setSidebarOnTop(bool on)
{
    m_settings->update([&](AppSettings& settings) { settings.sidebarOnTop = on; });
    m_settings->save();
    for (const QPointer<CaptureWindowController>& window : m_captureWindows) {
        if (!window || window->mode() != CaptureWindowController::Mode::sidebar || !window->sidebarWindow())
            continue;
        SidebarWindow* sidebar = window->sidebarWindow();
        sidebar->setOnTop(on);
        if (on)
            DockPolicy::shared().forget(sidebar);
        else
            DockPolicy::shared().show(sidebar);
    }
}

void AppDelegate::setTheme(ThemeChoice theme)
{
    m_settings->update([&](AppSettings& settings) { settings.theme = theme; });
    m_settings->save();
    applyTheme(theme);
}

void AppDelegate::setWritingStats(bool on)
{
    m_settings->update([&](AppSettings& settings) { settings.writingStats = on; });
    m_settings->save();
}

void AppDelegate::setSpeechVoice(const QString& voice)
{
    const QString normalized = SpeechVoices::normalize(voice);
    m_settings->update([&](AppSettings& settings) {
        settings.speechVoice = normalized;
        settings.speechVoicePicked = true;
    });
    m_settings->save();
}

void AppDelegate::setExplanation(const QString& level, const QStringList& dimensions)
{
    m_settings->update([&](AppSettings& settings) {
        settings.explainDetailLevel = level;
        settings.visibleDimensions = dimensions;
    });
    m_settings->save();
}

void AppDelegate::setAutoPopKinds(bool native, bool mixed, bool english)
{
    m_settings->update([&](AppSettings& settings) {
        settings.autoPopNative = native;
        settings.autoPopMixed = mixed;
        settings.autoPopEnglish = english;
    });
    m_settings->save();
}

void AppDelegate::setAutoPopApp(const QString& id, const QString& name, std::optional<bool> enabled,
                                std::optional<bool> nativeToo)
{
    m_settings->update([&](AppSettings& settings) {
        AutoPopApp& app = settings.autoPopApps[id];
        if (app.name.isEmpty())
            app.name = name;
        if (enabled)
            app.enabled = *enabled;
        if (nativeToo)
            app.nativeToo = *nativeToo;
    });
    m_settings->save();
    if (m_windows.settingsChanged)
        m_windows.settingsChanged();
}

} // namespace vantrop
