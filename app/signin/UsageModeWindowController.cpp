/*
 * Asks for the usage mode in a dialog window and reports the answer through the `choose` callback.
 * A card click travels from the view through the model to the lambda built here, which records the
 * mode, reports it and closes the window. Any close, with or without a choice, leads to onClose on
 * the next turn of the event loop.
 */
#include "app/signin/UsageModeWindowController.h"

#include "app/ui/DockPolicy.h"
#include "app/ui/UiModule.h"
#include "app/ui/WindowFitting.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

namespace vantrop {

UsageModeWindowController::UsageModeWindowController(std::function<void(const QString&)> choose, QQmlEngine* engine)
{
    if (!engine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_ownEngine);
        engine = m_ownEngine.get();
    }
    QPointer<UsageModeWindowController> self(this);
    m_model = new UsageModeModel(
        [self, choose = std::move(choose)](const QString& mode) {
            // Recorded before `choose` runs, so chosen() already gives the mode inside that call.
            if (self)
                self->m_chosen = mode;
            if (choose)
                choose(mode);
            if (self)
                self->m_window->close();
        },
        this);

    m_window = makeDialogWindow(*engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Signin/UsageModeView.qml")),
                                {{QStringLiteral("model"), QVariant::fromValue(m_model)}});
    m_window->setTitle(QStringLiteral("Vantrop"));
    whenClosed(*m_window, this, [this] {
        // Deferred so that the owner does not drop the controller while the window is still
        // handling its close.
        QTimer::singleShot(0, this, [this] {
            if (m_hooks.onClose)
                m_hooks.onClose();
        });
    });
    fitWindowToRoot(*m_window, true);
}

UsageModeWindowController::~UsageModeWindowController()
{
    // The window is destroyed with the members after this body, so DockPolicy has to let go of it
    // here.
    DockPolicy::shared().forget(m_window.get());
}

void UsageModeWindowController::present()
{
    DockPolicy::shared().show(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace vantrop
