// The `vantrop` executable: one application delegate on the Qt event loop.
#include "app/shell/AppDelegate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Vantrop"));
    QApplication::setDesktopFileName(QStringLiteral("app.vantrop.Vantrop"));

    vantrop::AppDelegate::Options options;
    options.arguments = QApplication::arguments();
    if (qEnvironmentVariableIsSet("VANTROP_API_URL"))
        options.apiURL = qEnvironmentVariable("VANTROP_API_URL");
    vantrop::AppDelegate delegate(std::move(options));
    QObject::connect(&delegate, &vantrop::AppDelegate::quitRequested, &app, [](int code) { QApplication::exit(code); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.willTerminate(); });
    if (const std::optional<int> code = delegate.start())
        return *code;
    return QApplication::exec();
}
