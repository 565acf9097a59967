// Start-up and idle cost of a tray application against the bare tray application (bench/BareTray), both started the
// same way (AppProcess: fresh temporary folders, the session's display and bus) in alternating runs. Per run:
//   start-up   exec to the icon's window docked in the XEmbed tray and mapped
//   RSS        VmRSS after 5 s idle from then, split into file-backed pages and anonymous ones (heap, stacks, the
//              pages of mapped files that were written to: relocations, data)
//   idle CPU   utime+stime over the next 30 s (and the threads' run time from schedstat, finer than clock ticks)
// Prints each run, the medians and the ratios against the goals (idle CPU below 1 ms per 30 s on both sides is noise
// and counts as met). Run it inside scripts/with-desktop.sh:
//
//   scripts/with-desktop.sh build/bench/StartupBench [--runs N] [--settle S] [--idle S] [--signed-in]
//   [--smaps DIR] [PROGRAM [ARGS...]]
// --signed-in signs in at the API stand-in first and starts PROGRAM with --login-item: the state after a login.
// --smaps keeps each process's /proc/PID/smaps at the moment of the RSS reading in DIR (measured-N.smaps,
// bare-N.smaps), and the last run's mappings that differ most are printed.
//
// PROGRAM defaults to build/app/vantrop. Variables such as VANTROP_API_URL pass through to both programs.
#include "core/account/AccountRequests.h"
#include "core/api/ApiClient.h"
#include "core/api/KeychainSessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/ClientInfo.h"
#include "support/AsyncTestHelpers.h"
#include "support/Spin.h"
#include "support/e2e/AppProcess.h"
#include "support/e2e/X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

#ifndef VANTROP_DEFAULT_APP
#error "VANTROP_DEFAULT_APP must name the default program under test"
#endif

namespace {

using namespace std::chrono_literals;
using vantrop::test::AppProcess;
using vantrop::test::X11Desktop;

struct Figures {
    double startMs = 0;
    double rssMiB = 0;
    double rssFileMiB = 0;  // RssFile + RssShmem
    double rssAnonMiB = 0;  // RssAnon
    double cpuMs = 0;       // utime + stime
    double threadCpuMs = 0; // schedstat of the live threads
};

struct Options {
    int runs = 3;
    int settleSeconds = 5;
    int idleSeconds = 30;
    QString program = QStringLiteral(VANTROP_DEFAULT_APP);
    QStringList arguments;
    bool signedIn = false; // the state at a login: a stored session, started as the login item
    QString smapsDir;
};

struct Resident {
    double total = 0;
    double file = 0;
    double anon = 0;
};

// VmRSS and its parts from /proc/PID/status, in MiB.
std::optional<Resident> resident(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    Resident r;
    bool found = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const double mib = line.mid(colon + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (key == "VmRSS") {
            r.total = mib;
            found = true;
        } else if (key == "RssAnon")
            r.anon = mib;
        else if (key == "RssFile" || key == "RssShmem")
            r.file += mib;
    }
    return found ? std::optional<Resident>(r) : std::nullopt;
}

// Resident kB per mapped file (or [heap], [stack], anonymous), from a copy of /proc/PID/smaps.
QHash<QString, qint64> residentByMapping(const QString& smapsFile)
{
    QHash<QString, qint64> kB;
    QFile file(smapsFile);
    if (!file.open(QIODevice::ReadOnly))
        return kB;
    QString mapping;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.contains(':') || (line.indexOf(' ') < line.indexOf(':'))) {
            // "start-end perms offset dev inode [path]"
            const QList<QByteArray> fields = line.simplified().split(' ');
            mapping = fields.size() > 5 ? QString::fromUtf8(fields.mid(5).join(' ')) : QStringLiteral("[anonymous]");
            continue;
        }
        if (line.startsWith("Rss:"))
            kB[mapping] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return kB;
}

