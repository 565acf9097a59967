// From a capture to the bubble on screen, with the real `vantrop` in the desktop session, the API stand-in answering
// at once (demo mode) and the desktop helper application holding the selected text. Per capture:
//   shown     from the captured text in hand to the first frame of the bubble with its translation swapped, as the
//             application logs it ("bubble.drawn shown=…")
//   copy      the simulated copy's share (Ctrl+C to the clipboard changing and settling), from the same log line
//   total     from the hot key's release (XTest, this process) to that log line appearing (read every 1 ms)
// The first capture of each launch is the first bubble after start-up (the view is built then); the others are
// the bubbles that follow. Each launch count runs three times: started as the autostart entry starts it
// (`--login-item`, no window open before the first capture), started by hand (the sidebar opens first), and started
// by hand for grammar checks (the text copied, then the grammar key the copy lends; the bubble counts as drawn with
// the check's outcome, the copy's share is then none). The anchor, in the same
// run, is this program started again as a bare QML application that shows the same text in a plain window, timed
// the same way (from the text in hand to the first frame swapped; its first window builds its engine). Prints the
// machine's load, every capture, the medians, their ratios to the anchor's and the goals (shown: median at most
// 30 ms, the first bubble at most 150 ms). Run it inside scripts/with-desktop.sh:
//
//   scripts/with-desktop.sh build/bench/BubbleBench [--launches N] [--captures N] [PROGRAM]
#include "LaunchBench.h"
#include "core/account/AccountRequests.h"
#include "core/api/ApiClient.h"
#include "core/api/KeychainSessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/JSONValue.h"
#include "core/foundation/JSONWriter.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"
#include "support/Spin.h"
#include "support/StandIn.h"
#include "support/e2e/AppProcess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace vantrop::bench;
using vantrop::test::AppProcess;
using vantrop::test::DesktopHelper;
using vantrop::test::DesktopKeys;

struct Capture {
    double shownMs = 0;
    std::optional<double> copyMs;
    double totalMs = 0;
    QByteArray steps; // the log line's shares of `shown`, as it has them
};

// The application's log lines so far.
QList<QByteArray> logLines(const vantrop::test::AppHome& home)
{
    return vantrop::bench::appLog(home).split('\n');
}

// The value after "name=" up to "ms" in a log line.
std::optional<double> figure(const QByteArray& line, const QByteArray& name)
{
    const qsizetype at = line.indexOf(' ' + name + '=');
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + name.size() + 2;
    const qsizetype end = line.indexOf("ms", start);
    bool ok = false;
    const double value = line.mid(start, end - start).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Signs in at the stand-in: the session goes to the session's keyring, where every launch finds it. The user's id,
// for the settings that skip the first-run windows.
std::optional<QString> signIn(const vantrop::test::StandIn& standIn)
{
    const QUrl base = standIn.baseURL();
    vantrop::ApiClient api(
        std::make_shared<vantrop::QtHttpTransport>(std::chrono::seconds(10), vantrop::QtHttpTransport::Proxy::none),
        std::make_shared<vantrop::KeychainSessionStore>(vantrop::KeychainSessionStore::defaultService,
                                                        QStringLiteral("local")),
        [base] { return base; }, vantrop::ClientInfo::current(), [] { return QStringLiteral("en"); });
    vantrop::AccountRequests account(api);
    try {
        vantrop::test::waitFor(account.login(QStringLiteral("bench@example.com"), QStringLiteral("Correct-horse-42")));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "BubbleBench: the sign-in at the stand-in failed: %s\n", error.what());
        return std::nullopt;
    }
    return api.currentSession()->user.id.toString(QUuid::WithoutBraces).toLower();
}

