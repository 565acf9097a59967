// The stand-alone sign-in window: a titled, closable window over LoginView whose title follows the page and whose
// size follows its content.
#pragma once

#include "app/signin/LoginModel.h"

#include <QObject>
#include <QQuickView>
#include <QString>

#include <functional>
#include <memory>

class QQmlEngine;

namespace vantrop {

// Made by the application delegate when the window is asked for, kept while the window is open and destroyed
// (with deleteLater) after `onClose`. Main thread only.
class LoginWindowController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After the window closed (on the next turn of the event loop): the owner forgets the controller.
        std::function<void()> onClose;
    };

    // The window and its model: the e-mail prefilled (the last one used, or empty), the production server, Escape
    // closing the window. `engine` may be shared with other windows (prepared with prepareEngine()); without
    // one the window makes its own. Nothing is shown yet.
    LoginWindowController(LoginHost& host, const QString& lastEmail, QQmlEngine* engine = nullptr,
                          LoginSetup setup = LoginSetup::standard());
    ~LoginWindowController() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QQuickView& window() { return *m_window; }
    LoginModel& model() { return *m_model; }

    // Shows the window on its current page and brings it forward (registered with DockPolicy).
    void present();
    // The password-reset page for the e-mail (unless a request is running, which keeps the page and the e-mail),
    // where back closes the window; then as present().
    void showReset(const QString& email);
    // Closes the window as its close button would.
    void close();

private:
    void fitToContent();
    void windowClosed();

    Hooks m_hooks;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    std::unique_ptr<QQuickView> m_window;
    LoginModel* m_model = nullptr; // a child of this controller
    bool m_placed = false;
    bool m_fitQueued = false;
};

} // namespace vantrop
