#include "app/shell/MainMenu.h"

#include "capture/HotkeyGesture.h"
#include "core/foundation/L.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWindow>

namespace vantrop {

namespace {

using Command = MainMenuItem::Command;

// The design's key codes of the menu's keys.
enum Key : quint32 { keyA = 0, keyH = 4, keyZ = 6, keyX = 7, keyC = 8, keyV = 9, keyQ = 12, keyW = 13, keyComma = 43 };

MainMenuItem item(Command command, const char* titleKey, std::optional<quint32> key = std::nullopt, bool shift = false)
{
    std::optional<HotkeyGesture> gesture;
    if (key)
        gesture =
            HotkeyGesture(shift ? HotkeyModifiers::command | HotkeyModifiers::shift : HotkeyModifiers::command, *key);
    return {command, QString::fromUtf8(titleKey), gesture};
}

MainMenuItem separator()
{
    return {};
}

// The key an edit command sends to the focused item of its window: the text fields and the web page handle these
// keys themselves.
std::optional<QKeyCombination> editKey(Command command)
{
    switch (command) {
    case Command::undo:
        return Qt::ControlModifier | Qt::Key_Z;
    case Command::redo:
        return Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z;
    case Command::cut:
        return Qt::ControlModifier | Qt::Key_X;
    case Command::copy:
        return Qt::ControlModifier | Qt::Key_C;
    case Command::paste:
        return Qt::ControlModifier | Qt::Key_V;
    case Command::selectAll:
        return Qt::ControlModifier | Qt::Key_A;
    default:
        return std::nullopt;
    }
}

bool takesShortcut(const QWindow& window)
{
    const Qt::WindowType type = window.type();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

} // namespace

QList<MainMenuSection> mainMenuLayout(bool hasUpdates)
{
    QList<MainMenuItem> application{item(Command::about, "menu.about")};
    if (hasUpdates)
        application << item(Command::checkForUpdates, "menu.checkForUpdates");
    application << separator() << item(Command::settings, "tray.settings", keyComma) << separator()
                << item(Command::hide, "menu.hide", keyH) << separator() << item(Command::quit, "tray.exit", keyQ);
    return {
        {QStringLiteral("Vantrop"), application},
        {QStringLiteral("menu.edit"),
         {item(Command::undo, "menu.undo", keyZ), item(Command::redo, "menu.redo", keyZ, true), separator(),
          item(Command::cut, "menu.cut", keyX), item(Command::copy, "menu.copy", keyC),
          item(Command::paste, "menu.paste", keyV), item(Command::selectAll, "menu.selectAll", keyA)}},
        {QStringLiteral("menu.window"), {item(Command::close, "common.close", keyW)}},
        {QStringLiteral("menu.help"), {item(Command::help, "help.menu")}},
    };
}

QString mainMenuShortcutLabel(const std::optional<HotkeyGesture>& gesture)
{
    return gesture ? gesture->label() : QString();
}

// The menu itself is built when a window first needs it (F10 or a test), not at start-up.
MainMenu::MainMenu(MainMenuActions actions, QObject* parent) : QObject(parent), m_actions(std::move(actions))
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) { attach(window); });
}

MainMenu::~MainMenu() = default;

std::function<void()> MainMenu::action(Command command) const
{
    switch (command) {
    case Command::about:
        return m_actions.about;
    case Command::checkForUpdates:
        return m_actions.checkForUpdates;
    case Command::settings:
        return m_actions.settings;
    case Command::quit:
        return m_actions.quit;
    case Command::help:
        return m_actions.help;
    default:
        return {};
    }
}

bool MainMenu::isEnabled(Command command) const
{
    switch (command) {
    case Command::separator:
        return false;
    case Command::hide:
    case Command::close:
    case Command::undo:
    case Command::redo:
    case Command::cut:
    case Command::copy:
    case Command::paste:
    case Command::selectAll:
        return true;
    default:
        return bool(action(command));
    }
}

QMenu* MainMenu::menu()
{
    if (!m_menu)
        build();
    return m_menu.get();
}

QWindow* MainMenu::menuWindow() const
{
    return m_menu ? m_menu->windowHandle() : nullptr;
}

void MainMenu::rebuild()
{
    if (m_menu)
        build();
}

void MainMenu::build()
{
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Vantrop"));
    for (const MainMenuSection& section : mainMenuLayout(bool(m_actions.checkForUpdates))) {
        const QString title =
            section.titleKey == QLatin1String("Vantrop") ? section.titleKey : L::text(section.titleKey);
        QMenu* submenu = menu->addMenu(title);
        for (const MainMenuItem& entry : section.items) {
            if (entry.command == Command::separator) {
                submenu->addSeparator();
                continue;
            }
            QString text = L::text(entry.titleKey);
            if (const QString label = mainMenuShortcutLabel(entry.gesture); !label.isEmpty())
                text += QLatin1Char('\t') + label;
            QAction* act = submenu->addAction(text);
            act->setEnabled(isEnabled(entry.command));
            const Command command = entry.command;
            connect(act, &QAction::triggered, this, [this, command] { run(command, m_target); });
        }
    }
    m_menu = std::move(menu);
}

void MainMenu::attach(QWindow* window)
{
    if (!window || !takesShortcut(*window) || m_attached.contains(window) || window == menuWindow())
        return;
    m_attached.removeAll(nullptr);
    m_attached.append(window);
    // Seen before the window hands the key to its focused item (QShortcut only serves widgets here).
    window->installEventFilter(this);
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    const QKeyCombination pressed = static_cast<QKeyEvent*>(event)->keyCombination();
    if (!window || !m_attached.contains(window))
        return false;
    if (pressed == QKeyCombination(Qt::Key_F10)) {
        popup(window);
        return true;
    }
    const QKeySequence sequence(pressed);
    for (const MainMenuSection& section : mainMenuLayout(false)) {
        for (const MainMenuItem& entry : section.items) {
            // The text fields and the page take their own edit keys.
            if (!entry.gesture || editKey(entry.command) || !isEnabled(entry.command))
                continue;
            const QKeySequence wanted =
                QKeySequence::fromString(mainMenuShortcutLabel(entry.gesture), QKeySequence::PortableText);
            if (wanted.matches(sequence) == QKeySequence::ExactMatch) {
                run(entry.command, window);
                return true;
            }
        }
    }
    return false;
}

void MainMenu::popup(QWindow* window)
{
    if (!window)
        return;
    m_target = window;
    menu()->popup(window->mapToGlobal(QPoint(0, 0)));
}

void MainMenu::run(Command command, QWindow* window)
{
    QWindow* target = window ? window : QGuiApplication::focusWindow();
    if (const std::optional<QKeyCombination> key = editKey(command)) {
        if (!target)
            return;
        // Posted, so it arrives after the menu has given the focus back.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key->key(), key->keyboardModifiers()));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key->key(), key->keyboardModifiers()));
        return;
    }
    switch (command) {
    case Command::close:
        if (target)
            target->close();
        return;
    case Command::hide:
        hideWindows();
        return;
    default:
        if (const std::function<void()> act = action(command))
            act();
    }
}

void MainMenu::hideWindows()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && takesShortcut(*window) && window != menuWindow()) {
            m_hidden.append(window);
            window->hide();
        }
    }
}

bool MainMenu::showHidden()
{
    bool shown = false;
    const QList<QPointer<QWindow>> hidden = std::exchange(m_hidden, {});
    for (const QPointer<QWindow>& window : hidden) {
        if (window && !window->isVisible()) {
            window->show();
            shown = true;
        }
    }
    return shown;
}

} // namespace vantrop
