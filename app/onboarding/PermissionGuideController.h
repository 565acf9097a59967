// The screen-capture permission guide: why capture is needed, the desktop's privacy settings, a check once a second
// and a relaunch.
#pragma once

#include "app/onboarding/GuideModel.h"

#include <QObject>
#include <QQuickView>
#include <QTimer>

#include <functional>
#include <memory>

class QQmlEngine;

namespace vantrop {

class UserDefaults;

// Made by the application delegate when the guide is asked for (a capture that cannot run), kept while the window
// is open and destroyed (with deleteLater) after `onClose`. Main thread only.
class PermissionGuideController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After the window closed (on the next turn of the event loop): the owner forgets the controller.
        std::function<void()> onClose;
        // Whether screens can be captured. Empty: the X11 session (Qt's xcb platform).
        std::function<bool()> accessAllowed;
        // Opens the desktop's privacy settings. Empty: platform::openSettingsPage(privacy).
        std::function<void()> openSystemSettings;
        // Restarts the application. Empty: relaunchApp over the flags.
        std::function<void()> relaunch;
    };

    // The window (titled with "feature.screenshot", 400 wide, centred) in the Needed stage; nothing is shown yet.
    PermissionGuideController(QQmlEngine& engine, UserDefaults& defaults, Hooks hooks = {});
    ~PermissionGuideController() override;

    QQuickView& window() { return *m_window; }
    GuideModel& model() { return *m_model; }
    bool isPolling() const { return m_poll.isActive(); }

    // Opens the desktop's settings, moves to Waiting and (re)starts the check once a second.
    void openSettings();
    // One look at the permission: Granted (and the check stops) when screens can be captured; fits the window.
    void checkAccess();
    // Checks once, shows the window and brings it forward (registered with DockPolicy).
    void show();
    void close();

private:
    void windowClosed();

    Hooks m_hooks;
    UserDefaults& m_defaults;
    GuideModel* m_model = nullptr; // a child of this controller
    std::unique_ptr<QQuickView> m_window;
    QTimer m_poll;
    bool m_placed = false;
};

} // namespace vantrop