// The mappings whose resident size differs most between the two processes.
void printMappingDifferences(const QString& measuredSmaps, const QString& bareSmaps)
{
    const QHash<QString, qint64> measured = residentByMapping(measuredSmaps);
    const QHash<QString, qint64> bare = residentByMapping(bareSmaps);
    std::vector<std::pair<qint64, QString>> rows;
    for (auto it = measured.cbegin(); it != measured.cend(); ++it)
        rows.emplace_back(it.value() - bare.value(it.key(), 0), it.key());
    for (auto it = bare.cbegin(); it != bare.cend(); ++it) {
        if (!measured.contains(it.key()))
            rows.emplace_back(-it.value(), it.key());
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return std::abs(a.first) > std::abs(b.first); });
    std::printf("resident kB per mapping, measured against bare (last run, largest differences)\n");
    for (size_t i = 0; i < rows.size() && i < 25; ++i)
        std::printf("  %+8lld  %7lld %7lld  %s\n", static_cast<long long>(rows[i].first),
                    static_cast<long long>(measured.value(rows[i].second)),
                    static_cast<long long>(bare.value(rows[i].second)), qPrintable(rows[i].second));
}

// utime + stime of the process in milliseconds, dead threads included.
std::optional<double> cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold spaces: the fields start after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = fields[11].toDouble() + fields[12].toDouble(); // fields 14 and 15 of proc(5)
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Run time of each live thread in milliseconds, from schedstat's nanoseconds.
QHash<QString, double> threadCpuMs(qint64 pid)
{
    QHash<QString, double> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            threads.insert(task, schedstat.readAll().split(' ').value(0).toDouble() / 1e6);
    }
    return threads;
}

// What the threads ran between two readings: a thread that ended meanwhile (a pool thread expiring) takes its run
// time with it, so threads are compared one by one, and one started meanwhile counts whole.
double threadCpuDelta(const QHash<QString, double>& before, const QHash<QString, double>& after)
{
    double total = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        total += it.value() - before.value(it.key(), 0);
    return total;
}

std::optional<Figures> measure(X11Desktop& desktop, const QString& program, const QStringList& arguments,
                               const Options& options, const std::shared_ptr<vantrop::test::AppHome>& home,
                               const QString& smapsCopy)
{
    AppProcess app(program, arguments, home);
    QElapsedTimer clock;
    clock.start();
    app.start();
    bool docked = false;
    while (!docked && clock.elapsed() < 30000 && app.running()) {
        const auto icon = desktop.trayIcon(app.pid());
        docked = icon && icon->viewable && icon->geometry.width() > 0;
        if (!docked)
            QCoreApplication::processEvents();
    }
    Figures figures;
    figures.startMs = double(clock.nsecsElapsed()) / 1e6;
    if (!docked) {
        std::fprintf(stderr, "StartupBench: %s put no icon in the tray within 30 s%s\n", qPrintable(program),
                     app.running() ? "" : " (it ended)");
        std::fprintf(stderr, "%s", app.standardError().right(2000).constData());
        return std::nullopt;
    }
    vantrop::test::spinFor(std::chrono::seconds(options.settleSeconds));
    const std::optional<Resident> rss = resident(app.pid());
    if (!smapsCopy.isEmpty()) {
        QFile::remove(smapsCopy);
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(app.pid()));
        QFile copy(smapsCopy);
        if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(smaps.readAll());
    }
    const std::optional<double> cpuBefore = cpuMs(app.pid());
    const QHash<QString, double> threadsBefore = threadCpuMs(app.pid());
    vantrop::test::spinFor(std::chrono::seconds(options.idleSeconds));
    const std::optional<double> cpuAfter = cpuMs(app.pid());
    const QHash<QString, double> threadsAfter = threadCpuMs(app.pid());
    if (!rss || !cpuBefore || !cpuAfter || !app.running()) {
        std::fprintf(stderr, "StartupBench: %s ended while idle\n", qPrintable(program));
        return std::nullopt;
    }
    figures.rssMiB = rss->total;
    figures.rssFileMiB = rss->file;
    figures.rssAnonMiB = rss->anon;
    figures.cpuMs = *cpuAfter - *cpuBefore;
    figures.threadCpuMs = threadCpuDelta(threadsBefore, threadsAfter);
    app.stop();
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printFigures(const char* name, const Figures& f)
{
    std::printf("  %-10s start-up %8.1f ms   RSS %7.1f MiB (file %5.1f, anon %5.1f)   idle CPU %6.0f ms (threads "
                "%7.2f ms)\n",
                name, f.startMs, f.rssMiB, f.rssFileMiB, f.rssAnonMiB, f.cpuMs, f.threadCpuMs);
}

