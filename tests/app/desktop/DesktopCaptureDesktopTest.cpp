// Selection copy, the copy-gesture watcher and paste-back against the helper application, with real keys on the
// desktop session's X server and the real clipboard.
#include "app/desktop/DesktopSelectionKeys.h"
#include "app/desktop/PasteBack.h"
#include "app/desktop/PasteboardWatcher.h"
#include "capture/SelectionCopy.h"
#include "core/foundation/AppSettings.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/X11Clipboard.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::DesktopHelper;
using test::DesktopKeys;
using test::spinFor;
using test::spinUntil;

using Formats = QList<std::pair<QString, QByteArray>>;

// Text, markup and a private binary type together, so that a restore which brought back only the
// plain text would fail.
const Formats previousClipboard{{QStringLiteral("text/plain"), QByteArray("the user's own clipboard")},
                                {QStringLiteral("text/html"), QByteArray("<b>the user's own clipboard</b>")},
                                {QStringLiteral("application/x-vantrop-test"), QByteArray("\x01\x02\x03", 3)}};

class DesktopCapture : public ::testing::Test {
protected:
    std::unique_ptr<platform::Clipboard> clipboard = platform::makeX11Clipboard();
    std::unique_ptr<platform::Keyboard> keyboard = platform::makeX11Keyboard();
    std::unique_ptr<platform::DesktopWindows> windows = platform::makeX11DesktopWindows();
    std::unique_ptr<platform::FieldReader> fields = platform::makeAtspiFieldReader();
    // Declared after the four objects it refers to, so it is built after them and destroyed before
    // them. The first hook picks out terminals, which paste with Shift added, and the last one
    // those that paste from PRIMARY; the other hooks stay empty.
    PasteBack pasteBack{
        *clipboard, *keyboard, *windows, *fields,
        PasteBack::Hooks{&AppSettings::isTerminalEmulator, {}, {}, {}, &AppSettings::isSelectionTerminal}};

    // The helper active with its line edit focused, holding `text` with `selected` units selected from `start`.
    static void prepare(DesktopHelper& helper, const QString& text, int start, int selected)
    {
        // The selection is set last, since new text and a change of focus can both alter what is
        // selected.
        helper.setText("line", text);
        helper.focus("line");
        helper.select("line", start, selected);
        // Window activation is asynchronous under X. Keys posted before the helper is active would
        // go to whichever window had the focus until then.
        spinUntil([&] { return platform::makeX11DesktopWindows()->activeWindow() == helper.windowId(); }, 2s);
    }

    // Waits until this process sees another client's clipboard with the given formats.
    bool clipboardOffers(const Formats& formats)
    {
        // Has to pass before a test takes a snapshot, or the snapshot could hold what was on the
        // clipboard before the helper took it over. Type names are enough to tell; the bytes are
        // not fetched.
        return spinUntil(
            [&] {
                const QStringList types = clipboard->types();
                for (const auto& [type, bytes] : formats) {
                    if (!types.contains(type))
                        return false;
                }
                return true;
            },
            2s);
    }

    // The helper reads every format back (it may still be taking in the change of owner at first).
    static void expectClipboardSeenBy(DesktopHelper& helper, const Formats& formats)
    {
        for (const auto& format : formats) {
            // Plain variables because the lambda below captures them, which C++17 does not allow
            // for structured bindings.
            const QString type = format.first;
            const QByteArray bytes = format.second;
            SCOPED_TRACE(type.toStdString());
            // Kept outside the polling lambda so that after a timeout the check below reports the
            // last bytes the helper saw.
            std::optional<QByteArray> seen;
            spinUntil(
                [&] {
                    seen = helper.clipboardData(type);
                    return seen == bytes;
                },
                2s);
            EXPECT_EQ(seen, bytes);
        }
    }

    // Asks the same classifier that `pasteBack` uses, on the window that is active now. No active
    // application counts as no terminal.
    bool isTerminal()
    {
        const auto active = windows->activeApplication();
        return active && AppSettings::isTerminalEmulator(active->identity);
    }
};

