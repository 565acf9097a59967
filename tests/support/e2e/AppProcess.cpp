/*
 * Runs a program under test with folders and an environment of its own. AppHome makes a temporary
 * HOME tree and derives the environment from it; AppProcess copies that environment, lets the test
 * change it, and hands it to QProcess in start(), so changes must come before that call. Output is
 * moved from QProcess into m_output and m_error by collect(), which the reading, waiting and
 * stopping methods call. Several AppProcess objects can share one AppHome, whose folders last as
 * long as its last holder.
 */
#include "support/e2e/AppProcess.h"

#include "support/Spin.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#ifndef VANTROP_BARE_TRAY
#error "VANTROP_BARE_TRAY must name the bare tray application"
#endif

namespace vantrop::test {

AppHome::AppHome() : m_dir(QDir::tempPath() + QStringLiteral("/vantrop-app-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("AppHome: no temporary folder");
    // The folders must exist before a launch, as start() uses home() as the working directory.
    // mkpath() also succeeds for a folder that is already there.
    for (const QString& path : {home(), configHome(), dataHome(), stateHome(), cacheHome()}) {
        if (!QDir().mkpath(path))
            throw std::runtime_error("AppHome: cannot make " + path.toStdString());
    }
}

QString AppHome::home() const
{
    return m_dir.filePath(QStringLiteral("home"));
}
// This and the three paths below are the XDG defaults relative to HOME, so a program that looks
// only at HOME ends up in the same folders.
QString AppHome::configHome() const
{
    return home() + QStringLiteral("/.config");
}
QString AppHome::dataHome() const
{
    return home() + QStringLiteral("/.local/share");
}
QString AppHome::stateHome() const
{
    return home() + QStringLiteral("/.local/state");
}
QString AppHome::cacheHome() const
{
    return home() + QStringLiteral("/.cache");
}

QProcessEnvironment AppHome::environment() const
{
    // Starting from the test's own environment passes on the session's display and bus addresses.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome());
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The tests' own executable may run offscreen; the program under test is on the session's display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The tests' own web engine may run without its sandbox; the program decides that for itself.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    return environment;
}

AppProcess::AppProcess(QString program, QStringList arguments, std::shared_ptr<AppHome> home)
    : m_program(std::move(program)), m_arguments(std::move(arguments)), m_home(std::move(home)),
      m_environment(m_home->environment())
{
    // The program runs in its HOME: a relative path is taken from here, as a shell would.
    if (m_program.contains(QLatin1Char('/')))
        m_program = QFileInfo(m_program).absoluteFilePath();
}

// The members, m_home among them, are released after this body, so the folders outlive the
// program.
AppProcess::~AppProcess()
{
    stop();
}

QString AppProcess::bareTray()
{
    return QStringLiteral(VANTROP_BARE_TRAY);
}

void AppProcess::setEnvironment(const QString& name, const QString& value)
{
    // Null and empty differ here: QString() removes the variable, while an empty string that is
    // not null sets it to an empty value.
    if (value.isNull())
        m_environment.remove(name);
    else
        m_environment.insert(name, value);
}

void AppProcess::start()
{
    m_process.setProgram(m_program);
    m_process.setArguments(m_arguments);
    m_process.setProcessEnvironment(m_environment);
    m_process.setWorkingDirectory(m_home->home());
    m_process.start();
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("AppProcess: " + m_program.toStdString() + " did not start");
    // Kept in a member because QProcess reports 0 once the program has ended, while pid() should
    // still name it.
    m_pid = m_process.processId();
}

bool AppProcess::running() const
{
    return m_process.state() == QProcess::Running;
}

// Reading empties QProcess's buffers, so each call appends only what is new and the members hold
// the whole output.
void AppProcess::collect()
{
    m_output += m_process.readAllStandardOutput();
    m_error += m_process.readAllStandardError();
}

void AppProcess::write(const QByteArray& data)
{
    m_process.write(data);
    m_process.waitForBytesWritten(5000);
}

QByteArray AppProcess::standardOutput()
{
    collect();
    return m_output;
}

QByteArray AppProcess::standardError()
{
    collect();
    return m_error;
}

bool AppProcess::waitForOutput(const QByteArray& text, std::chrono::milliseconds timeout)
{
    // The wait also ends when the program does, so the text is looked for once more to tell the
    // two apart: a program that prints "read" and exits gives false for "ready".
    return spinUntil(
               [&] {
                   collect();
                   return m_output.contains(text) || !running();
               },
               timeout) &&
           m_output.contains(text);
}

std::optional<int> AppProcess::waitForExit(std::chrono::milliseconds timeout)
{
    spinUntil([&] { return !running(); }, timeout);
    collect();
    // An end by a signal is no NormalExit and has no exit code to give.
    if (running() || m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

void AppProcess::stop(std::chrono::milliseconds grace)
{
    // With the program already gone only its last output is gathered, so the destructor can follow
    // an explicit stop().
    if (!running()) {
        collect();
        return;
    }
    m_process.terminate();
    if (!spinUntil([&] { return !running(); }, grace)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    collect();
}

} // namespace vantrop::test
