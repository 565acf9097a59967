// The application's side of the sidebars: the one ask feed, the ask runner's services, the hints and the remembered
// tab, and the rule of one unpinned sidebar at a time.
#include "app/ask/AskFeed.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/shell/AppDelegate.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/language/AskFollowupClient.h"
#include "core/language/AskService.h"
#include "core/language/RouteClient.h"

#include <exception>

namespace vantrop {

AskService& AppDelegate::asker()
{
    return *m_asker;
}

AskFollowupClient& AppDelegate::askFollowups()
{
    return *m_askFollowups;
}

AskRouting& AppDelegate::router()
{
    return *m_router;
}

AskFeed& AppDelegate::askFeed()
{
    if (!m_askFeed) {
        m_askFeed = std::make_unique<AskFeed>();
    }
    return *m_askFeed;
}

void AppDelegate::closeOtherSidebars(CaptureWindowController& except)
{
    const QList<QPointer<CaptureWindowController>> windows = m_captureWindows;
    for (const QPointer<CaptureWindowController>& window : windows) {
        if (window && window.data() != &except && !window->isClosed() &&
            window->mode() == CaptureWindowController::Mode::sidebar && !window->model().isPinned()) {
            window->close();
        }
    }
}

void AppDelegate::openInSidebar(CaptureWindowController& window)
{
    closeOtherSidebars(window);
    window.expand(MainTab::ask);
}

MainHints AppDelegate::mainHints()
{
    const AppSettings settings = m_settings->settings();
    MainHints hints;
    hints.clipboard = settings.clipboardHotkey;
    const QString quick = settings.quickTranslateHotkey.trimmed();
    hints.quick = quick.isEmpty() ? std::nullopt : std::optional<QString>(quick);
    return hints;
}

void AppDelegate::rememberTab(MainTab tab)
{
    const QString raw = rawValue(tab);
    const bool changed = m_settings->update([&](AppSettings& settings) {
        if (settings.mainTab == raw) {
            return false;
        }
        settings.mainTab = raw;
        return true;
    });
    if (!changed) {
        return;
    }
    try {
        m_settings->save();
    } catch (const std::exception&) {
        // Logged by the store; the tab stays remembered in memory.
    }
}

} // namespace vantrop
