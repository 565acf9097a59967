/*
 * Drives a Python child process by a line protocol: a command writes one line, then spins until
 * one line comes back. An answer starting with ok yields the text after it, and other answers
 * become exceptions. The constructor has the window shown before any other command can be sent.
 */
#include "support/GtkEditor.h"

#include "support/Spin.h"

#include <QUrl>

#include <stdexcept>

#ifndef VANTROP_GTK_EDITOR
#error "VANTROP_GTK_EDITOR must name the editor's script"
#endif

namespace vantrop::test {

using namespace std::chrono_literals;

GtkEditor::GtkEditor(QPoint topLeft)
{
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments({QStringLiteral(VANTROP_GTK_EDITOR)});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        throw std::runtime_error("the GTK editor did not start");
    command("show " + QByteArray::number(topLeft.x()) + ' ' + QByteArray::number(topLeft.y()));
    spinFor(300ms); // the window manager maps the window on its own time
}

GtkEditor::~GtkEditor()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    // The editor gets two seconds to quit by itself before it is killed.
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QByteArray GtkEditor::command(const QByteArray& line)
{
    m_process.write(line + '\n');
    const bool answered = spinUntil(
        [this] {
            // An answer may arrive in pieces, so they gather here until a newline completes it. An
            // editor that exits ends the wait early.
            m_buffer += m_process.readAllStandardOutput();
            return m_buffer.contains('\n') || m_process.state() == QProcess::NotRunning;
        },
        10s);
    // Looked for separately, since the wait also succeeds when the process ended without a whole
    // line.
    const qsizetype end = m_buffer.indexOf('\n');
    if (!answered || end < 0)
        throw std::runtime_error("the GTK editor gave no answer to " + line.left(40).toStdString());
    const QByteArray answer = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    if (answer == "ok")
        return {};
    if (!answer.startsWith("ok "))
        throw std::runtime_error("the GTK editor: " + line.left(40).toStdString() + ": " + answer.toStdString());
    return answer.mid(3);
}

void GtkEditor::setText(const QString& text)
{
    // Encoding keeps the text on one protocol line: a newline in it travels as %0A.
    command("set " + QUrl::toPercentEncoding(text));
}

QRect GtkEditor::select(int start, int length)
{
    const QList<QByteArray> parts =
        command("select " + QByteArray::number(start) + ' ' + QByteArray::number(length)).split(' ');
    // A bare ok fails here too, as splitting an empty answer gives one part.
    if (parts.size() != 4)
        throw std::runtime_error("the GTK editor gave no rectangle");
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

quint32 GtkEditor::windowId()
{
    return command("window").toUInt();
}

} // namespace vantrop::test
