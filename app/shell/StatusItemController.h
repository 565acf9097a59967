// The status item in the desktop's tray and its menu.
#pragma once

#include "app/shell/StatusCommand.h"
#include "app/shell/StatusIcon.h"
#include "app/shell/StatusMenu.h"
#include "app/shell/StatusMenuState.h"
#include "platform/portal/DesktopSettings.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

namespace vantrop {

// One per process, main thread only (needs a QApplication). The tray item is a QSystemTrayIcon: Qt shows it as a
// StatusNotifierItem where a watcher runs and as an XEmbed icon otherwise. Tray hosts read the menu before they show
// it (an SNI host reads its DBusMenu layout ahead of time), so the menu is rebuilt whenever refreshMenu() finds
// that its entries changed, and also just before a QMenu of ours opens.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<StatusMenuState()> state;        // the snapshot the menu is built from
        std::function<void(const StatusCommand&)> run; // runs a chosen command (on a later loop turn)
    };

    // Shows the item at once, undimmed and without a tooltip, with the menu built from state() (called here
    // already). panel gives the desktop's colour scheme (light when null) and is followed for changes.
    explicit StatusItemController(Hooks hooks, platform::DesktopSettings* panel = nullptr, QObject* parent = nullptr);
    ~StatusItemController() override;

    // Sets the look (dim while signed out or paused, the dot while saves wait) and the tooltip, and redraws the icon.
    void update(bool signedIn, bool paused, int pending, const QString& hint);
    // Rebuilds the menu from a fresh state when its entries differ from the ones shown (texts included, so a
    // language change counts). Call it after every change of what the menu shows. While our QMenu is open the
    // rebuild waits until it closes.
    void refreshMenu();
    // Runs the command through the run hook on the next loop turn, after the menu has closed.
    void choose(const StatusCommand& command);

    StatusIcon::Look look() const { return m_look; }
    bool darkPanel() const { return m_darkPanel; }
    QSystemTrayIcon& trayIcon() { return m_tray; }
    QMenu& menu() { return *m_menu; }
    // The entries the menu shows now.
    const QList<StatusMenuEntry>& entries() const { return m_entries; }

private:
    Hooks m_hooks;
    QPointer<platform::DesktopSettings> m_panel;
    QSystemTrayIcon m_tray;
    std::unique_ptr<QMenu> m_menu;
    QList<StatusMenuEntry> m_entries;
    StatusIcon::Look m_look;
    bool m_darkPanel = false;
    bool m_built = false;
    bool m_rebuildWhenHidden = false;

    void redraw();
    void panelChanged();
    void rebuild(QList<StatusMenuEntry> entries);
    template <class Entries> void fill(QMenu& menu, const Entries& entries);
};

} // namespace vantrop