// Prints the ratio of the medians against its goal; answers whether the goal is met. Figures that are both at most
// the noise floor are too small to compare (a ratio of noise) and count as met.
bool printRatio(const char* figure, double candidate, double anchor, double goal, const char* unit,
                double noiseFloor = 0)
{
    const bool noise = candidate <= noiseFloor && anchor <= noiseFloor;
    if (anchor <= 0) {
        std::printf("  %-9s no ratio: %.2f against %.2f %s  %s\n", figure, candidate, anchor, unit,
                    noise ? "met (both at most the noise floor)" : "MISSED");
        return noise;
    }
    const double ratio = candidate / anchor;
    const bool met = ratio <= goal || noise;
    std::printf("  %-9s %6.2fx  (%.2f against %.2f %s; goal at most %.1fx)  %s\n", figure, ratio, candidate, anchor,
                unit, goal,
                ratio <= goal ? "met"
                : noise       ? "met (both at most the noise floor)"
                              : "MISSED");
    return met;
}

std::optional<Options> parse(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        bool ok = true;
        if (a == QLatin1String("--runs") && i + 1 < arguments.size())
            options.runs = arguments[++i].toInt(&ok);
        else if (a == QLatin1String("--settle") && i + 1 < arguments.size())
            options.settleSeconds = arguments[++i].toInt(&ok);
        else if (a == QLatin1String("--idle") && i + 1 < arguments.size())
            options.idleSeconds = arguments[++i].toInt(&ok);
        else if (a == QLatin1String("--signed-in"))
            options.signedIn = true;
        else if (a == QLatin1String("--smaps") && i + 1 < arguments.size())
            options.smapsDir = arguments[++i];
        else if (a.startsWith(QLatin1String("--")))
            ok = false;
        else {
            options.program = a;
            options.arguments = arguments.mid(i + 1);
            break;
        }
        if (!ok || options.runs < 1 || options.settleSeconds < 0 || options.idleSeconds < 1)
            return std::nullopt;
    }
    return options;
}

