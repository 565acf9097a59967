// What the benchmarks that launch the real `vantrop` share: their options (launches, runs per launch, the program),
// the median of their figures, the machine's load and the application's log so far.
#pragma once

#include "support/e2e/AppProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#ifndef VANTROP_DEFAULT_APP
#error "VANTROP_DEFAULT_APP must name the program under test"
#endif

namespace vantrop::bench {

struct LaunchOptions {
    int launches = 1;
    int runs = 2; // per launch
    QString program = QStringLiteral(VANTROP_DEFAULT_APP);
};

// "--launches N", `runsFlag` N and the program from the command line over `defaults`; std::nullopt on anything
// else, fewer than one launch or fewer than two runs.
inline std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, QLatin1String runsFlag,
                                                       LaunchOptions defaults)
{
    LaunchOptions options = std::move(defaults);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        bool ok = true;
        if (a == QLatin1String("--launches") && i + 1 < arguments.size())
            options.launches = arguments[++i].toInt(&ok);
        else if (a == runsFlag && i + 1 < arguments.size())
            options.runs = arguments[++i].toInt(&ok);
        else if (a.startsWith(QLatin1String("--")))
            ok = false;
        else
            options.program = a;
        if (!ok || options.launches < 1 || options.runs < 2)
            return std::nullopt;
    }
    return options;
}

// The options of the benchmark `bench` from its command line; std::nullopt, with the usage or the missing program said
// on stderr, when it cannot run.
inline std::optional<LaunchOptions> launchOptions(const char* bench, const char* runsFlag, LaunchOptions defaults)
{
    const std::optional<LaunchOptions> options =
        parseLaunchOptions(QCoreApplication::arguments(), QLatin1String(runsFlag), std::move(defaults));
    if (!options) {
        std::fprintf(stderr, "usage: %s [--launches N] [%s N] [PROGRAM]\n", bench, runsFlag);
        return std::nullopt;
    }
    if (!QFileInfo(options->program).isExecutable()) {
        std::fprintf(stderr, "%s: %s is not built; name the program to measure\n", bench, qPrintable(options->program));
        return std::nullopt;
    }
    return options;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The machine's load averages (1, 5 and 15 minutes) as /proc/loadavg has them.
inline QByteArray loadAverages()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 3 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : QByteArray("unknown");
}

// The application's log so far: its *.log files below its state folder, one after the other.
inline QByteArray appLog(const test::AppHome& home)
{
    QByteArray text;
    QDirIterator it(home.stateHome(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

} // namespace vantrop::bench
