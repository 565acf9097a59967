// A program under test, started as a child process of the test in the desktop session with folders of its own: a
// temporary HOME with XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME and XDG_CACHE_HOME under it, the session's
// display and bus, and Qt's accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), so its widgets are on the
// AT-SPI bus. Its standard output and error are kept for the test to read.
//
//     test::AppProcess app(test::AppProcess::bareTray());
//     app.setEnvironment(u"VANTROP_API_URL"_s, standIn.url());
//     app.start();
//     ASSERT_TRUE(app.waitForOutput("ready", 5s));
//     test::AppProcess second(app.program(), {}, app.home()); // the same folders: a second launch
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrop::test {

// The temporary folders of one or more launches; removed with the last AppProcess that holds them.
class AppHome {
public:
    AppHome();
    AppHome(const AppHome&) = delete;
    AppHome& operator=(const AppHome&) = delete;

    QString home() const;
    QString configHome() const;
    QString dataHome() const;
    QString stateHome() const;
    QString cacheHome() const;

    // The session's environment with these folders and the accessibility bridge on.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
};

class AppProcess {
public:
    // A program path with a '/' is made absolute against the current folder; the program runs in its HOME.
    explicit AppProcess(QString program, QStringList arguments = {},
                        std::shared_ptr<AppHome> home = std::make_shared<AppHome>());
    ~AppProcess(); // ends the program if it still runs
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // The bare tray application of bench/BareTray.
    static QString bareTray();

    // Before start(): sets (or, with a null value, removes) a variable of the program's environment.
    void setEnvironment(const QString& name, const QString& value);
    // Starts the program; throws std::runtime_error when it cannot be started.
    void start();

    const QString& program() const { return m_program; }
    const std::shared_ptr<AppHome>& home() const { return m_home; }
    qint64 pid() const { return m_pid; }
    bool running() const;

    // Writes to the program's standard input.
    void write(const QByteArray& data);
    // Everything the program wrote so far.
    QByteArray standardOutput();
    QByteArray standardError();
    // Waits until the standard output holds the text; false when the time-out passed or the program ended first.
    bool waitForOutput(const QByteArray& text, std::chrono::milliseconds timeout);
    // The exit code once the program ended by itself within the time-out; nullopt when it still runs or crashed.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL after the grace time; waits until it is gone.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    QString m_program;
    QStringList m_arguments;
    std::shared_ptr<AppHome> m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_error;
    qint64 m_pid = 0;

    void collect();
};

} // namespace vantrop::test
