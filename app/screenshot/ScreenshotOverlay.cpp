/*
 * Covers one monitor with a frameless window and passes its input to the gesture logic, then
 * copies the resulting highlight into the model that the QML view shows. The window class only
 * forwards events; the overlay keeps the state and reports finished marks, cancelling and pointer
 * entry through its hooks. The picture is registered on construction and removed on destruction,
 * and close() may run more than once.
 */
#include "app/screenshot/ScreenshotOverlay.h"

#include "app/screenshot/ShotImages.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

namespace vantrop {

namespace {

// The first attempt is immediate and 99 waits of 10 ms follow at most, so trying ends after about
// 990 ms.
constexpr int grabAttempts = 100;
constexpr int grabRetryMs = 10;

// Hands the window's input to its overlay; draws nothing of its own.
class OverlayWindow final : public QQuickView {
public:
    OverlayWindow(QQmlEngine& engine, ScreenshotOverlay& overlay) : QQuickView(&engine, nullptr), m_overlay(overlay) {}

protected:
    // Enter is only observed and still goes to the base class. The mouse and key handlers below do
    // not call it, so the QML items get none of those events.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Enter) {
            m_overlay.entered();
        }
        return QQuickView::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_overlay.pressed(event->position());
        } else if (event->button() == Qt::RightButton) {
            m_overlay.cancelled();
        }
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A move event has no button of its own, so the held buttons are asked instead.
        m_overlay.moved(event->position(), event->buttons().testFlag(Qt::LeftButton));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_overlay.released(event->position());
        }
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            m_overlay.cancelled();
        }
        event->accept();
    }

private:
    ScreenshotOverlay& m_overlay;
};

} // namespace

// A frame without a screen takes its geometry from the picture: 3840 by 2160 pixels at scale 2
// gives 1920 by 1080 at the origin. The initialisers read m_frame and m_geometry, so those two
// must stay declared ahead of the members that use them.
ScreenshotOverlay::ScreenshotOverlay(platform::ScreenFrame frame, QQmlEngine& engine, Hooks hooks, QObject* parent)
    : QObject(parent), m_frame(std::move(frame)),
      m_geometry(m_frame.screen ? m_frame.screen->geometry()
                                : QRect(QPoint(0, 0), (m_frame.image.size() / m_frame.scale))),
      m_hooks(std::move(hooks)), m_gestures(m_geometry.size(), m_frame.scale)
{
    m_model = new OverlayModel(ShotImages::add(engine, m_frame.image), this);
    m_window = std::make_unique<OverlayWindow>(engine, *this);
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    m_window->setTitle(QStringLiteral("Vantrop"));
    if (m_frame.screen) {
        m_window->setScreen(m_frame.screen);
    }
    m_window->setGeometry(m_geometry);
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->setCursor(Qt::CrossCursor);
    // Initial properties apply when the root object is created, so they must be set before the
    // source.
    m_window->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_model)}});
    m_window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Screenshot/OverlayView.qml")));
    // A view that fails to load is only logged; the window still takes input, so Escape keeps
    // working.
    for (const QQmlError& error : m_window->errors()) {
        qWarning("screenshot overlay: %s", qPrintable(error.toString()));
    }
}

ScreenshotOverlay::~ScreenshotOverlay()
{
    // The model is a child object and is deleted after the members, so the view goes before the
    // model it binds to.
    close();
    ShotImages::remove(m_model->imageSource());
}

void ScreenshotOverlay::show(bool key)
{
    m_window->setGeometry(m_geometry);
    m_window->show();
    if (key) {
        tryGrab(grabAttempts);
    }
}

void ScreenshotOverlay::tryGrab(int attemptsLeft)
{
    // Closing the overlay between two attempts ends the retries here; deleting it cancels the
    // timer, whose context is this object.
    if (!m_window->isVisible()) {
        return;
    }
    // The window system refuses the grab until the window is viewable, which may be some time
    // after show().
    if (m_window->setKeyboardGrabEnabled(true)) {
        m_grabbed = true;
        return;
    }
    if (attemptsLeft <= 1) {
        qWarning("screenshot overlay: the keyboard could not be grabbed");
        return;
    }
    QTimer::singleShot(grabRetryMs, this, [this, attemptsLeft] { tryGrab(attemptsLeft - 1); });
}

void ScreenshotOverlay::close()
{
    if (!m_window) {
        return;
    }
    // Clearing the flag keeps a second close, such as the destructor's, from releasing a grab it
    // no longer has.
    if (m_grabbed) {
        m_window->setKeyboardGrabEnabled(false);
        m_grabbed = false;
    }
    m_window->hide();
    m_window->close();
}

void ScreenshotOverlay::setLines(const OcrLines& lines)
{
    m_gestures.setLines(lines);
    // A drag in progress may just have snapped to the new lines, so the highlight is copied
    // without waiting for the next move.
    m_model->setRegion(m_gestures.region());
    std::size_t words = 0;
    for (const OcrLinePtr& line : lines) {
        words += line->words().size();
    }
    m_model->setReady(int(words));
}

QQuickWindow* ScreenshotOverlay::window() const
{
    return m_window.get();
}

void ScreenshotOverlay::pressed(QPointF point)
{
    m_gestures.press(point);
    m_model->setRegion(m_gestures.region());
}

void ScreenshotOverlay::moved(QPointF point, bool buttonDown)
{
    if (buttonDown) {
        m_gestures.move(point);
        m_model->setRegion(m_gestures.region());
    }
    const bool overWord = m_gestures.overWord(point);
    // The cursor is set only when the pointer crosses the edge of a word, not on each move.
    if (overWord != m_overWord) {
        m_overWord = overWord;
        m_window->setCursor(overWord ? Qt::IBeamCursor : Qt::CrossCursor);
    }
}

void ScreenshotOverlay::released(QPointF point)
{
    std::optional<ShotGesture> gesture = m_gestures.release(point);
    // The hooks may be unset, and calling an empty std::function throws.
    if (gesture && m_hooks.onGesture) {
        m_hooks.onGesture(std::move(*gesture));
    }
}

void ScreenshotOverlay::cancelled()
{
    if (m_hooks.onCancel) {
        m_hooks.onCancel();
    }
}

void ScreenshotOverlay::entered()
{
    if (m_hooks.onPointerEntered) {
        m_hooks.onPointerEntered();
    }
}

} // namespace vantrop
