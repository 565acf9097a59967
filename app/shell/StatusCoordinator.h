// The status flow: the status item and its menu (their snapshot and commands), the windows' own menu, the about box,
// and the check for a tray that opens the main window when there is none. The delegate owns it.
#pragma once

#include "app/shell/StatusCommand.h"
#include "app/shell/StatusMenuState.h"

#include <QCoroTask>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

namespace vantrop {

class AppDelegate;
namespace platform {
class DesktopSettings;
}
class MainMenu;
class StatusItemController;
class TrayCheck;

class StatusCoordinator : public QObject {
    Q_OBJECT
public:
    explicit StatusCoordinator(AppDelegate& app);
    ~StatusCoordinator() override;

    // Makes the status item, the tray check and the windows' menu (the desktop's start).
    // `portal`: the desktop's colour scheme the item's icon follows.
    void start(platform::DesktopSettings* portal);
    // The status menu's snapshot and its commands.
    StatusMenuState statusMenuState() const;
    void runStatusCommand(const StatusCommand& command);
    StatusItemController* statusItem() { return m_statusItem.get(); }
    // The windows' own menu, once the desktop started.
    MainMenu* mainMenu() const { return m_mainMenu.get(); }
    // The about box: the name, the version and what it is for.
    void showAbout();
    // The status menu's inputs are read again (the queue's count); the item hears statusChanged.
    QCoro::Task<> refreshStatus();
    QCoro::Task<> refreshStatusMenu();
    // The interface language changed: the windows' menu is built again.
    void languageChanged();
    // The retry queue changed: its count is read again.
    void queueChanged();

private:
    // No tray showed up after the start.
    void trayMissing();
    void applyStatus();

    AppDelegate& m_app;
    int m_pendingCount = 0;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<TrayCheck> m_trayCheck;
    std::unique_ptr<MainMenu> m_mainMenu; // the windows' own menu and shortcuts
    QPointer<QMessageBox> m_about;        // the about box while it shows
};

} // namespace vantrop
