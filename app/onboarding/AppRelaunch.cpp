#include "app/onboarding/AppRelaunch.h"

#include "core/foundation/Log.h"
#include "core/foundation/UserDefaults.h"
#include "platform/session/Relaunch.h"

#include <QCoreApplication>
#include <QTimer>

namespace vantrop {

bool relaunchApp(UserDefaults& defaults, RelaunchHooks hooks)
{
    defaults.setBool(QStringLiteral("announceScreenshotReady"), true);
    const bool started = hooks.start ? hooks.start() : platform::relaunchSelf();
    if (!started) {
        Log::warn(QStringLiteral("app.relaunch"), QStringLiteral("the new instance did not start"));
        return false;
    }
    Log::info(QStringLiteral("app.relaunch"));
    if (hooks.quit)
        hooks.quit();
    else
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    return true;
}

} // namespace vantrop
