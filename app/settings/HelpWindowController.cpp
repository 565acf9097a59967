/*
 * Keeps one help window alive at a time through a file-wide pointer to its controller. Showing
 * builds the controller, its model and its view on first use, then brings the window forward on
 * each call. Height changes in the content, language changes and the model's requests all lead to
 * one queued resize. Closing the window clears the pointer and schedules the controller's
 * deletion, which takes window and model with it.
 */
#include "app/settings/HelpWindowController.h"

#include "app/ui/DockPolicy.h"
#include "app/ui/LanguageWatch.h"
#include "app/ui/WindowFitting.h"
#include "core/foundation/L.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace vantrop {

namespace {

// Turns null by itself if the controller is destroyed by another route than windowClosed().
QPointer<HelpWindowController> currentController;

} // namespace

HelpWindowController& HelpWindowController::show(HelpHost& host, QQmlEngine& engine, HelpHooks hooks)
{
    // Host, engine and hooks count only when a controller is built; with a window already open
    // they go unused.
    if (!currentController)
        currentController = new HelpWindowController(host, engine, std::move(hooks));
    HelpWindowController& controller = *currentController;
    DockPolicy::shared().show(controller.m_window.get());
    controller.m_window->show();
    controller.m_window->raise();
    controller.m_window->requestActivate();
    return controller;
}

HelpWindowController* HelpWindowController::current()
{
    return currentController.data();
}

HelpWindowController::HelpWindowController(HelpHost& host, QQmlEngine& engine, HelpHooks hooks)
{
    // As a child it is deleted by the QObject base, after the m_window member, so the view never
    // outlives the model it is bound to.
    m_model = new HelpModel(host, std::move(hooks), this);
    m_window = makeDialogWindow(engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Settings/HelpView.qml")),
                                {{QStringLiteral("model"), QVariant::fromValue(m_model)}});
    m_window->setTitle(L::text(QStringLiteral("help.title")));
    m_model->setOnResize([this] { scheduleResize(); });
    m_model->setOnClose([this] { m_window->close(); });
    m_model->setFrame([this] { return QRectF(m_window->frameGeometry()); });
    if (QQuickItem* root = m_window->rootObject())
        connect(root, &QQuickItem::implicitHeightChanged, this, &HelpWindowController::scheduleResize);
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, [this] {
        m_window->setTitle(L::text(QStringLiteral("help.title")));
        scheduleResize();
    });
    whenClosed(*m_window, this, [this] { windowClosed(); });
    fitWindowToRoot(*m_window, true);
}

HelpWindowController::~HelpWindowController()
{
    DockPolicy::shared().forget(m_window.get());
}

void HelpWindowController::close()
{
    m_window->close();
}

void HelpWindowController::scheduleResize()
{
    if (m_resizeQueued)
        return;
    m_resizeQueued = true;
    // A zero timer runs after the current events, so several height changes in one pass cost one
    // resize. The flag drops before resize(), so a change caused by the resize itself can queue
    // another.
    QTimer::singleShot(0, this, [this] {
        m_resizeQueued = false;
        resize();
    });
}

void HelpWindowController::resize()
{
    // The top-left corner stays where it is.
    const QPoint topLeft = m_window->position();
    fitWindowToRoot(*m_window, false);
    m_window->setPosition(topLeft);
}

void HelpWindowController::windowClosed()
{
    // Cleared before the deferred deletion, so a show() in between builds a new window instead of
    // reviving this one. Deletion waits for the event loop because the close callback is still
    // running here.
    if (currentController == this)
        currentController = nullptr;
    deleteLater();
}

} // namespace vantrop
