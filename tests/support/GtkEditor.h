#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <chrono>

namespace vantrop::test {

// A GTK 3 text view in a window of its own (tests/support/desktop/gtk-editor.py), run as a child process and driven
// over its standard input like DesktopHelper. Throws std::runtime_error when it does not answer.
//
//     GtkEditor editor(QPoint(200, 300));
//     editor.setText(u"one\ntwo"_s);
//     const QRect first = editor.select(4, 3); // "two" selected, the view focused, its window active
class GtkEditor {
public:
    explicit GtkEditor(QPoint topLeft);
    ~GtkEditor();
    GtkEditor(const GtkEditor&) = delete;
    GtkEditor& operator=(const GtkEditor&) = delete;

    qint64 pid() const { return m_process.processId(); }
    void setText(const QString& text);
    // Selects `length` characters from `start` and activates the window; the selection's first character on screen.
    QRect select(int start, int length);
    quint32 windowId();

private:
    QProcess m_process;
    QByteArray m_buffer;

    QByteArray command(const QByteArray& line);
};

} // namespace vantrop::test
