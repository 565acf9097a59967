/*
 * Hands the program over from a running instance to a new one through a command-line argument that
 * carries the old process id. The old side strips any earlier such argument, appends its own and
 * starts the program detached. The new side takes the argument out again and polls that process
 * until it has ended or the limit has passed.
 */
#include "platform/session/Relaunch.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/types.h>

namespace vantrop::platform {

namespace {

const QLatin1String afterPidPrefix("--after-pid=");

QStringList withoutAfterPid(const QStringList& arguments, std::optional<qint64>* pid = nullptr)
{
    QStringList kept;
    for (const QString& argument : arguments) {
        if (argument.startsWith(afterPidPrefix)) {
            bool ok = false;
            const qint64 value = argument.mid(afterPidPrefix.size()).toLongLong(&ok);
            // A malformed or non-positive id leaves `pid` as it was, yet the argument is still
            // dropped; of several valid ones the last wins.
            if (pid && ok && value > 0)
                *pid = value;
            continue;
        }
        kept << argument;
    }
    return kept;
}

} // namespace

QString afterPidArgument(qint64 pid)
{
    return afterPidPrefix + QString::number(pid);
}

bool startNewInstance(const QString& program, const QStringList& arguments, qint64 pid)
{
    QStringList list = withoutAfterPid(arguments);
    list << afterPidArgument(pid);
    QProcess process;
    process.setProgram(program);
    process.setArguments(list);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 started = 0;
    return process.startDetached(&started) && started > 0;
}

bool relaunchSelf()
{
    QStringList arguments = QCoreApplication::arguments();
    // The first entry is the program itself, which startNewInstance() receives separately.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return startNewInstance(QCoreApplication::applicationFilePath(), arguments, QCoreApplication::applicationPid());
}

bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests existence; EPERM means the process exists but may
    // not be signalled.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that ended but was not yet reaped by its parent has state Z in /proc/<pid>/stat.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold spaces or ")", so the last one counts: in "42 (a) b)
    // S 1" the state is S, two characters on.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return true;
    const char state = text.at(close + 2);
    return state != 'Z' && state != 'X';
}

QStringList waitForPredecessor(const QStringList& arguments, std::chrono::milliseconds limit,
                               const std::function<bool(qint64)>& alive)
{
    std::optional<qint64> pid;
    QStringList kept = withoutAfterPid(arguments, &pid);
    if (!pid)
        return kept;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while ((alive ? alive(*pid) : processAlive(*pid)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return kept;
}

} // namespace vantrop::platform
