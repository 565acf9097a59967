/*
 * Shows a sign-out model in a dialog window and ties their ends together. The model's end closes
 * the window, and any close marks the model finished, then tells the owner one turn of the event
 * loop later. The window takes its height from the QML root and is refitted when that changes.
 */
#include "app/signin/SignOutWindowController.h"

#include "app/ui/DockPolicy.h"
#include "app/ui/UiModule.h"
#include "app/ui/WindowFitting.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace vantrop {

SignOutWindowController::SignOutWindowController(std::unique_ptr<SignOutModel> model, QQmlEngine* engine)
    : m_model(std::move(model))
{
    if (!engine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_ownEngine);
        engine = m_ownEngine.get();
    }
    SignOutModel* box = m_model.get();
    // The controller owns the model through a unique_ptr, and it has no QObject parent; this keeps
    // the QML garbage collector from deleting it.
    QJSEngine::setObjectOwnership(box, QJSEngine::CppOwnership);
    m_window = makeDialogWindow(*engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Signin/SignOutView.qml")),
                                {{QStringLiteral("model"), QVariant::fromValue(box)}});
    m_window->setTitle(QStringLiteral("Vantrop"));
    whenClosed(*m_window, this, [this] { windowClosed(); });
    connect(box, &SignOutModel::ended, this, [this] { m_window->close(); });
    if (QQuickItem* root = m_window->rootObject()) {
        connect(root, &QQuickItem::implicitHeightChanged, this, [this] {
            if (m_fitQueued)
                return;
            // Further height changes in this turn share the fit queued here.
            m_fitQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_fitQueued = false;
                fitWindowToRoot(*m_window, false);
            });
        });
    }
    fitWindowToRoot(*m_window, true);
}

SignOutWindowController::~SignOutWindowController()
{
    // Must come before the reset below, while the pointer still names a living window.
    DockPolicy::shared().forget(m_window.get());
    m_window.reset(); // before the model it shows
}

void SignOutWindowController::present()
{
    DockPolicy::shared().show(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SignOutWindowController::windowClosed()
{
    // Done at once, not in the timer: a sync still running then finds the box finished and does
    // not sign out.
    m_model->markFinished();
    QTimer::singleShot(0, this, [this] {
        if (m_hooks.onClose)
            m_hooks.onClose();
    });
}

} // namespace vantrop