// Starts the API stand-in in demo mode and signs in through it, so that the session sits in the session's keyring
// under the account of a development server; every measured launch then starts signed in.
std::unique_ptr<QProcess> signIn()
{
    auto standIn = std::make_unique<QProcess>();
    standIn->start(QStringLiteral(VANTROP_STAND_IN), {QStringLiteral("--demo")});
    if (!standIn->waitForStarted(5000) || !standIn->waitForReadyRead(5000))
        return nullptr;
    const QByteArray first = standIn->readLine().trimmed();
    if (!first.startsWith("port "))
        return nullptr;
    const QUrl base(QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(first.mid(5)));
    qputenv("VANTROP_API_URL", base.toString().toUtf8());
    vantrop::ApiClient api(
        std::make_shared<vantrop::QtHttpTransport>(std::chrono::seconds(10), vantrop::QtHttpTransport::Proxy::none),
        std::make_shared<vantrop::KeychainSessionStore>(vantrop::KeychainSessionStore::defaultService,
                                                        QStringLiteral("local")),
        [base] { return base; }, vantrop::ClientInfo::current(), [] { return QStringLiteral("en"); });
    vantrop::AccountRequests account(api);
    try {
        vantrop::test::waitFor(account.login(QStringLiteral("bench@example.com"), QStringLiteral("Correct-horse-42")));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "StartupBench: the sign-in at the stand-in failed: %s\n", error.what());
        return nullptr;
    }
    return standIn;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr,
                     "usage: StartupBench [--runs N] [--settle S] [--idle S] [--signed-in] [--smaps DIR] [PROGRAM "
                     "[ARGUMENTS...]]\n");
        return 2;
    }
    if (!QFileInfo(options->program).isExecutable()) {
        std::fprintf(stderr, "StartupBench: %s is not built; name the program to measure\n",
                     qPrintable(options->program));
        return 2;
    }
    std::optional<X11Desktop> desktop;
    try {
        desktop.emplace();
    } catch (const std::exception&) {
    }
    if (!desktop || vantrop::test::sessionTray() != vantrop::test::TrayKind::xembed || !desktop->trayManager()) {
        std::fprintf(stderr, "StartupBench: no XEmbed tray; run it inside scripts/with-desktop.sh\n");
        return 2;
    }

    std::unique_ptr<QProcess> standIn;
    Options launched = *options;
    if (options->signedIn) {
        standIn = signIn();
        if (!standIn)
            return 1;
        launched.arguments.append(QStringLiteral("--login-item"));
    }
    const QString anchor = AppProcess::bareTray();
    std::printf("StartupBench: %s%s against %s, %d runs, RSS after %d s, CPU over %d s\n", qPrintable(options->program),
                options->signedIn ? " (signed in, as the login item)" : "", qPrintable(anchor), options->runs,
                options->settleSeconds, options->idleSeconds);
    // Each program keeps its folders from run to run, as on a user's machine: only its first run is a first start.
    const auto measuredHome = std::make_shared<vantrop::test::AppHome>();
    const auto bareHome = std::make_shared<vantrop::test::AppHome>();
    std::vector<Figures> measured, bare;
    if (!options->smapsDir.isEmpty() && !QDir().mkpath(options->smapsDir)) {
        std::fprintf(stderr, "StartupBench: cannot make %s\n", qPrintable(options->smapsDir));
        return 2;
    }
    const auto smapsFile = [&](const char* name, int run) {
        return options->smapsDir.isEmpty()
                   ? QString()
                   : QDir(options->smapsDir).filePath(QStringLiteral("%1-%2.smaps").arg(QLatin1String(name)).arg(run));
    };
    for (int run = 0; run < options->runs; ++run) {
        std::printf("run %d\n", run + 1);
        std::fflush(stdout);
        // Alternate which goes first, so neither always finds the caches warm.
        for (int k = 0; k < 2; ++k) {
            const bool candidateTurn = (run + k) % 2 == 0;
            const QString smapsCopy = smapsFile(candidateTurn ? "measured" : "bare", run + 1);
            const std::optional<Figures> f =
                candidateTurn
                    ? measure(*desktop, launched.program, launched.arguments, *options, measuredHome, smapsCopy)
                    : measure(*desktop, anchor, {}, *options, bareHome, smapsCopy);
            if (!f)
                return 1;
            (candidateTurn ? measured : bare).push_back(*f);
            printFigures(candidateTurn ? "measured" : "bare", *f);
            std::fflush(stdout);
        }
    }

    const auto medianOf = [](const std::vector<Figures>& list, double Figures::*field) {
        std::vector<double> values;
        for (const Figures& f : list)
            values.push_back(f.*field);
        return median(values);
    };
    std::printf("medians\n");
    const auto mediansOf = [&](const std::vector<Figures>& list) {
        return Figures{medianOf(list, &Figures::startMs),    medianOf(list, &Figures::rssMiB),
                       medianOf(list, &Figures::rssFileMiB), medianOf(list, &Figures::rssAnonMiB),
                       medianOf(list, &Figures::cpuMs),      medianOf(list, &Figures::threadCpuMs)};
    };
    const Figures m = mediansOf(measured);
    const Figures b = mediansOf(bare);
    printFigures("measured", m);
    printFigures("bare", b);
    std::printf("ratios (measured / bare)\n");
    bool met = printRatio("start-up", m.startMs, b.startMs, 1.5, "ms");
    met = printRatio("RSS", m.rssMiB, b.rssMiB, 1.6, "MiB") && met;
    // Clock ticks are 10 ms: an idle process often shows none, so the ratio falls back to the threads' run time.
    // Below 1 ms of CPU per 30 s idle (0.003 % of a core) the figures are wake-up noise.
    const double noiseFloor = options->idleSeconds / 30.0;
    if (b.cpuMs >= 100)
        met = printRatio("idle CPU", m.cpuMs, b.cpuMs, 1.5, "ms", noiseFloor) && met;
    else
        met = printRatio("idle CPU", m.threadCpuMs, b.threadCpuMs, 1.5, "ms (threads' run time)", noiseFloor) && met;
    if (!options->smapsDir.isEmpty())
        printMappingDifferences(smapsFile("measured", options->runs), smapsFile("bare", options->runs));
    std::printf("%s\n", met ? "all goals met" : "a goal was missed");
    return 0;
}
