/*
 * Drives a separate helper program through its standard input and output, one line for a command
 * and one line for its answer. The constructor starts the process and waits for its greeting;
 * after that, nearly every method builds a line, sends it through command() and parses what comes
 * back. Answers carry no mark of the command they belong to, so each must be read before the next
 * command is sent. Free text travels percent-encoded, to keep it one word on one line. A helper
 * that stays silent or ends early shows up as std::runtime_error.
 */
#include "support/DesktopHelper.h"

#include <QUrl>

#include <stdexcept>

#ifndef VANTROP_DESKTOP_HELPER
#error "VANTROP_DESKTOP_HELPER must name the helper executable"
#endif

namespace vantrop::test {

using namespace std::chrono_literals;

QString DesktopHelper::program()
{
    return QStringLiteral(VANTROP_DESKTOP_HELPER);
}

DesktopHelper::DesktopHelper(QStringList arguments)
{
    m_process.setProgram(program());
    m_process.setArguments(arguments);
    // Standard output carries the answers, so the helper's error messages go straight to the
    // test's own standard error.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        throw std::runtime_error("desktop helper did not start");
    const QByteArray ready = readLine(10s);
    if (!ready.startsWith("ready "))
        throw std::runtime_error("desktop helper did not get ready: " + ready.toStdString());
    // Skips the six characters of "ready ": "ready 4321" gives 4321.
    m_pid = ready.mid(6).toLongLong();
    // The window manager maps and focuses the new window on its own time.
    spinUntil([this] { return window().width() > 0; }, 2s);
    spinFor(200ms);
}

// Asks the helper to quit and kills it if it is still running after two seconds, so that it does
// not outlive the test.
DesktopHelper::~DesktopHelper()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

// Bytes may arrive in pieces or several lines at once, so they gather in m_buffer and the rest is
// kept for the next call. With "ok 3\nok" buffered, this returns "ok 3" and leaves "ok". The wait
// also ends when the process does, instead of using up the timeout.
QByteArray DesktopHelper::readLine(std::chrono::milliseconds timeout)
{
    const bool ok = spinUntil(
        [this] {
            m_buffer += m_process.readAllStandardOutput();
            return m_buffer.contains('\n') || m_process.state() == QProcess::NotRunning;
        },
        timeout);
    const qsizetype end = m_buffer.indexOf('\n');
    // The wait can succeed without a full line, when the process has ended.
    if (!ok || end < 0)
        throw std::runtime_error("desktop helper gave no answer");
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return line;
}

// Returns what follows "ok ": "ok 10 20" gives "10 20" and a bare "ok" gives an empty array. Other
// answers throw, quoting only the first 40 bytes of the command.
QByteArray DesktopHelper::command(const QByteArray& line)
{
    m_process.write(line + '\n');
    const QByteArray answer = readLine(5s);
    if (answer == "ok")
        return {};
    if (!answer.startsWith("ok "))
        throw std::runtime_error("desktop helper: " + line.left(40).toStdString() + ": " + answer.toStdString());
    return answer.mid(3);
}

QByteArray DesktopHelper::encode(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

void DesktopHelper::show(QPoint topLeft)
{
    command("show " + QByteArray::number(topLeft.x()) + ' ' + QByteArray::number(topLeft.y()));
}

void DesktopHelper::focus(const QByteArray& field)
{
    command("focus " + field);
}

void DesktopHelper::setText(const QByteArray& field, const QString& text)
{
    command("set " + field + ' ' + encode(text));
}

QString DesktopHelper::text(const QByteArray& field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(command("text " + field)));
}

void DesktopHelper::select(const QByteArray& field, int start, int length)
{
    command("select " + field + ' ' + QByteArray::number(start) + ' ' + QByteArray::number(length));
}

std::pair<int, int> DesktopHelper::selection(const QByteArray& field)
{
    const QList<QByteArray> words = command("selection " + field).split(' ');
    // value() yields an empty word where one is lacking, so a short answer reads as 0.
    return {words.value(0).toInt(), words.value(1).toInt()};
}

namespace {
QRect rectFrom(const QList<QByteArray>& words, int first)
{
    return QRect(words.value(first).toInt(), words.value(first + 1).toInt(), words.value(first + 2).toInt(),
                 words.value(first + 3).toInt());
}
} // namespace

QRect DesktopHelper::geometry(const QByteArray& field)
{
    return rectFrom(command("geometry " + field).split(' '), 0);
}

QRect DesktopHelper::window()
{
    // The first word is the window id, so the rectangle starts at the second: "17 100 50 400 300"
    // is window 17 at 100,50, sized 400 by 300.
    return rectFrom(command("window").split(' '), 1);
}

quint32 DesktopHelper::windowId()
{
    return command("window").split(' ').value(0).toUInt();
}

QStringList DesktopHelper::clipboardFormats()
{
    const QByteArray list = command("clipboard");
    // Splitting an empty string would give a list with one empty format.
    return list.isEmpty() ? QStringList() : QString::fromUtf8(list).split(QLatin1Char(','));
}

// Does not use command(), because a refusal here is an ordinary result, nullopt, and not an
// exception. A bare "ok" gives empty data, which is different from nullopt.
std::optional<QByteArray> DesktopHelper::clipboardData(const QString& mime)
{
    m_process.write("clipboard-data " + mime.toUtf8() + '\n');
    const QByteArray answer = readLine(5s);
    if (!answer.startsWith("ok"))
        return std::nullopt;
    return QByteArray::fromPercentEncoding(answer.mid(3));
}

void DesktopHelper::ownClipboard(const QList<std::pair<QString, QByteArray>>& formats)
{
    QByteArray line = "own-clipboard";
    for (const auto& [mime, data] : formats)
        line += ' ' + mime.toUtf8() + ' ' + data.toPercentEncoding();
    command(line);
}

int DesktopHelper::count(const QByteArray& name)
{
    for (const QByteArray& word : command("counts").split(' ')) {
        // The "=" is part of the match, so that a name does not match a longer one that begins
        // with it.
        if (word.startsWith(name + '='))
            return word.mid(name.size() + 1).toInt();
    }
    // Tells a name the helper does not list from a count of 0.
    return -1;
}

QList<QRect> DesktopHelper::showBanner(QPoint topLeft, const QString& text, int pixels)
{
    const QByteArray answer =
        command("banner " + QByteArray::number(topLeft.x()) + ' ' + QByteArray::number(topLeft.y()) + ' ' +
                QByteArray::number(pixels) + ' ' + encode(text));
    QList<QRect> words;
    for (const QByteArray& box : answer.split(' '))
        if (!box.isEmpty())
            words.append(rectFrom(box.split(','), 0));
    // The window manager maps the window and the helper paints it on their own time.
    spinFor(std::chrono::milliseconds(400));
    return words;
}

void DesktopHelper::hideBanner()
{
    command("banner-hide");
}

} // namespace vantrop::test