bool writeSettings(const vantrop::test::AppHome& home, const QString& owner)
{
    vantrop::JSONObject settings;
    settings.setValue(vantrop::JSONValue(true), QStringLiteral("firstRunDone"));
    settings.setValue(vantrop::JSONValue(true), QStringLiteral("languageChosen"));
    settings.setValue(vantrop::JSONValue(QStringLiteral("zh")), QStringLiteral("nativeLanguage"));
    settings.setValue(vantrop::JSONValue(QStringLiteral("local")), QStringLiteral("server"));
    settings.setValue(vantrop::JSONValue(owner), QStringLiteral("dataOwner"));
    QDir().mkpath(home.dataHome() + QStringLiteral("/Vantrop"));
    QFile file(home.dataHome() + QStringLiteral("/Vantrop/settings.json"));
    QByteArray bytes;
    vantrop::JSONWriter::write(vantrop::JSONValue(settings), bytes);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether another client holds Ctrl+Shift+1 (the server refuses it to us).
bool holdsClipboardKey(DesktopKeys& keys)
{
    const quint16 mask = DesktopKeys::controlMask | DesktopKeys::shiftMask;
    if (!keys.grab('1', mask))
        return true;
    keys.ungrab('1', mask);
    return false;
}

// One capture of the helper's selection, translated (Ctrl+Shift+1) or checked (copied with Ctrl+C, then the grammar
// key the copy lends, Ctrl+G); std::nullopt when no bubble was drawn in time.
std::optional<Capture> capture(DesktopKeys& keys, DesktopHelper& helper, const vantrop::test::AppHome& home, int index,
                               bool grammar)
{
    const QString word = QStringLiteral("word%1").arg(index); // a new text each time: no answer comes from a cache
    helper.setText("line", word + QStringLiteral(" in a sentence"));
    helper.focus("line");
    helper.select("line", 0, int(word.size()));
    vantrop::test::spinFor(150ms);
    const qsizetype before = logLines(home).size();

    keys.press(DesktopKeys::controlL);
    if (grammar) {
        keys.tap('c');
        // The key is lent once the copy's write was seen and C let go.
        if (!vantrop::test::spinUntil(
                [&] { return helper.clipboardData(QStringLiteral("text/plain")) == word.toUtf8(); }, 3s)) {
            keys.release(DesktopKeys::controlL);
            return std::nullopt;
        }
        vantrop::test::spinFor(300ms);
        keys.tap('g');
    } else {
        keys.press(DesktopKeys::shiftL);
        keys.press('1');
        keys.release('1');
        keys.release(DesktopKeys::shiftL);
    }
    keys.release(DesktopKeys::controlL);
    QElapsedTimer sinceRelease;
    sinceRelease.start();

    while (sinceRelease.elapsed() < 10000) {
        QCoreApplication::processEvents();
        const QList<QByteArray> lines = logLines(home);
        for (qsizetype i = std::max<qsizetype>(before - 1, 0); i < lines.size(); ++i) {
            if (!lines[i].contains(" bubble.drawn "))
                continue;
            Capture found;
            found.totalMs = double(sinceRelease.nsecsElapsed()) / 1e6;
            found.shownMs = figure(lines[i], "shown").value_or(0);
            found.copyMs = figure(lines[i], "copy");
            if (const qsizetype at = lines[i].indexOf(" close="); at >= 0)
                found.steps = lines[i].mid(at + 1).trimmed();
            vantrop::test::spinFor(200ms); // the next capture closes this bubble
            return found;
        }
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

// The anchor, run in a process of its own: a bare QML window showing `runs` texts one after the other like the
// captures, each timed from the text in hand to its first frame swapped; the first builds the engine. Prints one
// figure (ms) a line.
int runAnchor(int runs)
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); // as the application draws
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlComponent> component;
    for (int i = 0; i < runs; ++i) {
        vantrop::test::spinFor(i == 0 ? 1000ms : 350ms); // as the captures are spaced
        QElapsedTimer since;
        since.start();
        if (!engine) {
            engine = std::make_unique<QQmlEngine>();
            component = std::make_unique<QQmlComponent>(engine.get());
            component->setData("import QtQuick\n"
                               "Window { flags: Qt.Tool | Qt.FramelessWindowHint; width: 320; height: 90\n"
                               "  property alias text: label.text\n"
                               "  Rectangle { anchors.fill: parent; radius: 12; color: \"#fafafa\"\n"
                               "    Text { id: label; anchors.fill: parent; anchors.margins: 14;\n"
                               "           wrapMode: Text.Wrap; font.pixelSize: 15 } } }\n",
                               QUrl(QStringLiteral("anchor.qml")));
        }
        const QString word = QStringLiteral("word%1").arg(i);
        std::unique_ptr<QObject> object(component->createWithInitialProperties(
            {{QStringLiteral("text"), word + QStringLiteral(" in a sentence")}}));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        if (!window) {
            std::fprintf(stderr, "BubbleBench: the anchor's window was not built\n");
            return 1;
        }
        std::atomic<qint64> drawnNs{0};
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                qint64 none = 0;
                drawnNs.compare_exchange_strong(none, since.nsecsElapsed());
            },
            Qt::DirectConnection);
        window->setPosition(300, 200);
        window->show();
        if (!vantrop::test::spinUntil([&] { return drawnNs.load() != 0; }, 10s)) {
            std::fprintf(stderr, "BubbleBench: the anchor's window drew no frame within 10 s\n");
            return 1;
        }
        std::printf("%.3f\n", double(drawnNs.load()) / 1e6);
        std::fflush(stdout);
        vantrop::test::spinFor(200ms);
    }
    return 0;
}

