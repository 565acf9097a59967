// vantrop-api-stand-in: a stand-in for the product's API server on 127.0.0.1, for end-to-end tests (--script) and
// for trying the application by hand (--demo). Its first line on standard output is "port N".
#include "support/standin/StandInServer.h"

#include "core/foundation/JSONParser.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace vantrop;

namespace {

// Turns the command line into a configured StandInServer, starts it listening, reports its port
// and then hands control to Qt's event loop. Options are checked before the server is built, and a
// script is loaded before listening starts, so no request can arrive ahead of the scripted
// replies. Bad options or an unusable script end the run with 2, a failed listen with 1; otherwise
// the event loop supplies the exit code.
const QString libraryName = QStringLiteral("stand-in-library.json");

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrop-api-stand-in"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A stand-in for the API server, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The port (0: chosen by the system)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Scripted replies (JSON)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Appends one JSON line per request."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Demo answers for every request."));
    const QCommandLineOption lifetime(QStringLiteral("token-lifetime"),
                                      QStringLiteral("Seconds an access token lasts (default 300)."),
                                      QStringLiteral("SECONDS"), QStringLiteral("300"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Keeps the library's entries in DIR/%1 across runs.").arg(libraryName),
                                  QStringLiteral("DIR"));
    parser.addOptions({port, script, log, demo, lifetime, data});
    // Exits the process itself for --help or an unknown option, so the checks below see only
    // options that parsed.
    parser.process(app);

    bool portOk = false, lifetimeOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    const int seconds = parser.value(lifetime).toInt(&lifetimeOk);
    // The range check must precede the quint16 cast at listen(): 65536 would wrap to 0 and
    // silently ask for a system-chosen port. Text such as "abc" or "-1" already fails in toUInt.
    if (!portOk || portNumber > 65535 || !lifetimeOk || seconds < 1) {
        std::fputs("stand-in: --port is 0 to 65535, --token-lifetime at least 1\n", stderr);
        return 2;
    }
    // At least one mode is required, but both are accepted: the script is then loaded and the demo
    // notice printed as well.
    if (!parser.isSet(script) && !parser.isSet(demo)) {
        std::fputs("stand-in: give --demo or --script FILE\n", stderr);
        return 2;
    }

    standin::StandInServer server(
        std::chrono::seconds(seconds), parser.isSet(log) ? std::optional(parser.value(log)) : std::nullopt,
        parser.isSet(data) ? std::optional(QDir(parser.value(data)).filePath(libraryName)) : std::nullopt);
    if (parser.isSet(script)) {
        QFile file(parser.value(script));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fputs("stand-in: cannot read the script\n", stderr);
            return 2;
        }
        // Exceptions derived from std::exception, from either parsing step, become a message and
        // exit code 2.
        try {
            server.setScript(standin::Script::parse(JSONParser::parse(file.readAll())));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "stand-in: bad script: %s\n", error.what());
            return 2;
        }
    }
    if (!server.listen(quint16(portNumber))) {
        std::fputs("stand-in: cannot listen on 127.0.0.1\n", stderr);
        return 1;
    }
    // Asks the server for the port, since portNumber may still be 0 here.
    std::printf("port %u\n", unsigned(server.port()));
    // Piped output is usually block-buffered, and exec() blocks, so without the flush a waiting
    // parent process might not see the port.
    std::fflush(stdout);
    // Goes to stderr, leaving the port line alone on stdout for a program that reads it.
    if (parser.isSet(demo))
        std::fprintf(stderr,
                     "stand-in: demo on http://127.0.0.1:%u. Any e-mail signs in with a password that meets the "
                     "password rule; no e-mail is sent, and any 6-digit code (123456) confirms.\n",
                     unsigned(server.port()));
    return QCoreApplication::exec();
}
