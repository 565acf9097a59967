/*
 * Builds the sign-in model and the QML window over it, then keeps the window's title and size in
 * step with the page. The model reaches the controller through callbacks, the view through its
 * root item's height, and the window through its close notice. Refitting and telling the owner
 * about a close wait for the next turn of the event loop, so neither runs inside the event that
 * caused it.
 */
#include "app/signin/LoginWindowController.h"

#include "app/ui/DockPolicy.h"
#include "app/ui/UiModule.h"
#include "app/ui/WindowFitting.h"
#include "core/foundation/Log.h"
#include "core/foundation/Servers.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace vantrop {

LoginWindowController::LoginWindowController(LoginHost& host, const QString& lastEmail, QQmlEngine* engine,
                                             LoginSetup setup)
{
    if (!engine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_ownEngine);
        engine = m_ownEngine.get();
    }
    QPointer<LoginWindowController> self(this);
    // Copied out first because `setup` is moved in the same call and C++ does not fix the order in
    // which arguments are evaluated.
    const ServerChoice server = setup.server;
    m_model = new LoginModel(
        host, lastEmail, server,
        [self] {
            if (self)
                self->close();
        },
        std::move(setup), this);
    m_model->setOnBrowserDone([self] {
        // A window that is hidden or already closed is not brought back when the browser part
        // ends.
        if (self && self->m_window->isVisible()) {
            self->m_window->raise();
            self->m_window->requestActivate();
        }
    });

    m_window = makeDialogWindow(
        *engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Signin/LoginView.qml")),
        {{QStringLiteral("model"), QVariant::fromValue(m_model)}, {QStringLiteral("closeOnEscape"), true}});
    m_window->setTitle(m_model->title());
    connect(m_model, &LoginModel::textsChanged, this, [this] { m_window->setTitle(m_model->title()); });
    whenClosed(*m_window, this, [this] { windowClosed(); });
    if (QQuickItem* root = m_window->rootObject()) {
        const auto queueFit = [this] {
            // Several height and page changes in one turn lead to a single fit: the first queues
            // it, the rest return here.
            if (m_fitQueued)
                return;
            m_fitQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_fitQueued = false;
                fitToContent();
            });
        };
        connect(root, &QQuickItem::implicitHeightChanged, this, queueFit);
        connect(m_model, &LoginModel::pageChanged, this, queueFit);
    }
    fitToContent();
}

// The window goes with the members, the model later as a child in ~QObject, so the view never
// outlives the model it is bound to.
LoginWindowController::~LoginWindowController()
{
    m_model->cancelBrowser();
    DockPolicy::shared().forget(m_window.get());
}

void LoginWindowController::fitToContent()
{
    // The second argument is true for the constructor's fit and false from then on.
    fitWindowToRoot(*m_window, !m_placed);
    m_placed = true;
}

void LoginWindowController::present()
{
    DockPolicy::shared().show(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void LoginWindowController::showReset(const QString& email)
{
    if (!m_model->status()->busy()) {
        m_model->setBackCloses(true);
        m_model->fields()->setEmail(email);
        m_model->go(LoginPage::Reset);
    }
    present();
}

void LoginWindowController::close()
{
    m_window->close();
}

void LoginWindowController::windowClosed()
{
    m_model->cancelBrowser();
    // The owner destroys the controller from onClose; the window's own close handling has ended by then.
    QTimer::singleShot(0, this, [this] {
        // The timer has the controller as its context: if that is destroyed first, the call is
        // dropped.
        if (m_hooks.onClose)
            m_hooks.onClose();
    });
}

} // namespace vantrop
