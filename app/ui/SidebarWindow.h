// The tall window a capture window becomes when it leaves its bubble: docked at a screen's right edge by its owner.
#pragma once

#include <QQuickView>

#include <functional>
#include <optional>

namespace vantrop {

// A decorated top-level window of 440 by 600 titled "Vantrop" that offers the user only its close button (the owner
// places and sizes it). Escape that no item takes runs `onEscape`; Ctrl with 1, 2 or 3 (main row or keypad) and no
// other modifier runs `onTabKey` before any item sees the key. Closing it with its close button runs `onClose`
// afterwards; the window object stays for the next show. Main thread only.
class SidebarWindow : public QQuickView {
    Q_OBJECT
public:
    static constexpr int initialWidth = 440;
    static constexpr int initialHeight = 600;

    explicit SidebarWindow(QQmlEngine* engine = nullptr);

    std::function<void()> onEscape;
    std::function<void(int)> onTabKey;
    std::function<void()> onClose;

    // Above every other window and on every virtual desktop, or a normal window on its own desktop.
    void setOnTop(bool onTop);
    bool onTop() const { return m_onTop; }

    // The tab number of a key press: 1 to 3 for the digits 1 to 3 on the main row or the keypad with exactly Ctrl
    // among Shift, Ctrl, Alt and Super; none otherwise.
    static std::optional<int> tabNumber(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyStacking();

    bool m_onTop = false;
    bool m_wasExposed = false;
};

} // namespace vantrop
