#include "app/bubble/CaptureWindowController.h"

#include "app/ui/FloatingPanel.h"

#include <QCursor>
#include <QQmlEngine>
#include <QTimer>

namespace vantrop {

CaptureWindowSetup CaptureWindowSetup::standard()
{
    CaptureWindowSetup setup;
    setup.schedule = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
        QTimer::singleShot(delay, context, std::move(work));
    };
    setup.fades = [] { return false; };
    setup.pointer = [] { return QPointF(QCursor::pos()); };
    return setup;
}

CaptureWindowController::CaptureWindowController(const CaptureRequest& request, CaptureHost& host,
                                                 CaptureWindowSetup setup, QObject* parent)
    : QObject(parent), m_host(&host), m_setup(std::move(setup)), m_model(new CaptureViewModel(request, this))
{
    m_panel = std::make_unique<FloatingPanel>(QRect(0, 0, int(m_metrics.width), 120), m_setup.engine);
    m_model->setActions(bubbleActions());
}

CaptureWindowController::~CaptureWindowController() = default;

QRectF CaptureWindowController::currentFrame() const
{
    return m_closed ? m_lastFrame : QRectF(m_panel->geometry());
}

void CaptureWindowController::present(bool) {}
void CaptureWindowController::startWork() {}
void CaptureWindowController::load(const CaptureRequest&) {}
void CaptureWindowController::reload(const CaptureRequest&) {}
void CaptureWindowController::close() {}
void CaptureWindowController::signedIn() {}
void CaptureWindowController::settleFor(std::chrono::milliseconds) {}
void CaptureWindowController::dismissFromOutside() {}
void CaptureWindowController::mouseDownElsewhere(QPointF) {}
void CaptureWindowController::translate() {}
void CaptureWindowController::textEdited() {}
void CaptureWindowController::bubbleTabChanged() {}
void CaptureWindowController::resetExpress() {}
void CaptureWindowController::saveExpressLine(const QString&) {}
void CaptureWindowController::saveExpressBest() {}
void CaptureWindowController::save() {}
void CaptureWindowController::quickSave() {}
void CaptureWindowController::copyText(const QString&) {}
BubbleActions CaptureWindowController::bubbleActions()
{
    return {};
}
void CaptureWindowController::refreshMetrics() {}
void CaptureWindowController::layoutBubble() {}
QSizeF CaptureWindowController::squeeze(qreal width, qreal height, qreal)
{
    return {width, height};
}
void CaptureWindowController::panelMoved() {}
void CaptureWindowController::screensChanged() {}

} // namespace vantrop
