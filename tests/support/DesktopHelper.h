#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include "support/Spin.h"

#include <chrono>
#include <optional>
#include <utility>

namespace vantrop::test {

// The helper Qt application of the desktop session (tests/support/desktop), run as a child process and driven
// over its standard input. Every call waits for the helper's reply while the caller's event loop keeps running,
// so the helper can read a clipboard that this process owns. Throws std::runtime_error when the helper does not
// answer or answers with an error.
//
//     DesktopHelper helper;                       // started, window shown on the first monitor
//     helper.command("set line " + DesktopHelper::encode(u"Hello"_s));
//     helper.focus("line");
//     EXPECT_EQ(helper.text("line"), u"Hello"_s);
class DesktopHelper {
public:
    explicit DesktopHelper(QStringList arguments = {});
    ~DesktopHelper();
    DesktopHelper(const DesktopHelper&) = delete;
    DesktopHelper& operator=(const DesktopHelper&) = delete;

    qint64 pid() const { return m_pid; }
    // The helper's executable, for tests that start it on their own terms.
    static QString program();

    // Sends one command line; returns what follows "ok" in the reply.
    QByteArray command(const QByteArray& line);

    void show(QPoint topLeft);
    void focus(const QByteArray& field);
    void setText(const QByteArray& field, const QString& text);
    QString text(const QByteArray& field);
    void select(const QByteArray& field, int start, int length);
    std::pair<int, int> selection(const QByteArray& field);
    QRect geometry(const QByteArray& field);
    QRect window();
    quint32 windowId();
    QStringList clipboardFormats();
    std::optional<QByteArray> clipboardData(const QString& mime);
    void ownClipboard(const QList<std::pair<QString, QByteArray>>& formats);
    int count(const QByteArray& name); // "pastes", "copies", "interrupts" or "reads" (as a clipboard manager)
    // Draws the text black on white, letters `pixels` high, in a frameless window of its own with its top left at
    // `topLeft`; returns each word's box (global logical coordinates) once the window is on screen.
    QList<QRect> showBanner(QPoint topLeft, const QString& text, int pixels = 48);
    void hideBanner();

    static QByteArray encode(const QString& text);

private:
    QProcess m_process;
    QByteArray m_buffer;
    qint64 m_pid = 0;

    QByteArray readLine(std::chrono::milliseconds timeout);
};

} // namespace vantrop::test
