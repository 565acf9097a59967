// The capture windows' host: the stores and services are the delegate's, the flows the coordinators'.
#include "app/shell/CaptureHostAdapter.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/PasteBackCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/SharedDesktop.h"
#include "app/shell/WindowsCoordinator.h"

#include "app/ask/AskFeed.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/ui/Speech.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/X11Clipboard.h"

namespace vantrop {

// Stores the reference and asks the delegate for nothing yet. Each method below looks its part up
// when it is called, so the adapter can be built before the stores, services and coordinators it
// reaches, as long as they exist by the time a capture window asks. The delegate has to outlive
// the adapter.
CaptureHostAdapter::CaptureHostAdapter(AppDelegate& app) : m_app(app) {}

ApiClient& CaptureHostAdapter::api()
{
    return m_app.stores().api();
}

TranslateService& CaptureHostAdapter::translator()
{
    return m_app.services().translator();
}

ExpressService& CaptureHostAdapter::expresser()
{
    return m_app.services().expresser();
}

AskService& CaptureHostAdapter::asker()
{
    return m_app.services().asker();
}

WriteService& CaptureHostAdapter::writer()
{
    return m_app.services().writer();
}

AskFollowupClient& CaptureHostAdapter::askFollowups()
{
    return m_app.services().askFollowups();
}

ResultFollowupClient& CaptureHostAdapter::followups()
{
    return m_app.services().followups();
}

AskRouting& CaptureHostAdapter::router()
{
    return m_app.services().router();
}

GrammarNotesSource& CaptureHostAdapter::grammarNotes()
{
    return m_app.services().grammarNotes();
}

// Not a coroutine itself: it starts the saves coordinator's coroutine and returns that task, so
// the window awaits it directly. The texts arrive by value and are moved on, which keeps
// references to the window's own strings out of the call.
QCoro::Task<SaveResult> CaptureHostAdapter::saveToLibrary(QString text, std::optional<QString> translation,
                                                          std::optional<QString> type)
{
    return m_app.saves().saveToLibrary(std::move(text), std::move(translation), std::move(type));
}

QCoro::Task<SaveResult> CaptureHostAdapter::quickSave(QString text)
{
    return m_app.saves().quickSave(std::move(text));
}

QCoro::Task<SaveResult> CaptureHostAdapter::saveExpression(ExpressionSave expression)
{
    return m_app.saves().saveExpression(std::move(expression));
}

SettingsStore& CaptureHostAdapter::settings()
{
    return m_app.stores().settings();
}

UserDefaults& CaptureHostAdapter::defaults()
{
    return m_app.stores().defaults();
}

// The desktop hands out a pointer and this turns it into a reference without a null test, so the
// clipboard has to exist before a capture window calls. The same holds for the watcher and the
// speech below.
platform::Clipboard& CaptureHostAdapter::clipboard()
{
    return *m_app.desktop().clipboard();
}

PasteboardWatcher& CaptureHostAdapter::watcher()
{
    return *m_app.desktop().watcher();
}

Speech& CaptureHostAdapter::speech()
{
    return *m_app.desktop().speech();
}

void CaptureHostAdapter::showSnack(const QString& message, const QRectF& near)
{
    m_app.saves().showSnack(message, near);
}

void CaptureHostAdapter::announceSave(const SaveResult& result, const QString& message, const QRectF& near)
{
    m_app.saves().announceSave(result, message, near);
}

void CaptureHostAdapter::showSettings()
{
    m_app.windowsFlow().showSettings();
}

// An empty optional is passed on as it is; the windows coordinator decides what the sign-in window
// shows for it.
void CaptureHostAdapter::showLoginWindow(std::optional<QString> resetEmail)
{
    m_app.windowsFlow().showLoginWindow(std::move(resetEmail));
}

AskFeed& CaptureHostAdapter::askFeed()
{
    return m_app.services().askFeed();
}

// Ownership of the new view passes to the caller; the adapter keeps no pointer to it.
std::unique_ptr<PanelView> CaptureHostAdapter::makePanelView()
{
    return m_app.panels().makePanelView();
}

// Leads back into the coordinator that holds this adapter, because the list of open capture
// windows is kept there and not in the host.
void CaptureHostAdapter::captureWindowDidClose(CaptureWindowController& window)
{
    m_app.capture().captureWindowDidClose(window);
}

void CaptureHostAdapter::openAccessibilitySettings()
{
    m_app.capture().openAccessibilitySettings();
}

CaptureRequest CaptureHostAdapter::readClipboard()
{
    return m_app.capture().readClipboard();
}

// Joins the path the screenshot hot key takes, which calls the same method with a delay of 0 and a
// null requester.
void CaptureHostAdapter::startScreenshot(int minimumDelayMs, CaptureWindowController* requester)
{
    m_app.capture().screenshots().startScreenshot(minimumDelayMs, requester);
}

void CaptureHostAdapter::closeOtherSidebars(CaptureWindowController& except)
{
    m_app.capture().closeOtherSidebars(except);
}

void CaptureHostAdapter::openInSidebar(CaptureWindowController& window)
{
    m_app.capture().openInSidebar(window);
}

MainHints CaptureHostAdapter::mainHints()
{
    return m_app.capture().mainHints();
}

void CaptureHostAdapter::rememberTab(MainTab tab)
{
    m_app.capture().rememberTab(tab);
}

// Asked of the paste-back flow, which also does the pasting below, so the check and the paste go
// to the same coordinator for a target.
bool CaptureHostAdapter::isTerminated(const platform::RunningApplication& target)
{
    return m_app.capture().pasteBackFlow().isTerminated(target);
}

void CaptureHostAdapter::pasteBack(const QString& text, const platform::RunningApplication& target, const QRectF& near)
{
    m_app.capture().pasteBackFlow().pasteBack(text, target, near);
}

} // namespace vantrop
