// The window that asks which usage mode to use, one card per mode.
#pragma once

#include "app/signin/UsageModeModel.h"

#include <QObject>
#include <QQuickView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace vantrop {

// Made by the application delegate, kept while the window is open (a second request brings it forward) and
// destroyed (with deleteLater) after `onClose`. Main thread only.
class UsageModeWindowController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After the window closed (on the next turn of the event loop): the owner forgets the controller.
        std::function<void()> onClose;
    };

    // Clicking a card sets chosen(), calls `choose` with "work" or "learning", then closes the window; the close
    // button only closes it. Titled "Vantrop", 400 wide, as high as its content, centred; nothing is shown yet.
    explicit UsageModeWindowController(std::function<void(const QString&)> choose, QQmlEngine* engine = nullptr);
    ~UsageModeWindowController() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QQuickView& window() { return *m_window; }
    // The mode picked in this window; none until a card is clicked.
    std::optional<QString> chosen() const { return m_chosen; }

    // Shows the window and brings it forward (registered with DockPolicy).
    void present();

private:
    Hooks m_hooks;
    std::optional<QString> m_chosen;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    UsageModeModel* m_model = nullptr; // a child of this controller
    std::unique_ptr<QQuickView> m_window;
};

} // namespace vantrop
