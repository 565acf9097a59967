/*
 * Builds the settings window around one SettingsModel and ties the two together. Gaining the focus
 * refreshes the model, staying inactive for a moment ends a key recording, and closing ends the
 * recording and resets the deletion box. show() can be called repeatedly, but the closing steps
 * run once, so a controller serves a single opening. The owner hears of the close on a later turn
 * of the event loop, when no handler of the window is still running.
 */
#include "app/settings/SettingsWindowController.h"

#include "app/settings/HotkeyRecorder.h"
#include "app/ui/DockPolicy.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vantrop {

namespace {

constexpr int windowWidth = 560;
constexpr int minimumHeight = 360;
constexpr int maximumHeight = 2000;
constexpr int preferredHeight = 720;
constexpr double screenShare = 0.85;
constexpr std::chrono::milliseconds resignDelay{250};

} // namespace

SettingsWindowController::SettingsWindowController(SettingsHost& host, QQmlEngine& engine,
                                                   SettingsModelHooks modelHooks)
{
    QPointer<SettingsWindowController> self(this);
    // These two hooks replace whatever the caller passed, whereas makeRecorder is filled in only
    // when the caller left it empty.
    modelHooks.bringForward = [self] {
        if (self)
            self->bringForward();
    };
    modelHooks.onLanguageChange = [self] {
        if (self)
            self->retitle();
    };
    if (!modelHooks.makeRecorder) {
        // The recording holds the keyboard for this window.
        modelHooks.makeRecorder = [self](SettingsModel& model) {
            QPointer<SettingsModel> recording(&model);
            // m_window is read when the hook runs, not when it is set: at this point of the
            // constructor there is no window yet.
            return std::make_unique<HotkeyRecorder>(
                [recording](std::optional<quint32> keyCode, quint64 flags) {
                    if (recording)
                        recording->hotkeys()->recordKey(keyCode, flags);
                },
                self ? self->m_window.get() : nullptr);
        };
    }
    m_model = new SettingsModel(host, std::move(modelHooks), this);

    m_window = std::make_unique<QQuickView>(&engine, nullptr);
    m_window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    // Must precede setSource(), which creates the root object; a property given later would miss
    // its creation.
    m_window->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_model)}});
    m_window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Settings/SettingsView.qml")));
    // A view that fails to load is logged and the window is still set up, so the later calls have
    // an object to work on.
    if (m_window->status() != QQuickView::Ready || !m_window->rootObject())
        Log::warn(QStringLiteral("window.view"), QStringLiteral("errors=%1").arg(m_window->errors().size()));
    retitle();

    m_window->setMinimumSize(QSize(windowWidth, minimumHeight));
    // Equal minimum and maximum widths fix the width; only the height can be changed, from 360 to
    // 2000.
    m_window->setMaximumSize(QSize(windowWidth, maximumHeight));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, windowWidth, preferredHeight);
    // An available height of 1080 gives 918, cut to 720; 768 gives 652; 400 gives 340, raised to
    // 360.
    const int height = std::max(minimumHeight, std::min(int(screenShare * area.height()), preferredHeight));
    m_window->resize(windowWidth, height);
    // QRect::bottom() is the last row inside the area, hence the + 1 below. With an area 300 high
    // from 0, the window is 360 high and centring puts it at -31; its end at 329 passes 300, so it
    // moves to the top edge, 0, rather than to -60.
    QPoint origin = area.center() - QPoint(windowWidth / 2, height / 2);
    // Never below the available area.
    if (origin.y() + height > area.bottom() + 1)
        origin.setY(std::max(area.top(), area.bottom() + 1 - height));
    m_window->setPosition(origin);

    m_window->installEventFilter(this);
    // Taking the keyboard for a recording makes the window lose and regain the focus at once: only a window that
    // stays inactive ends the recording.
    m_resignCheck.setSingleShot(true);
    m_resignCheck.setInterval(resignDelay);
    connect(&m_resignCheck, &QTimer::timeout, this, [this] {
        if (!m_window->isActive())
            m_model->hotkeys()->endRecording();
    });
    connect(m_window.get(), &QWindow::activeChanged, this, [this] {
        if (m_window->isActive()) {
            m_resignCheck.stop();
            // Settings or permissions may have changed elsewhere while the window was in the
            // background.
            m_model->refresh();
        } else {
            m_resignCheck.start();
        }
    });
}

SettingsWindowController::~SettingsWindowController()
{
    // The window still exists here; m_window is destroyed only after this body.
    DockPolicy::shared().forget(m_window.get());
}

void SettingsWindowController::show(std::optional<Section> section)
{
    // The model read everything when it was made; a later showing reads again.
    if (m_shown)
        m_model->refresh();
    m_shown = true;
    if (section)
        m_model->showSection(section);
    DockPolicy::shared().show(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SettingsWindowController::close()
{
    m_window->close();
}

void SettingsWindowController::bringForward()
{
    // A window that is closed or not yet shown is not opened by the end of a browser confirmation.
    if (!m_window->isVisible())
        return;
    m_window->raise();
    m_window->requestActivate();
}

void SettingsWindowController::retitle()
{
    m_window->setTitle(L::text(QStringLiteral("settings.title")));
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        // Seen after the window's own handling: only a close that stayed accepted counts.
        QPointer<SettingsWindowController> self(this);
        // Called through QObject, where event() is public; being virtual, it still reaches the
        // window's own handler. Returning its result matters: true keeps Qt from delivering the
        // same event a second time.
        const bool handled = static_cast<QObject*>(m_window.get())->event(event);
        if (self && event->isAccepted())
            closed();
        return handled;
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::closed()
{
    // A further close event must not reset the model or call the owner again.
    if (m_closed)
        return;
    m_closed = true;
    m_model->hotkeys()->endRecording();
    m_model->deletion()->resetDeleteBox();
    QPointer<SettingsWindowController> self(this);
    // Deferred because the close event is still being handled; the owner may drop the controller
    // in onClose.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_hooks.onClose)
            self->m_hooks.onClose();
    });
}

} // namespace vantrop
