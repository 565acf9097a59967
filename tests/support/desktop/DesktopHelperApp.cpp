// A small Qt application that desktop tests drive over standard input: a line edit, a password field and a
// multi-line text in one window. One command per line, one reply line per command ("ok ..." or "error ...");
// texts travel percent-encoded UTF-8. It prints "ready <pid>" once its window is shown.
//
//   show <x> <y>                       move the window's top left to (x, y), show and activate it
//   focus <field>                      activate the window and focus line | password | multi
//   set <field> <text>                 replace the field's text
//   text <field>                       -> ok <text>
//   select <field> <start> <length>    select UTF-16 units of the field
//   selection <field>                  -> ok <start> <length>
//   type <text>                        key events with that text to the focused field
//   geometry <field>                   -> ok <x> <y> <width> <height> (global logical coordinates)
//   window                             -> ok <window id> <x> <y> <width> <height>
//   clipboard                          -> ok <mime>,<mime>,...  (the formats the clipboard offers)
//   clipboard-data <mime>              -> ok <data>, or error none
//   own-clipboard <mime> <data> ...    take the clipboard with these formats
//   paste-delay <ms>                   a paste key reads the clipboard only after that delay
//   clipboard-manager                  from now on reads every format of every new clipboard at once, as
//                                      clipboard managers do -> later: counts' reads=<n>
//   counts                             -> ok pastes=<n> copies=<n> interrupts=<n> reads=<n>
//   banner <x> <y> <pixels> <text>     a frameless window of its own at (x, y) showing the text in black on white,
//                                      letters <pixels> high -> ok <x>,<y>,<w>,<h> ... (each word's box, global
//                                      logical coordinates)
//   banner-hide                        hides that window
//   quit
//
// With --terminal the window behaves like a terminal emulator: Ctrl+Shift+C copies, Ctrl+Shift+V pastes and
// Ctrl+C only counts an interrupt. --class <name> sets the window's WM_CLASS class.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray encode(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}
QString decode(const QByteArray& text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Known text drawn large on a plain ground, for text recognition of a screen capture.
class Banner : public QWidget {
public:
    Banner() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle(QStringLiteral("Vantrop desktop helper banner"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Shows the words with their top left at `at`; returns each word's box in global coordinates.
    QList<QRect> present(QPoint at, int pixels, const QString& text)
    {
        m_font = QFont(QStringLiteral("DejaVu Sans"));
        m_font.setPixelSize(pixels);
        m_text = text;
        const QFontMetrics metrics(m_font);
        const int margin = pixels;
        resize(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + 2 * margin);
        move(at);
        show();
        raise();
        QList<QRect> words;
        int x = margin;
        for (const QString& word : text.split(QLatin1Char(' '))) {
            const int width = metrics.horizontalAdvance(word);
            if (!word.isEmpty())
                words.append(QRect(at.x() + x, at.y() + margin, width, metrics.height()));
            x += width + metrics.horizontalAdvance(QLatin1Char(' '));
        }
        update();
        return words;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(m_font);
        const QFontMetrics metrics(m_font);
        const int margin = m_font.pixelSize();
        painter.drawText(QPoint(margin, margin + metrics.ascent()), m_text);
    }

private:
    QFont m_font;
    QString m_text;
};

class Helper : public QObject {
public:
    Helper(bool terminal) : m_terminal(terminal)
    {
        m_window.setWindowTitle(QStringLiteral("Vantrop desktop helper"));
        auto* layout = new QVBoxLayout(&m_window);
        m_line = new QLineEdit(&m_window);
        m_line->setObjectName(QStringLiteral("line"));
        m_line->setAccessibleName(QStringLiteral("line"));
        m_password = new QLineEdit(&m_window);
        m_password->setObjectName(QStringLiteral("password"));
        m_password->setAccessibleName(QStringLiteral("password"));
        m_password->setEchoMode(QLineEdit::Password);
        m_multi = new QPlainTextEdit(&m_window);
        m_multi->setObjectName(QStringLiteral("multi"));
        m_multi->setAccessibleName(QStringLiteral("multi"));
        layout->addWidget(m_line);
        layout->addWidget(m_password);
        layout->addWidget(m_multi);
        m_window.resize(480, 320);
        for (QWidget* field :
             {static_cast<QWidget*>(m_line), static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_multi)})
            field->installEventFilter(this);

        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

    void start()
    {
        m_window.move(40, 40);
        m_window.show();
        m_window.activateWindow();
        std::printf("ready %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        const bool ctrl = mods == Qt::ControlModifier;
        const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
        const bool paste = key->key() == Qt::Key_V && (m_terminal ? ctrlShift : ctrl);
        const bool copy = key->key() == Qt::Key_C && (m_terminal ? ctrlShift : ctrl);
        const bool interrupt = m_terminal && key->key() == Qt::Key_C && ctrl;
        if (!paste && !copy && !interrupt)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        auto* field = qobject_cast<QWidget*>(target);
        if (interrupt) {
            ++m_interrupts;
        } else if (copy) {
            ++m_copies;
            if (auto* line = qobject_cast<QLineEdit*>(field))
                line->copy();
            else if (auto* multi = qobject_cast<QPlainTextEdit*>(field))
                multi->copy();
        } else if (m_pasteDelay > 0) {
            QTimer::singleShot(m_pasteDelay, this, [this, field] { pasteInto(field); });
        } else {
            pasteInto(field);
        }
        return true;
    }

private:
    void pasteInto(QWidget* field)
    {
        ++m_pastes;
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->paste();
        else if (auto* multi = qobject_cast<QPlainTextEdit*>(field))
            multi->paste();
    }

    QWidget* field(const QByteArray& name) const
    {
        if (name == "line")
            return m_line;
        if (name == "password")
            return m_password;
        if (name == "multi")
            return m_multi;
        return nullptr;
    }

    void readInput()
    {
        char buffer[65536];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_pending.append(buffer, static_cast<qsizetype>(n));
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            if (!line.isEmpty())
                reply(run(line.split(' ')));
        }
    }

    static void reply(const QByteArray& text)
    {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    QByteArray run(const QList<QByteArray>& words)
    {
        const QByteArray& command = words[0];
        const auto arg = [&](int i) { return i < words.size() ? words[i] : QByteArray(); };
        QWidget* target = field(arg(1));
        auto* line = qobject_cast<QLineEdit*>(target);
        auto* multi = qobject_cast<QPlainTextEdit*>(target);
        if (command == "quit") {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return "ok";
        }
        if (command == "show") {
            m_window.move(arg(1).toInt(), arg(2).toInt());
            m_window.show();
            m_window.raise();
            m_window.activateWindow();
            return "ok";
        }
        if (command == "window") {
            const QRect frame = m_window.geometry();
            return "ok " + QByteArray::number(m_window.winId()) + ' ' + QByteArray::number(frame.x()) + ' ' +
                   QByteArray::number(frame.y()) + ' ' + QByteArray::number(frame.width()) + ' ' +
                   QByteArray::number(frame.height());
        }
        if (command == "clipboard") {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return "ok " + (data ? data->formats().join(QLatin1Char(',')).toUtf8() : QByteArray());
        }
        if (command == "clipboard-data") {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            const QString mime = QString::fromUtf8(arg(1));
            if (!data || !data->hasFormat(mime))
                return "error none";
            return "ok " + data->data(mime).toPercentEncoding();
        }
        if (command == "own-clipboard") {
            auto* data = new QMimeData;
            for (int i = 1; i + 1 < words.size(); i += 2)
                data->setData(QString::fromUtf8(words[i]), QByteArray::fromPercentEncoding(words[i + 1]));
            QGuiApplication::clipboard()->setMimeData(data);
            return "ok";
        }
        if (command == "clipboard-manager") {
            connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
                if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
                    for (const QString& format : data->formats()) {
                        if (!data->data(format).isNull())
                            ++m_managerReads;
                    }
                }
            });
            return "ok";
        }
        if (command == "paste-delay") {
            m_pasteDelay = arg(1).toInt();
            return "ok";
        }
        if (command == "counts") {
            return "ok pastes=" + QByteArray::number(m_pastes) + " copies=" + QByteArray::number(m_copies) +
                   " interrupts=" + QByteArray::number(m_interrupts) + " reads=" + QByteArray::number(m_managerReads);
        }
        if (command == "banner") {
            const QList<QRect> words =
                m_banner.present(QPoint(arg(1).toInt(), arg(2).toInt()), arg(3).toInt(), decode(arg(4)));
            QByteArray answer = "ok";
            for (const QRect& box : words)
                answer += ' ' + QByteArray::number(box.x()) + ',' + QByteArray::number(box.y()) + ',' +
                          QByteArray::number(box.width()) + ',' + QByteArray::number(box.height());
            return answer;
        }
        if (command == "banner-hide") {
            m_banner.hide();
            return "ok";
        }
        if (command == "type") {
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                return "error no focus";
            for (const QChar c : decode(arg(1))) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(focused, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(focused, &release);
            }
            return "ok";
        }
        if (!target)
            return "error unknown command or field";
        if (command == "focus") {
            m_window.raise();
            m_window.activateWindow();
            target->setFocus(Qt::OtherFocusReason);
            return "ok";
        }
        if (command == "set") {
            if (line)
                line->setText(decode(arg(2)));
            else
                multi->setPlainText(decode(arg(2)));
            return "ok";
        }
        if (command == "text")
            return "ok " + encode(line ? line->text() : multi->toPlainText());
        if (command == "select") {
            const int start = arg(2).toInt();
            const int length = arg(3).toInt();
            if (line) {
                line->setSelection(start, length);
            } else {
                QTextCursor cursor = multi->textCursor();
                cursor.setPosition(start);
                cursor.setPosition(start + length, QTextCursor::KeepAnchor);
                multi->setTextCursor(cursor);
            }
            return "ok";
        }
        if (command == "selection") {
            int start = 0;
            int length = 0;
            if (line) {
                start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                length = line->hasSelectedText() ? line->selectionLength() : 0;
            } else {
                const QTextCursor cursor = multi->textCursor();
                start = cursor.selectionStart();
                length = cursor.selectionEnd() - cursor.selectionStart();
            }
            return "ok " + QByteArray::number(start) + ' ' + QByteArray::number(length);
        }
        if (command == "geometry") {
            const QPoint origin = target->mapToGlobal(QPoint(0, 0));
            return "ok " + QByteArray::number(origin.x()) + ' ' + QByteArray::number(origin.y()) + ' ' +
                   QByteArray::number(target->width()) + ' ' + QByteArray::number(target->height());
        }
        return "error unknown command";
    }

    bool m_terminal;
    QWidget m_window;
    Banner m_banner;
    QLineEdit* m_line;
    QLineEdit* m_password;
    QPlainTextEdit* m_multi;
    QSocketNotifier* m_input;
    QByteArray m_pending;
    int m_pasteDelay = 0;
    int m_pastes = 0;
    int m_copies = 0;
    int m_interrupts = 0;
    int m_managerReads = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Qt exposes its widgets on the accessibility bus only when the bus says assistive technologies are on;
    // tests read the helper through that bus whatever the setting.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    bool terminal = false;
    QString wmClass = QStringLiteral("VantropDesktopHelper");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--terminal")
            terminal = true;
        else if (a == "--class" && i + 1 < argc)
            wmClass = QString::fromLocal8Bit(argv[++i]);
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(wmClass);
    Helper helper(terminal);
    helper.start();
    return app.exec();
}
