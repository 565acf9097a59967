// The application's own menu: the application, edit, window and help commands with their Ctrl shortcuts, in every
// window of ours (most Linux desktops have no global menu bar). F10 opens it at the window's top left.
#pragma once

#include "capture/HotkeyGesture.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QShortcut;
class QWindow;

namespace vantrop {

// One entry of the menu; a separator has no command.
struct MainMenuItem {
    enum class Command {
        separator,
        about,
        checkForUpdates,
        settings,
        hide,
        quit,
        undo,
        redo,
        cut,
        copy,
        paste,
        selectAll,
        close,
        help
    };
    Command command = Command::separator;
    QString titleKey;                     // the localisation key of the title
    std::optional<HotkeyGesture> gesture; // the shortcut (⌘ is Ctrl), none without one
    bool operator==(const MainMenuItem&) const = default;
};

// One menu of the bar with its entries.
struct MainMenuSection {
    QString titleKey; // "Vantrop" itself for the application menu
    QList<MainMenuItem> items;
    bool operator==(const MainMenuSection&) const = default;
};

// The four menus in order; the update item only when there is an updater.
QList<MainMenuSection> mainMenuLayout(bool hasUpdates);

// The shown text of a shortcut ("Ctrl+,"); empty for none.
QString mainMenuShortcutLabel(const std::optional<HotkeyGesture>& gesture);

// What the commands of the application menu do. An empty command is disabled (its window does not exist in this
// build); an empty checkForUpdates leaves its item out.
struct MainMenuActions {
    std::function<void()> about;
    std::function<void()> checkForUpdates;
    std::function<void()> settings;
    std::function<void()> quit;
    std::function<void()> help;
};

// Main thread only. Hide hides every visible window of the application until showHidden(). Windows are attached when
// they first take the focus; the edit and close commands act on the window the menu was opened from (a shortcut: the
// focused one). The text fields keep handling their own edit keys, so the menu registers no shortcut for them and only
// shows their keys.
class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(MainMenuActions actions, QObject* parent = nullptr);
    ~MainMenu() override;

    // Gives a window the menu's shortcuts (once per window); popups and tool tips get none.
    void attach(QWindow* window);
    // Builds the menu anew in the current interface language, once it exists.
    void rebuild();
    // The menu, built when first asked for (rebuilt on every language change); for tests and for the F10 popup.
    QMenu* menu();
    // Opens the menu at the window's top left, its commands aimed at that window.
    void popup(QWindow* window);
    // Runs a command as its entry or shortcut does, aimed at `window` (the focused window when null).
    void run(MainMenuItem::Command command, QWindow* window = nullptr);
    // Whether the command can run now.
    bool isEnabled(MainMenuItem::Command command) const;

    // Shows again the windows the hide command hid; false when it hid none.
    bool showHidden();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideWindows();
    std::function<void()> action(MainMenuItem::Command command) const;
    void build();
    // The menu's own window, which takes no shortcut; null while the menu is not built.
    QWindow* menuWindow() const;

    MainMenuActions m_actions;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QWindow> m_target;
    QList<QPointer<QWindow>> m_attached;
    QList<QPointer<QWindow>> m_hidden;
};

} // namespace vantrop
