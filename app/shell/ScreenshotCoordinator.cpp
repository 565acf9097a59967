// The screenshot: its session, the screenshot key while the overlays hold the keyboard, and the permission guide.
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/WritingCoordinator.h"

#include "app/bubble/CaptureWindowController.h"
#include "app/onboarding/PermissionGuideController.h"
#include "app/screenshot/ScreenshotSession.h"
#include "capture/HotkeyGesture.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "platform/ocr/TesseractModule.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/KeyPressMatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

namespace vantrop {

namespace {

// While the overlays hold the keyboard, the screenshot key's own grab on the root window is not active: the X server
// gives its press to the overlay. This filter, installed on the application while a session runs, takes it there.
class ScreenshotKeyWatch final : public QObject {
public:
    ScreenshotKeyWatch(HotkeyGesture gesture, std::function<void()> pressed)
        : m_gesture(gesture), m_pressed(std::move(pressed))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!platform::keyPressMatches(m_gesture.keyCode, m_gesture.modifiers.rawValue, key->nativeScanCode(),
                                       key->nativeModifiers()))
            return false;
        // One press reaches every receiver on its way (the window, then its items): it counts once.
        if (!std::exchange(m_fired, true) && !key->isAutoRepeat())
            m_pressed();
        return true;
    }

private:
    HotkeyGesture m_gesture;
    std::function<void()> m_pressed;
    bool m_fired = false;
};

// A screenshot waits at least this long after closing bubbles, so that they are gone from the capture.
constexpr int bubbleFadeDelayMs = 120;

} // namespace

ScreenshotCoordinator::ScreenshotCoordinator(AppDelegate& app) : m_app(app) {}

ScreenshotCoordinator::~ScreenshotCoordinator() = default;

void ScreenshotCoordinator::stopScreenshot()
{
    delete m_permissionGuide.data();
    if (m_screenshot) {
        m_screenshot->end(std::nullopt);
        delete m_screenshot.data();
    }
}

CaptureRequest ScreenshotCoordinator::screenshotRequest(const ScreenshotResult& result)
{
    CaptureRequest request;
    request.source = result.source;
    request.canRetake = result.canRetake;
    if (result.notice) {
        request.start = BubbleState::Notice;
        request.notice = result.notice;
    } else {
        request.start = BubbleState::Translating;
        request.text = result.text;
        request.context = result.context;
    }
    return request;
}

bool ScreenshotCoordinator::canCaptureScreen()
{
    // The capture reads the screens through the X server (also XWayland's); a bare Wayland session has none.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void ScreenshotCoordinator::startScreenshot(int minimumDelayMs, CaptureWindowController* requester)
{
    if (m_screenshot) {
        Log::info(QStringLiteral("screenshot.cancel"), QStringLiteral("second press"));
        m_screenshot->end(std::nullopt);
        return;
    }
    if (!canCaptureScreen()) {
        showPermissionGuide();
        return;
    }
    // The recognition engine and the dictionary (for the words broken by a hyphen) load while the screens are
    // captured and the overlays are shown.
    platform::prepareTesseract();
    m_app.openingWords().start();
    std::optional<QString> app;
    if (const std::optional<platform::RunningApplication> front = m_app.capture().otherFrontApplication())
        if (const QString name = m_app.writing().displayName(*front); !name.isEmpty())
            app = name;
    const int delay =
        m_app.capture().closeUnpinnedBubbles() ? std::max(minimumDelayMs, bubbleFadeDelayMs) : minimumDelayMs;
    m_screenshot =
        new ScreenshotSession(&m_app.openingWords(), app, m_app.engine(), m_app.options().capture.screenshot, &m_app);
    if (const std::optional<HotkeyGesture> key =
            HotkeyGesture::parse(m_app.stores().settings().settings().screenshotHotkey))
        m_screenshotKeys = std::make_unique<ScreenshotKeyWatch>(*key, [this] { startScreenshot(0, nullptr); });
    QPointer<ScreenshotSession> session = m_screenshot;
    QPointer<CaptureWindowController> origin(requester);
    spawnOnMain(this, [this, session, delay, origin] { return runScreenshot(session, delay, origin); });
}

QCoro::Task<> ScreenshotCoordinator::runScreenshot(QPointer<ScreenshotSession> session, int delayMs,
                                                   QPointer<CaptureWindowController> origin)
{
    QPointer<ScreenshotCoordinator> self(this);
    if (delayMs >= 1)
        co_await sleepFor(std::chrono::milliseconds(delayMs));
    if (!self)
        co_return;
    std::optional<ScreenshotResult> result;
    if (session && !session->isClosed()) // a second press during the delay captures nothing
        result = co_await session->run();
    if (!self)
        co_return;
    // A new screenshot may start from here on.
    if (m_screenshot == session) {
        m_screenshot = nullptr;
        m_screenshotKeys.reset();
    }
    if (session)
        session->deleteLater();
    if (!result)
        co_return;
    const CaptureRequest request = screenshotRequest(*result);
    const QList<QPointer<CaptureWindowController>>& windows = m_app.capture().captureWindows();
    const bool listed =
        origin && std::any_of(windows.cbegin(), windows.cend(), [&](const QPointer<CaptureWindowController>& window) {
            return window.data() == origin.data();
        });
    if (listed && !origin->isClosed()) {
        origin->load(request);
        co_return;
    }
    m_app.capture().showCaptureWindow(request, result->anchor);
}

void ScreenshotCoordinator::showPermissionGuide()
{
    Log::info(QStringLiteral("screenshot.start"), QStringLiteral("unavailable"));
    if (!m_permissionGuide) {
        QPointer<ScreenshotCoordinator> weak(this);
        PermissionGuideController::Hooks hooks;
        hooks.onClose = [weak] {
            if (weak && weak->m_permissionGuide) {
                weak->m_permissionGuide->deleteLater();
                weak->m_permissionGuide = nullptr;
            }
        };
        m_permissionGuide = new PermissionGuideController(m_app.engine(), m_app.stores().defaults(), std::move(hooks));
    }
    m_permissionGuide->show(); // looks at the permission once, then brings the window forward
}

void ScreenshotCoordinator::announceScreenshotReady()
{
    static const QString key = QStringLiteral("announceScreenshotReady");
    // Screen capture is allowed wherever the X server hands over the screens' pixels.
    if (!m_app.stores().defaults().boolValue(key) || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_app.stores().defaults().remove(key);
    const QString stored = m_app.stores().settings().settings().screenshotHotkey;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    m_app.notify(L::text(QStringLiteral("tray.screenshotReady"),
                         {{QStringLiteral("hotkey"), gesture ? gesture->label() : stored}}));
}

ScreenshotSession* ScreenshotCoordinator::screenshotSession() const
{
    return m_screenshot.data();
}

} // namespace vantrop