TEST_F(DesktopCapture, SelectionCopyWithRealKeysRestoresThePreviousClipboard)
{
    // Both rounds use the same helper program; only its window class differs, and with it the
    // shortcut that must be sent.
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal emulator" : "ordinary application");
        DesktopHelper helper(
            terminal ? QStringList{QStringLiteral("--terminal"), QStringLiteral("--class"), QStringLiteral("Konsole")}
                     : QStringList{});
        helper.ownClipboard(previousClipboard);
        ASSERT_TRUE(clipboardOffers(previousClipboard));
        // "please " is 7 units long, and "copy ", the emoji's two units and the space after it
        // make 5 + 2 + 1 = 8.
        prepare(helper, QStringLiteral("please copy \U0001F600 this"), 7, 8);
        // Checks that the window class given to the helper is really recognised; otherwise the
        // terminal round would run against something treated as an ordinary application.
        ASSERT_EQ(isTerminal(), terminal);

        // No hot key started this copy, so the first argument is empty and only modifiers can
        // count as still held.
        auto keys = std::make_shared<DesktopSelectionKeys>(
            std::nullopt, terminal ? DesktopSelectionKeys::Front::terminal : DesktopSelectionKeys::Front::application,
            *keyboard, *clipboard, pasteBack);
        SelectionCopy copy = test::waitFor(SelectionCopy::copy(keys));
        ASSERT_EQ(copy.outcome(), CopyOutcome::copied);
        EXPECT_EQ(clipboard->text(), QStringLiteral("copy \U0001F600 "));
        // A plain Ctrl+C in a terminal interrupts the running program instead of copying, so the
        // terminal round must have used the shortcut with Shift.
        EXPECT_EQ(helper.count("interrupts"), 0);
        ASSERT_TRUE(copy.restore());

        // Read from the helper's side, because what matters is what another client gets from the
        // clipboard after the restore, in every format.
        expectClipboardSeenBy(helper, previousClipboard);
    }
}

