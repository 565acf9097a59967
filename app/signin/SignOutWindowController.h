// The stand-alone sign-out box opened from the tray menu: a titled, closable window over SignOutView.
#pragma once

#include "app/signin/SignOutModel.h"

#include <QObject>
#include <QQuickView>

#include <functional>
#include <memory>

class QQmlEngine;

namespace vantrop {

// Made by the application delegate for a model (a step with saves left), kept while the window is open and
// destroyed (with deleteLater) after `onClose`. The model's end closes the window; closing the window ends the
// box without onDone. Main thread only.
class SignOutWindowController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After the window closed (on the next turn of the event loop): the owner forgets the controller.
        std::function<void()> onClose;
    };

    // Titled "Vantrop", 420 wide, as high as its content, centred. When the box ends, the model's onDone runs,
    // then the window closes. Nothing is shown yet.
    explicit SignOutWindowController(std::unique_ptr<SignOutModel> model, QQmlEngine* engine = nullptr);
    ~SignOutWindowController() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QQuickView& window() { return *m_window; }
    SignOutModel& model() { return *m_model; }

    // Shows the window and brings it forward (registered with DockPolicy).
    void present();

private:
    void windowClosed();

    Hooks m_hooks;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    std::unique_ptr<SignOutModel> m_model;
    std::unique_ptr<QQuickView> m_window;
    bool m_fitQueued = false;
};

} // namespace vantrop
