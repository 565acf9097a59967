// From a capture to the bubble on screen, with the real `vantrop` in the desktop session, the API stand-in answering
// at once (demo mode) and the desktop helper application holding the selected text. Per capture:
//   shown     from the captured text in hand to the first frame of the bubble with its translation swapped, as the
//             application logs it ("bubble.drawn shown=…")
//   copy      the simulated copy's share (Ctrl+C to the clipboard changing and settling), from the same log line
//   total     from the hot key's release (XTest, this process) to that log line appearing (read every 1 ms)
// The first capture of each launch is the first bubble after start-up (the view is built then); the others are
// the bubbles that follow. Prints every capture, the medians and the goals (shown: median at most 30 ms, the first
// bubble at most 150 ms). Run it inside scripts/with-desktop.sh:
//
//   scripts/with-desktop.sh build/bench/BubbleBench [--launches N] [--captures N] [PROGRAM]
#include "LaunchBench.h"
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

#include <algorithm>
#include <cstdio>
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
    try {
        vantrop::test::waitFor(api.login(QStringLiteral("bench@example.com"), QStringLiteral("Correct-horse-42")));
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

// One capture of the helper's selection; std::nullopt when no bubble was drawn in time.
std::optional<Capture> capture(DesktopKeys& keys, DesktopHelper& helper, const vantrop::test::AppHome& home, int index)
{
    const QString word = QStringLiteral("word%1").arg(index); // a new text each time: no answer comes from a cache
    helper.setText("line", word + QStringLiteral(" in a sentence"));
    helper.focus("line");
    helper.select("line", 0, int(word.size()));
    vantrop::test::spinFor(150ms);
    const qsizetype before = logLines(home).size();

    keys.press(DesktopKeys::controlL);
    keys.press(DesktopKeys::shiftL);
    keys.press('1');
    keys.release('1');
    keys.release(DesktopKeys::shiftL);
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
            vantrop::test::spinFor(200ms); // the next capture closes this bubble
            return found;
        }
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

void print(const char* name, const Capture& c)
{
    std::printf("  %-8s shown %7.1f ms   copy %7.1f ms   total from the key's release %7.1f ms\n", name, c.shownMs,
                c.copyMs.value_or(0), c.totalMs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the helper is driven with an event loop running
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

        std::vector<Capture> firsts;
        std::vector<Capture> following;
        for (int launch = 0; launch < options->launches; ++launch) {
            auto home = std::make_shared<vantrop::test::AppHome>();
            if (!writeSettings(*home, *owner)) {
                std::fprintf(stderr, "BubbleBench: cannot write the settings\n");
                return 1;
            }
            AppProcess vantrop(options->program, {}, home);
            vantrop.setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
            vantrop.start();
            // The hot keys are registered before the start-up's sync round begins; probing earlier could take the
            // key from under the registration.
            const auto started = [&] {
                for (const QByteArray& line : logLines(*home))
                    if (line.contains(" INFO sync.round start"))
                        return true;
                return false;
            };
            if (!vantrop::test::spinUntil(started, 30s) || !holdsClipboardKey(keys)) {
                std::fprintf(stderr, "BubbleBench: %s took no hot key within 30 s\n%s", qPrintable(options->program),
                             vantrop.standardError().right(2000).constData());
                return 1;
            }
            vantrop::test::spinFor(1s); // the start-up's own requests are done
            std::printf("launch %d\n", launch + 1);
            for (int i = 0; i < options->runs; ++i) {
                const std::optional<Capture> c = capture(keys, helper, *home, launch * options->runs + i);
                if (!c) {
                    std::fprintf(stderr, "BubbleBench: capture %d of launch %d drew no bubble within 10 s\n", i + 1,
                                 launch + 1);
                    return 1;
                }
                print(i == 0 ? "first" : "next", *c);
                (i == 0 ? firsts : following).push_back(*c);
            }
            vantrop.stop();
        }

        auto medianOf = [](const std::vector<Capture>& captures, auto member) {
            std::vector<double> values;
            for (const Capture& c : captures)
                values.push_back(member(c));
            return median(values);
        };
        const double firstShown = medianOf(firsts, [](const Capture& c) { return c.shownMs; });
        const double nextShown = medianOf(following, [](const Capture& c) { return c.shownMs; });
        std::printf("\nmedians over %d launches\n", options->launches);
        std::printf("  first bubble after start-up  shown %7.1f ms (goal at most 150 ms: %s)   copy %7.1f ms   "
                    "total %7.1f ms\n",
                    firstShown, firstShown <= 150 ? "met" : "MISSED",
                    medianOf(firsts, [](const Capture& c) { return c.copyMs.value_or(0); }),
                    medianOf(firsts, [](const Capture& c) { return c.totalMs; }));
        std::printf("  later bubbles                shown %7.1f ms (goal at most 30 ms: %s)   copy %7.1f ms   "
                    "total %7.1f ms\n",
                    nextShown, nextShown <= 30 ? "met" : "MISSED",
                    medianOf(following, [](const Capture& c) { return c.copyMs.value_or(0); }),
                    medianOf(following, [](const Capture& c) { return c.totalMs; }));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "BubbleBench: %s\n", error.what());
        return 1;
    }
}
