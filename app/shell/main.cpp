// The `vantrop` executable: one application delegate on the Qt event loop, one instance per login session.
#include "app/panel/PanelScheme.h"
#include "app/shell/AppDelegate.h"

#include "core/foundation/Log.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/session/Relaunch.h"
#include "platform/session/SingleInstance.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The web engine learns the page's scheme before the application object exists (it starts with the first panel).
    vantrop::registerPanelScheme();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Vantrop"));
    QApplication::setDesktopFileName(QStringLiteral("app.vantrop.Vantrop"));

    // A relaunched instance takes the single-instance name, the hot keys and the settings file only once the one
    // that started it has ended.
    const QStringList arguments = vantrop::platform::waitForPredecessor(QApplication::arguments());
    const bool smoke = arguments.contains(QStringLiteral("--smoke"));
    // A later launch hands over to the running instance (the self-test runs beside it).
    std::unique_ptr<vantrop::platform::SingleInstance> instance;
    if (!smoke) {
        instance = vantrop::platform::claimSingleInstance();
        if (instance->role() == vantrop::platform::InstanceRole::secondary)
            return 0;
    }

    vantrop::AppDelegate::Options options;
    options.arguments = arguments;
    if (qEnvironmentVariableIsSet("VANTROP_API_URL"))
        options.apiURL = qEnvironmentVariable("VANTROP_API_URL");
    vantrop::AppDelegate delegate(std::move(options));
    QObject::connect(&delegate, &vantrop::AppDelegate::quitRequested, &app, [](int code) { QApplication::exit(code); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.willTerminate(); });
    // A session that ends, or a terminal's Ctrl+C, quits as the menu's Quit does.
    vantrop::platform::onTerminationSignals([] { QApplication::exit(0); });
    if (instance)
        QObject::connect(instance.get(), &vantrop::platform::SingleInstance::reopenRequested, &delegate,
                         [&delegate] { delegate.reopen(); });
    if (const std::optional<int> code = delegate.start())
        return *code;
    if (instance && instance->role() == vantrop::platform::InstanceRole::alone)
        vantrop::Log::warn(QStringLiteral("app.instance"), instance->problem());
    return QApplication::exec();
}
