/*
 * Finds the display name and version of a running application from the .desktop files, and asks
 * dpkg about its executable when they give no version. AppIdentities keeps one entry per process
 * id with the windows seen for it, and prune() drops an entry once none of them is alive. A
 * version may be looked up on a pool thread; the answer comes back through a watcher and is stored
 * only if the entry still carries the serial it started with. The free identify() prunes and then
 * asks one shared instance.
 */
#include "app/desktop/AppIdentity.h"

#include "core/foundation/L.h"
#include "core/language/AutoPopNative.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrop {

namespace {

// Applies to each wait in run(), which waits a second time after a kill, so one hanging program
// can hold its caller for about 4 seconds.
constexpr int processTimeoutMs = 2000;

// The user's folder comes first because findDesktopFile() takes the folders in this order.
// Relative paths are ignored: "/a::b:/c" in XDG_DATA_DIRS adds /a and /c only.
QStringList defaultDataDirs()
{
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << home;
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : system.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    return dirs;
}

// The keys of the [Desktop Entry] group (desktop files are not INI files QSettings could read: lists, escapes).
QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(64 * 1024)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as the desktop actions, have Name keys of their own; the flag
            // keeps those out of the result.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first of two equal keys wins.
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The file's own name without ".desktop", and its last dot-separated part (reverse-DNS names).
bool fileNameMatches(const QString& fileName, const QString& wmClass)
{
    // Expects a name that ends in ".desktop", which the caller's file filter ensures.
    // "org.example.Editor.desktop" gives the base "org.example.Editor" and matches "editor" by its
    // last part.
    const QString base = fileName.chopped(int(sizeof(".desktop") - 1));
    if (base.compare(wmClass, Qt::CaseInsensitive) == 0)
        return true;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && base.mid(dot + 1).compare(wmClass, Qt::CaseInsensitive) == 0;
}

// Goes from the exact language to the plain name: "pt-BR" tries Name[pt_BR], then Name[pt], then
// Name. The result is empty when none of them has a value.
QString localizedName(const QMap<QString, QString>& keys)
{
    const QString language = L::language();
    for (const QString& tag : {language, language.section(QLatin1Char('-'), 0, 0)}) {
        QString posix = tag;
        posix.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString value = keys.value(QStringLiteral("Name[%1]").arg(posix));
        if (!tag.isEmpty() && !value.isEmpty())
            return value;
    }
    return keys.value(QStringLiteral("Name"));
}

struct DesktopMatch {
    QString name;
    std::optional<QString> version;
};

// A StartupWMClass match ends the search at once. A match by file name is only remembered, the
// first one found, so a StartupWMClass match in a later folder still beats it. Without a
// StartupWMClass match every folder is read to its end.
std::optional<DesktopMatch> findDesktopFile(const QStringList& dataDirs, const QString& wmClass)
{
    std::optional<DesktopMatch> byFileName;
    for (const QString& dir : dataDirs) {
        QDirIterator files(dir + QStringLiteral("/applications"), {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QMap<QString, QString> keys = desktopEntry(path);
            // Desktop files can also describe links and folders, and Hidden=true marks an entry as
            // deleted.
            if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
                keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            const QString name = localizedName(keys);
            if (name.isEmpty())
                continue;
            std::optional<QString> version;
            if (const QString v = keys.value(QStringLiteral("X-AppVersion")); !v.isEmpty())
                version = v;
            const QString startup = keys.value(QStringLiteral("StartupWMClass"));
            if (!startup.isEmpty() && startup.compare(wmClass, Qt::CaseInsensitive) == 0)
                return DesktopMatch{name, version};
            // A file that declares another StartupWMClass has said which windows are its own, so
            // its file name is not considered.
            if (!byFileName && startup.isEmpty() && fileNameMatches(QFileInfo(path).fileName(), wmClass))
                byFileName = DesktopMatch{name, version};
        }
    }
    return byFileName;
}

// Runs a program without a shell; its standard output when it ended with status 0.
std::optional<QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Keeps error messages out of the returned text; the null input below gives a program that
    // reads its input an end of file instead of a wait.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // Also false when the program could not be started. After a kill the second wait lets the
    // process end before its QProcess object is destroyed.
    if (!process.waitForFinished(processTimeoutMs)) {
        process.kill();
        process.waitForFinished(processTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<QString> dpkgPackageVersion(const QString& path)
{
    // dpkg -S can match a bare name anywhere in a path; an absolute path asks for one file.
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString dpkg = QStandardPaths::findExecutable(QStringLiteral("dpkg"));
    const QString query = QStandardPaths::findExecutable(QStringLiteral("dpkg-query"));
    if (dpkg.isEmpty() || query.isEmpty())
        return std::nullopt;
    // "package[:arch][, package]: /path"; a diversion line starts with "diversion by". With a merged /usr the
    // package may own the file under its other name (/bin/sleep for /usr/bin/sleep).
    std::optional<QString> owners = run(dpkg, {QStringLiteral("-S"), QStringLiteral("--"), path});
    if (!owners) {
        // mid(4) drops "/usr" and keeps the slash after it: "/usr/bin/sleep" becomes "/bin/sleep",
        // and "/bin/sleep" becomes "/usr/bin/sleep".
        const QString alias = path.startsWith(QLatin1String("/usr/")) ? path.mid(4) : QStringLiteral("/usr") + path;
        owners = run(dpkg, {QStringLiteral("-S"), QStringLiteral("--"), alias});
    }
    if (!owners)
        return std::nullopt;
    QString package;
    for (const QString& line : owners->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("diversion by")))
            continue;
        // The space matters, since an architecture follows a colon too: "libfoo:amd64,
        // libfoo:i386: /usr/lib/x" is cut after "i386", and its first owner is "libfoo:amd64".
        const qsizetype colonSpace = line.indexOf(QLatin1String(": "));
        if (colonSpace <= 0)
            continue;
        package = line.left(colonSpace).section(QLatin1Char(','), 0, 0).trimmed();
        break;
    }
    // dpkg-query reads wildcards in its argument as a pattern, so only text shaped like a single
    // package name, with an optional architecture, is passed on.
    static const QRegularExpression packageName(QStringLiteral("^[a-z0-9][a-z0-9+.-]*(:[a-z0-9-]+)?$"));
    if (package.isEmpty() || !packageName.match(package).hasMatch())
        return std::nullopt;
    const std::optional<QString> version =
        run(query, {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), QStringLiteral("--"), package});
    if (!version || version->trimmed().isEmpty())
        return std::nullopt;
    return version->trimmed();
}

// The link gives no target when the process has ended or may not be inspected by this user; both
// count as no executable.
std::optional<QString> procExecutable(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

} // namespace

AppIdentities::AppIdentities() : AppIdentities(Hooks{}) {}

AppIdentities::AppIdentities(Hooks hooks) : m_hooks(std::move(hooks)), m_watchers(std::make_unique<QObject>())
{
    // Fills each empty hook here, so the other methods call hooks without checking them.
    if (!m_hooks.dataDirs)
        m_hooks.dataDirs = defaultDataDirs;
    if (!m_hooks.packageVersion)
        m_hooks.packageVersion = dpkgPackageVersion;
    if (!m_hooks.executable)
        m_hooks.executable = procExecutable;
    // With this default prune() removes only entries that never had a window recorded.
    if (!m_hooks.windowAlive)
        m_hooks.windowAlive = [](quint32, qint64) { return true; };
}

// m_watchers is declared last and so destroyed first: no finished handler can run once m_byProcess
// is gone. A lookup still on the pool ends with its own copies of the hook and the path, and its
// result is dropped.
AppIdentities::~AppIdentities() = default;

std::optional<AppIdentity> AppIdentities::identify(const platform::RunningApplication& app)
{
    if (app.identity.isEmpty())
        return std::nullopt;
    // Without a process id there is no key to keep the answer under, so each call looks everything
    // up again and waits for the version. The null pointer is fine because lookUp() writes through
    // it only for background lookups.
    if (app.pid <= 0)
        return lookUp(app, false, nullptr);
    auto found = m_byProcess.find(app.pid);
    // The same process id with another identity is treated as another program: insert replaces the
    // entry, its windows included, under a new serial. A version still on its way for serial 7
    // then finds serial 8 and is ignored.
    if (found == m_byProcess.end() || found->identity.id != app.identity) {
        QString executable;
        found =
            m_byProcess.insert(app.pid, Entry{lookUp(app, m_hooks.versionsInBackground, &executable), {}, ++m_serial});
        if (found->identity.versionPending)
            lookUpVersionInBackground(app.pid, found->serial, executable);
    }
    // An entry that never gets a window goes at the next prune().
    if (app.window != 0)
        found->windows.insert(app.window);
    return found->identity;
}

void AppIdentities::prune()
{
    for (auto entry = m_byProcess.begin(); entry != m_byProcess.end();) {
        const qint64 pid = entry.key();
        std::erase_if(entry->windows, [&](quint32 window) { return !m_hooks.windowAlive(window, pid); });
        entry = entry->windows.empty() ? m_byProcess.erase(entry) : std::next(entry);
    }
}

void AppIdentities::clear()
{
    m_byProcess.clear();
}

std::set<qint64> AppIdentities::cachedProcesses() const
{
    std::set<qint64> pids;
    for (auto entry = m_byProcess.cbegin(); entry != m_byProcess.cend(); ++entry)
        pids.insert(entry.key());
    return pids;
}

std::function<bool(quint32, qint64)> AppIdentities::windowsAliveIn(std::shared_ptr<platform::DesktopWindows> windows)
{
    // The lambda shares ownership of the windows object, which therefore lives as long as the
    // hook. A window id taken over by another process reports another pid and counts as gone.
    return [windows = std::move(windows)](quint32 window, qint64 pid) {
        const std::optional<platform::RunningApplication> app = windows->applicationOf(window);
        return app && app->pid == pid;
    };
}

void AppIdentities::lookUpVersionInBackground(qint64 pid, quint64 serial, const QString& executable)
{
    auto* watcher = new QFutureWatcher<std::optional<QString>>(m_watchers.get());
    // Connected before setFuture(), so that a lookup that ends quickly cannot finish unnoticed.
    // The watcher as context runs the handler in its own thread, where the map is used without a
    // lock.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, pid, serial] {
        watcher->deleteLater();
        const auto found = m_byProcess.find(pid);
        if (found == m_byProcess.end() || found->serial != serial)
            return; // forgotten meanwhile, or another program under the same id
        // An empty result ends the pending state too; the version is then not asked for again
        // while this entry is kept.
        found->identity.version = watcher->future().result();
        found->identity.versionPending = false;
    });
    watcher->setFuture(QtConcurrent::run(m_hooks.packageVersion, executable));
}

