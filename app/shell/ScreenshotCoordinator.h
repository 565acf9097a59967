// The screenshot: the session over the screens, the screenshot key while its overlays hold the keyboard, and the
// permission guide where screen capture cannot work. The delegate owns it.
#pragma once

#include "app/screenshot/ScreenshotSession.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace vantrop {

class AppDelegate;
class CaptureWindowController;
class PermissionGuideController;
struct CaptureRequest;

class ScreenshotCoordinator : public QObject {
    Q_OBJECT
public:
    explicit ScreenshotCoordinator(AppDelegate& app);
    ~ScreenshotCoordinator() override;

    // A second press ends the running session; where screen capture cannot work, the permission guide.
    void startScreenshot(int minimumDelayMs, CaptureWindowController* requester);
    // The screenshot's completion: waits the delay, runs the session, then loads the result into the window that
    // asked when it is still open and listed, else into a new capture window at the result's anchor.
    QCoro::Task<> runScreenshot(QPointer<ScreenshotSession> session, int delayMs,
                                QPointer<CaptureWindowController> origin);
    // Where screen capture cannot work (no X server): the permission guide, made anew after each close.
    void showPermissionGuide();
    // Once after an update that made screenshots possible: a notice with the screenshot key.
    void announceScreenshotReady();
    // Ends the running session and closes the guide (their overlays go before the engine that draws them).
    void stopScreenshot();
    // The running session, or null (tests).
    ScreenshotSession* screenshotSession() const;
    static CaptureRequest screenshotRequest(const ScreenshotResult& result);
    static bool canCaptureScreen();

private:
    AppDelegate& m_app;
    QPointer<ScreenshotSession> m_screenshot;  // the running session; a second press ends it
    std::unique_ptr<QObject> m_screenshotKeys; // the screenshot key while the overlays hold the keyboard
    QPointer<PermissionGuideController> m_permissionGuide;
};

} // namespace vantrop