TEST_F(DesktopCapture, ConcealedClipboardIsNeitherSnapshottedNorRestored)
{
    DesktopHelper helper;
    // The hint type beside the text marks the content as a password, which must not be kept even
    // for a short while.
    const Formats concealed{{QStringLiteral("text/plain"), QByteArray("correct horse")},
                            {QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret")}};
    helper.ownClipboard(concealed);
    ASSERT_TRUE(clipboardOffers(concealed));
    prepare(helper, QStringLiteral("visible words"), 0, 7);

    auto keys = std::make_shared<DesktopSelectionKeys>(std::nullopt, DesktopSelectionKeys::Front::application,
                                                       *keyboard, *clipboard, pasteBack);
    SelectionCopy copy = test::waitFor(SelectionCopy::copy(keys));
    ASSERT_EQ(copy.outcome(), CopyOutcome::copied);
    // The copy itself still succeeds. With nothing saved, `restore` reports false and leaves the
    // copied text where it is.
    EXPECT_FALSE(copy.hasSaved());
    EXPECT_FALSE(copy.restore());
    EXPECT_EQ(helper.clipboardData(QStringLiteral("text/plain")), QByteArray("visible"));
    // The copy replaced the clipboard as a whole, so the hint has gone together with the password
    // it belonged to.
    EXPECT_EQ(helper.clipboardData(QStringLiteral("x-kde-passwordManagerHint")), std::nullopt);
}

TEST_F(DesktopCapture, WatcherFiresOnADoubleCtrlCAndNotOnOwnWrites)
{
    DesktopHelper helper;
    prepare(helper, QStringLiteral("copy me twice"), 0, 4);
    CopyGestures gestures(DoubleCopyDetector(30ms, 3000ms), GrammarKeyLoan(3000ms), 500ms);
    int fired = 0;
    // Only the first hook is counted here: it runs once for each recognised double copy.
    PasteboardWatcher watcher(*clipboard, *keyboard, gestures,
                              PasteboardWatcher::Hooks{[&] { ++fired; }, {}, [](bool) { return true; }, {}});
    watcher.setWatching(true);
    // Gives the watcher time to start before the first key, so that the first copy is already seen
    // as a change.
    spinFor(100ms);

    DesktopKeys keys;
    // Ctrl stays down over both taps, as when a user presses C twice without letting go.
    keys.press(DesktopKeys::controlL);
    keys.tap('c');
    spinFor(250ms);
    keys.tap('c');
    spinFor(300ms);
    keys.release(DesktopKeys::controlL);
    ASSERT_TRUE(spinUntil([&] { return fired == 1; }, 1s));
    // The taps were real copies as well: the four selected units reached the clipboard.
    EXPECT_EQ(helper.clipboardData(QStringLiteral("text/plain")), QByteArray("copy"));

    // Two writes of ours with Ctrl held, as a user's double copy would be: never a gesture.
    spinFor(3500ms); // the first copy's window has passed
    keys.press(DesktopKeys::controlL);
    spinFor(100ms);
    for (int i = 0; i < 2; ++i) {
        clipboard->setText(QStringLiteral("ours"));
        // Reported straight after the write, before `spinFor` lets events run, so the watcher
        // already knows whose change it is when it next looks.
        watcher.noteOwnWrite();
        spinFor(250ms);
    }
    keys.release(DesktopKeys::controlL);
    // A gesture that fired late would still be counted in this time; checking at once could pass
    // too early.
    spinFor(500ms);
    EXPECT_EQ(fired, 1);
}

TEST_F(DesktopCapture, PasteBackRestoresOnlyAfterTheSlowTargetReadThePaste)
{
    DesktopHelper helper;
    helper.ownClipboard(previousClipboard);
    ASSERT_TRUE(clipboardOffers(previousClipboard));
    prepare(helper, QString(), 0, 0);
    helper.command("paste-delay 900"); // reads the clipboard long after the keys, like a busy application

    // Must come before `setText`, which replaces the very content that is to be brought back.
    const std::optional<PasteBack::Snapshot> saved = pasteBack.capture();
    ASSERT_TRUE(saved);
    clipboard->setText(QStringLiteral("corrected sentence"));
    // Read after our own write, so it stands for the clipboard that holds the correction.
    // `restoreLater` compares against it and leaves the clipboard alone if someone has copied
    // since.
    const qint64 count = clipboard->changeCount();
    ASSERT_TRUE(test::waitFor(pasteBack.paste(helper.windowId())));
    int noted = 0;
    EXPECT_TRUE(test::waitFor(pasteBack.restoreLater(
        *saved, count, [&] { ++noted; }, helper.windowId())));
    // The callback runs once for the write that puts the old content back, so a watcher could be
    // told that this change is ours too.
    EXPECT_EQ(noted, 1);
    // A restore that came before the delayed read would have made the helper paste the user's old
    // clipboard instead, and the line would show that text.
    EXPECT_TRUE(spinUntil([&] { return helper.text("line") == QStringLiteral("corrected sentence"); }, 2s))
        << helper.text("line").toStdString();
    expectClipboardSeenBy(helper, previousClipboard);
}

// A clipboard manager reads every new clipboard at once; the user's clipboard goes back only after the target itself
// has read the paste, however late after the keys it reads.
TEST_F(DesktopCapture, PasteBackBesideAClipboardManagerWaitsForTheTarget)
{
    // One manager runs through both rounds, while each round gets a fresh target with an empty
    // line.
    DesktopHelper manager;
    manager.command("clipboard-manager");
    manager.show(QPoint(700, 500));
    for (const int delay : {100, 300}) {
        SCOPED_TRACE("the target reads " + std::to_string(delay) + " ms after the keys");
        DesktopHelper target;
        target.ownClipboard(previousClipboard);
        ASSERT_TRUE(clipboardOffers(previousClipboard));
        prepare(target, QString(), 0, 0);
        target.command("paste-delay " + QByteArray::number(delay));

        const std::optional<PasteBack::Snapshot> saved = pasteBack.capture();
        ASSERT_TRUE(saved);
        // Taken just before the write, so a higher count afterwards shows that the manager read
        // this correction and not something earlier. Without that read the test would prove
        // nothing about telling the two readers apart.
        const int managerReads = manager.count("reads");
        clipboard->setText(QStringLiteral("corrected sentence"));
        const qint64 count = clipboard->changeCount();
        ASSERT_TRUE(test::waitFor(pasteBack.paste(target.windowId())));
        // The window id is what lets the wait tell the target's read from the manager's, which
        // comes first.
        EXPECT_TRUE(test::waitFor(pasteBack.restoreLater(*saved, count, {}, target.windowId())));
        EXPECT_GT(manager.count("reads"), managerReads) << "the manager did not read the paste";
        EXPECT_TRUE(spinUntil([&] { return target.text("line") == QStringLiteral("corrected sentence"); }, 2s))
            << target.text("line").toStdString();
        expectClipboardSeenBy(target, previousClipboard);
    }
}

// A real xterm running a shell loop that traps SIGINT and keeps every line it reads.
class XTerm {
public:
    XTerm()
    {
        // Both %1 become the temporary directory. The trap adds a line to `signals` for each
        // SIGINT and the loop goes on. An empty IFS and `-r` keep spaces and backslashes as typed,
        // so `input` holds exactly what the terminal delivered.
        const QString script = QStringLiteral("trap 'echo INT >> %1/signals' INT; printf 'selectme please\\n'; "
                                              "while :; do IFS= read -r line && printf '%s\\n' \"$line\" >> %1/input; "
                                              "done")
                                   .arg(m_dir.path());
        m_process.start(QStringLiteral("xterm"),
                        {QStringLiteral("-name"), QStringLiteral("vantrop-xterm"), QStringLiteral("-fa"),
                         QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("12"),
                         QStringLiteral("-geometry"), QStringLiteral("60x6+200+200"), QStringLiteral("-e"),
                         QStringLiteral("sh"), QStringLiteral("-c"), script});
        QProcess search;
        // With --sync the search itself waits for the window to appear, and the wait below limits
        // that to ten seconds.
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--classname"), QStringLiteral("vantrop-xterm")});
        search.waitForFinished(10000);
        // The first line of the output is the window id. No output, or xdotool missing, gives 0,
        // which the test takes as xterm not having started.
        m_window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).toUInt();
        spinFor(500ms); // the shell has printed its line
    }
    ~XTerm()
    {
        // Ends xterm before the members are destroyed, so the directory is not removed while xterm
        // still runs.
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    quint32 window() const { return m_window; }
    // A missing file reads as empty. `signals` exists only once a SIGINT has arrived, so empty
    // means that none came.
    QByteArray file(const char* name) const
    {
        QFile file(m_dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Double-clicks the first word of the first line, which xterm makes the PRIMARY selection.
    void selectFirstWord() const
    {
        // The pointer goes to (30, 10) inside the window, over the "selectme" that the script
        // prints first. The window is activated beforehand because later keys go to the active
        // one.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window),
                           QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(m_window),
                           QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("click"),
                           QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                           QStringLiteral("80"), QStringLiteral("1")});
    }

private:
    // Declared before the process, so it is destroyed after it.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_window = 0;
};

TEST_F(DesktopCapture, XTermGetsNoCopyKeystrokeAndIsPastedThroughPrimary)
{
    XTerm xterm;
    ASSERT_NE(xterm.window(), 0u) << "xterm did not start";
    xterm.selectFirstWord();
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == xterm.window(); }, 3s));
    // xterm owns the selection and answers requests for it in its own time, so the text is polled
    // for.
    ASSERT_TRUE(spinUntil([&] { return clipboard->selectionText() == QStringLiteral("selectme"); }, 3s))
        << clipboard->selectionText().value_or(QString()).toStdString();
    const auto active = windows->activeApplication();
    ASSERT_TRUE(active);
    // Uses the identity of the real window, so this also covers what xterm reports about itself.
    EXPECT_EQ(DesktopSelectionKeys::frontOf(active->identity), DesktopSelectionKeys::Front::selectionTerminal);

    auto keys = std::make_shared<DesktopSelectionKeys>(std::nullopt, DesktopSelectionKeys::frontOf(active->identity),
                                                       *keyboard, *clipboard, pasteBack);
    SelectionCopy copy = test::waitFor(SelectionCopy::copy(keys));
    ASSERT_EQ(copy.outcome(), CopyOutcome::copied);
    // No copy key was posted: the text on PRIMARY was written to the clipboard, and from there it
    // is handled like any other copy.
    EXPECT_EQ(clipboard->text(), QStringLiteral("selectme"));

    // The clipboard holds "selectme" by now, so that is what both selections must give again at
    // the end.
    const std::optional<PasteBack::Snapshot> previous = pasteBack.capture();
    ASSERT_TRUE(previous);
    clipboard->setText(QStringLiteral("corrected text"));
    const qint64 written = clipboard->changeCount();
    ASSERT_TRUE(test::waitFor(pasteBack.paste(xterm.window())));
    // xterm fetches the pasted text only after it gets the keys; a Return sent too early could end
    // the line before the text is in it.
    spinFor(300ms);
    DesktopKeys().tap(0xff0d); // Return ends the line the shell reads
    // The exact line shows that the text arrived once, with nothing added before or after it.
    EXPECT_TRUE(spinUntil([&] { return xterm.file("input") == "corrected text\n"; }, 3s))
        << xterm.file("input").constData();
    spinFor(200ms);
    EXPECT_EQ(xterm.file("signals"), QByteArray()) << "the program got SIGINT";

    // Afterwards other clients find the terminal's selection on PRIMARY again, as they find the clipboard.
    EXPECT_TRUE(test::waitFor(pasteBack.restoreLater(*previous, written, {}, xterm.window())));
    // This process owns both selections, so xsel gets its answer only while the event loop here
    // runs. A blocking wait for the process would leave xsel waiting for us until the timeout.
    const auto outside = [](const char* selection) {
        QProcess xsel;
        xsel.start(QStringLiteral("xsel"), {QString::fromLatin1(selection), QStringLiteral("-o")});
        return spinUntil([&] { return xsel.state() == QProcess::NotRunning; }, 3s) ? xsel.readAllStandardOutput()
                                                                                   : QByteArray("(xsel hung)");
    };
    EXPECT_EQ(outside("-p"), QByteArray("selectme"));
    EXPECT_EQ(outside("-b"), QByteArray("selectme"));
}

TEST_F(DesktopCapture, PasteBackPostsNothingWhenTheTargetIsNoLongerActive)
{
    DesktopHelper helper;
    prepare(helper, QString(), 0, 0);
    clipboard->setText(QStringLiteral("for another window"));
    // One more than the helper's id is an id other than the active window's, so `paste` must
    // report false.
    EXPECT_FALSE(test::waitFor(pasteBack.paste(helper.windowId() + 1)));
    // A key posted by mistake would need a moment to arrive, so the counts are read only after a
    // pause.
    spinFor(200ms);
    EXPECT_EQ(helper.count("pastes"), 0);
    EXPECT_EQ(helper.text("line"), QString());
}

} // namespace
} // namespace vantrop