// Reads no cache and changes none. A version in the .desktop file wins, and the executable is then
// not looked at. With background set, `executable` must not be null.
AppIdentity AppIdentities::lookUp(const platform::RunningApplication& app, bool background, QString* executable) const
{
    AppIdentity identity{app.identity, app.name.isEmpty() ? app.identity : app.name, std::nullopt};
    const std::optional<DesktopMatch> desktop = findDesktopFile(m_hooks.dataDirs(), app.name);
    if (desktop) {
        identity.name = desktop->name;
        identity.version = desktop->version;
    }
    if (!identity.version)
        if (const std::optional<QString> exe = m_hooks.executable(app.pid)) {
            if (background) {
                identity.versionPending = true;
                *executable = *exe;
            } else {
                identity.version = m_hooks.packageVersion(*exe);
            }
        }
    return identity;
}

std::optional<AppIdentity> identify(const platform::RunningApplication& app)
{
    // The values follow the order of the fields in Hooks: three defaults, the window check, then
    // background versions switched on. A first answer may therefore still have its version
    // pending.
    static AppIdentities identities(
        {{}, {}, {}, AppIdentities::windowsAliveIn(std::shared_ptr(platform::makeX11DesktopWindows())), true});
    // Runs before the lookup, so that a process id whose known windows are gone is not answered
    // from its old entry.
    identities.prune();
    return identities.identify(app);
}

QString nativeLanguageLabel(const QString& native)
{
    const QString effective = AutoPopNative::effectiveLanguage(native, L::language(), L::preferredLanguages());
    // An effective language "pt-BR" asks for "lang.input.pt".
    const QString key = QStringLiteral("lang.input.") + effective.left(2).toLower();
    if (L::hasText(key))
        return L::text(key);
    return L::text(QStringLiteral("writeBox.auto.nativeFallback"));
}

} // namespace vantrop
