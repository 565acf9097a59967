#include "app/shell/StatusItemController.h"

#include "platform/x11/X11Window.h"

#include <QActionGroup>
#include <QCursor>
#include <QTimer>

namespace vantrop {
namespace {

QString entryText(const StatusMenuEntry& entry)
{
    QString text = QString(entry.indent, QChar(0x2003)) + entry.text; // em spaces: menus have no indentation
    text.replace(QLatin1Char('&'), QLatin1String("&&"));              // no mnemonics from outside text
    if (!entry.hotkey.isEmpty())
        text += QLatin1Char('\t') + entry.hotkey; // drawn in the shortcut column; nothing is registered
    return text;
}

} // namespace

StatusItemController::StatusItemController(Hooks hooks, platform::DesktopSettings* panel, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_panel(panel), m_menu(std::make_unique<QMenu>())
{
    m_menu->setToolTipsVisible(true);
    m_menu->setTitle(QStringLiteral("Vantrop"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItemController::refreshMenu);
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] {
        // After the menu has gone: a refresh that came while it was open.
        QTimer::singleShot(0, this, [this] {
            if (m_rebuildWhenHidden)
                refreshMenu();
        });
    });
    m_tray.setContextMenu(m_menu.get());
    // A left click opens the menu too, as the only thing the item offers.
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    if (m_panel)
        connect(m_panel, &platform::DesktopSettings::colorSchemeChanged, this, &StatusItemController::panelChanged);
    m_darkPanel = StatusIcon::panelIsDark(m_panel ? m_panel->colorScheme() : platform::ColorScheme::noPreference);
    redraw();
    m_tray.show();
    // The tray docks the icon while the menu's first build waits for the keyring.
    platform::X11Window::flush();
    refreshMenu();
}

StatusItemController::~StatusItemController()
{
    m_tray.hide();
    m_tray.setContextMenu(nullptr);
}

void StatusItemController::update(bool signedIn, bool paused, int pending, const QString& hint)
{
    m_look.dim = !signedIn || paused;
    m_look.dot = pending > 0;
    m_tray.setToolTip(StatusMenu::toolTip(signedIn, paused, pending, hint));
    redraw();
}

void StatusItemController::refreshMenu()
{
    QList<StatusMenuEntry> fresh = StatusMenu::entries(m_hooks.state ? m_hooks.state() : StatusMenuState{});
    if (m_built && fresh == m_entries) {
        m_rebuildWhenHidden = false;
        return;
    }
    // Our own QMenu on screen: replacing its actions under the pointer would close submenus; wait for it to close.
    // (aboutToShow comes before the menu is visible, so the rebuild for an opening menu happens now.)
    if (m_menu->isVisible()) {
        m_rebuildWhenHidden = true;
        return;
    }
    m_rebuildWhenHidden = false;
    rebuild(std::move(fresh));
}

void StatusItemController::choose(const StatusCommand& command)
{
    QTimer::singleShot(0, this, [this, command] {
        if (m_hooks.run)
            m_hooks.run(command);
    });
}

void StatusItemController::redraw()
{
    m_tray.setIcon(StatusIcon::icon(m_look, m_darkPanel));
}

void StatusItemController::panelChanged()
{
    const bool dark = StatusIcon::panelIsDark(m_panel ? m_panel->colorScheme() : platform::ColorScheme::noPreference);
    if (dark == m_darkPanel)
        return;
    m_darkPanel = dark;
    redraw();
}

void StatusItemController::rebuild(QList<StatusMenuEntry> entries)
{
    // Submenus are children of the menu, which clear() leaves in place.
    for (QMenu* sub : m_menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    m_menu->clear();
    m_entries = std::move(entries);
    m_built = true;
    fill(*m_menu, m_entries);
}

template <class Entries> void StatusItemController::fill(QMenu& menu, const Entries& entries)
{
    QActionGroup* group = nullptr;
    for (const StatusMenuEntry& entry : entries) {
        switch (entry.kind) {
        case StatusMenuEntry::Kind::separator:
            menu.addSeparator();
            break;
        case StatusMenuEntry::Kind::submenu: {
            auto* sub = new QMenu(entryText(entry), &menu);
            sub->setToolTipsVisible(true);
            fill(*sub, entry.children);
            menu.addMenu(sub);
            break;
        }
        case StatusMenuEntry::Kind::label:
        case StatusMenuEntry::Kind::command: {
            QAction* action = menu.addAction(entryText(entry));
            action->setEnabled(entry.enabled);
            action->setToolTip(entry.toolTip);
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(*entry.checked);
                if (entry.exclusive) {
                    if (!group) {
                        group = new QActionGroup(action->parent());
                        group->setExclusive(true);
                    }
                    group->addAction(action);
                }
            }
            if (entry.command) {
                const StatusCommand command = *entry.command;
                connect(action, &QAction::triggered, this, [this, command] { choose(command); });
            }
            break;
        }
        }
    }
}

} // namespace vantrop