// The anchor's figures for one start: the first window, then the others.
std::optional<std::vector<double>> anchorRun(int runs)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--anchor"), QString::number(runs)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return std::nullopt;
    }
    std::vector<double> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            figures.push_back(line.toDouble());
    if (int(figures.size()) != runs)
        return std::nullopt;
    return figures;
}

void print(const char* name, const Capture& c)
{
    std::printf("  %-8s shown %7.1f ms   copy %7.1f ms   total from the key's release %7.1f ms\n", name, c.shownMs,
                c.copyMs.value_or(0), c.totalMs);
    if (!c.steps.isEmpty())
        std::printf("           of shown: %s\n", c.steps.constData());
}

struct Figures {
    std::vector<Capture> firsts;
    std::vector<Capture> following;
};

double medianOf(const std::vector<Capture>& captures, double (*member)(const Capture&))
{
    std::vector<double> values;
    for (const Capture& c : captures)
        values.push_back(member(c));
    return median(values);
}

double shownOf(const Capture& c)
{
    return c.shownMs;
}
double copyOf(const Capture& c)
{
    return c.copyMs.value_or(0);
}
double totalOf(const Capture& c)
{
    return c.totalMs;
}

void printMedians(const char* start, const Figures& figures, double anchorFirst, double anchorNext)
{
    const double firstShown = medianOf(figures.firsts, shownOf);
    const double nextShown = medianOf(figures.following, shownOf);
    std::printf("  %s\n", start);
    std::printf("    first bubble after start-up  shown %7.1f ms (goal at most 150 ms: %s; %.2fx the anchor's first "
                "window)   copy %7.1f ms   total %7.1f ms\n",
                firstShown, firstShown <= 150 ? "met" : "MISSED", firstShown / anchorFirst,
                medianOf(figures.firsts, copyOf), medianOf(figures.firsts, totalOf));
    std::printf("    later bubbles                shown %7.1f ms (goal at most 30 ms: %s; %.2fx the anchor's later "
                "windows)   copy %7.1f ms   total %7.1f ms\n",
                nextShown, nextShown <= 30 ? "met" : "MISSED", nextShown / anchorNext,
                medianOf(figures.following, copyOf), medianOf(figures.following, totalOf));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the helper is driven with an event loop running
    if (argc == 3 && QByteArray(argv[1]) == "--anchor")
        return runAnchor(std::max(2, QByteArray(argv[2]).toInt()));
    const std::optional<LaunchOptions> options = launchOptions("BubbleBench", "--captures", {5, 15});
    if (!options)
        return 2;
    try {
        vantrop::test::StandIn standIn(vantrop::test::StandIn::Mode::demo);
        const std::optional<QString> owner = signIn(standIn);
        if (!owner)
            return 1;
        DesktopKeys keys;
        DesktopHelper helper;
        helper.show(QPoint(300, 400));
        std::printf("load before: %s\n", loadAverages().constData());

        struct Start {
            const char* name;
            QStringList arguments;
            bool grammar; // each capture checked on the grammar tab instead of translated
            Figures figures;
        };
        std::vector<Start> starts{
            {"started as the login item (--login-item)", {QStringLiteral("--login-item")}, false, {}},
            {"started by hand (the sidebar opens first)", {}, false, {}},
            {"grammar checks, started by hand (Ctrl+C, then Ctrl+G)", {}, true, {}}};
        std::vector<double> anchorFirsts;
        std::vector<double> anchorFollowing;
        int index = 0;
        for (int launch = 0; launch < options->launches; ++launch) {
            for (Start& start : starts) {
                auto home = std::make_shared<vantrop::test::AppHome>();
                if (!writeSettings(*home, *owner)) {
                    std::fprintf(stderr, "BubbleBench: cannot write the settings\n");
                    return 1;
                }
                AppProcess vantrop(options->program, start.arguments, home);
                vantrop.setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
                vantrop.start();
                // The hot keys are registered before the start-up's sync round begins; probing earlier could take
                // the key from under the registration.
                const auto started = [&] {
                    for (const QByteArray& line : logLines(*home))
                        if (line.contains(" INFO sync.round start"))
                            return true;
                    return false;
                };
                if (!vantrop::test::spinUntil(started, 30s) || !holdsClipboardKey(keys)) {
                    std::fprintf(stderr, "BubbleBench: %s took no hot key within 30 s\n%s",
                                 qPrintable(options->program), vantrop.standardError().right(2000).constData());
                    return 1;
                }
                vantrop::test::spinFor(1s); // the start-up's own requests are done
                std::printf("launch %d, %s\n", launch + 1, start.name);
                for (int i = 0; i < options->runs; ++i) {
                    const std::optional<Capture> c = capture(keys, helper, *home, index++, start.grammar);
                    if (!c) {
                        std::fprintf(stderr, "BubbleBench: capture %d of launch %d drew no bubble within 10 s\n", i + 1,
                                     launch + 1);
                        return 1;
                    }
                    print(i == 0 ? "first" : "next", *c);
                    (i == 0 ? start.figures.firsts : start.figures.following).push_back(*c);
                }
                vantrop.stop();
            }
            const std::optional<std::vector<double>> anchor = anchorRun(options->runs);
            if (!anchor) {
                std::fprintf(stderr, "BubbleBench: the anchor did not run\n");
                return 1;
            }
            std::printf("launch %d, the anchor (a bare QML window with the same text)\n  first %7.1f ms   next",
                        launch + 1, anchor->front());
            anchorFirsts.push_back(anchor->front());
            for (size_t i = 1; i < anchor->size(); ++i) {
                std::printf(" %.1f", (*anchor)[i]);
                anchorFollowing.push_back((*anchor)[i]);
            }
            std::printf(" ms\n");
        }

        const double anchorFirst = median(anchorFirsts);
        const double anchorNext = median(anchorFollowing);
        std::printf("\nmedians over %d launches of each start; load after: %s\n", options->launches,
                    loadAverages().constData());
        std::printf("  the anchor: first window %7.1f ms, later windows %7.1f ms\n", anchorFirst, anchorNext);
        for (const Start& start : starts)
            printMedians(start.name, start.figures, anchorFirst, anchorNext);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "BubbleBench: %s\n", error.what());
        return 1;
    }
}
