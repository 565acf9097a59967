/*
 * Manages the desktop entry that starts the application at login, and tells from the files alone
 * what a login will do. state() looks at the user's entry first and goes through the system
 * folders only when there is none; the file it finds is parsed by readEntry() and its Exec
 * compared with the expected arguments. enable() and disable() build the text with entryText() and
 * replace the user's file. Writing and reading meet in desktopExecValue() and
 * desktopExecArguments(): if one stops reversing the other, an entry just written reads back as
 * foreign.
 */
#include "platform/autostart/LoginItem.h"

#include "platform/posix/KeyFileEscapes.h"
#include "platform/posix/ReplaceFile.h"
#include "platform/posix/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vantrop::platform {
namespace {

// Characters that make an Exec argument need quotes (Desktop Entry Specification, "The Exec key").
bool isReserved(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'"':
    case u'\'':
    case u'\\':
    case u'>':
    case u'<':
    case u'~':
    case u'|':
    case u'&':
    case u';':
    case u'$':
    case u'*':
    case u'?':
    case u'#':
    case u'(':
    case u')':
    case u'`':
        return true;
    default:
        return false;
    }
}

QString quoteArgument(const QString& argument)
{
    // An empty argument has to become "", or it would vanish when the arguments are joined with
    // spaces.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || isReserved(c);
    QString out;
    if (needsQuotes)
        out.append(QLatin1Char('"'));
    for (QChar c : argument) {
        // Inside quotes just these four take a backslash; the quotes alone cover the other
        // reserved characters. The argument a b$ becomes "a b\$".
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out.append(QLatin1Char('\\'));
        out.append(c);
        // A single % would start a field code, so it is doubled with or without quotes.
        if (c == u'%')
            out.append(QLatin1Char('%'));
    }
    if (needsQuotes)
        out.append(QLatin1Char('"'));
    return out;
}

// String-value escapes: backslash, line feed, tab, carriage return.
QString escapeValue(const QString& text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            // This also doubles the backslashes quoteArgument() added: a $ in an argument is \$
            // after quoting and \\$ in the file.
            out.append(QLatin1String("\\\\"));
            break;
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

// The keys of the [Desktop Entry] group (localised keys left out); std::nullopt when the file cannot be read.
std::optional<QHash<QString, QString>> readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read that breaks off counts as unreadable, so a partial entry is not judged.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches this off again, so the Exec of an action group is
            // not taken for the entry's own.
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // -1 means no equals sign, 0 an empty key.
        if (!inEntry || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first of duplicate keys wins.
        if (!key.contains(QLatin1Char('[')) && !keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

bool isTrue(const QHash<QString, QString>& keys, const char* key)
{
    // A missing key gives a null string, so it is neither true here nor false in isFalse(). The
    // comparison is case-sensitive: "True" does not count.
    return keys.value(QLatin1String(key)) == u"true";
}

bool isFalse(const QHash<QString, QString>& keys, const char* key)
{
    return keys.value(QLatin1String(key)) == u"false";
}

[[noreturn]] void fail(const QString& path, const char* what, int error)
{
    // An error of 0 would read as success in the exception, so EIO stands in when the failed call
    // left no errno.
    throw std::filesystem::filesystem_error(std::string("login item: ") + what,
                                            std::filesystem::path(QFile::encodeName(path).toStdString()),
                                            std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

class XdgAutostart final : public LoginItem {
public:
    XdgAutostart(QString executable, QString configHome, QStringList configDirs)
        : m_executable(std::move(executable)), m_configHome(std::move(configHome)), m_configDirs(std::move(configDirs))
    {}

    LoginItemState state() const override
    {
        const QString user = userPath();
        // The user's entry decides alone, whatever the system folders hold.
        if (QFileInfo::exists(user))
            return stateOf(user);
        for (const QString& path : systemPaths()) {
            if (!QFileInfo::exists(path))
                continue;
            const LoginItemState found = stateOf(path);
            // The first system file that exists settles the answer. A hidden one starts nothing,
            // hence absent; one that is foreign or unreadable still counts as system.
            return found == LoginItemState::hidden ? LoginItemState::absent : LoginItemState::system;
        }
        return LoginItemState::absent;
    }

    void enable() override { write(entryText(false)); }

    void disable() override
    {
        const bool systemEntry = hasSystemEntry();
        // Deleting the user's entry would uncover the system one, so a hiding entry has to take
        // its place.
        if (systemEntry) {
            write(entryText(true));
            return;
        }
        const QString user = userPath();
        const QByteArray encoded = QFile::encodeName(user);
        // ENOENT means there was no entry, which is the wanted result, so disabling twice does not
        // throw.
        if (::unlink(encoded.constData()) != 0 && errno != ENOENT)
            fail(user, "cannot remove the entry", errno);
    }

private:
    QString m_executable;
    // Empty means the XDG folders are looked up anew at each call; the same holds for
    // m_configDirs.
    QString m_configHome;
    QStringList m_configDirs;

    QString userPath() const
    {
        const QString home = m_configHome.isEmpty() ? xdgConfigHome() : m_configHome;
        return home + QLatin1String("/autostart/") + QLatin1String(loginItemFileName);
    }

    QStringList systemPaths() const
    {
        QStringList paths;
        for (const QString& dir : m_configDirs.isEmpty() ? xdgConfigDirs() : m_configDirs)
            paths.append(dir + QLatin1String("/autostart/") + QLatin1String(loginItemFileName));
        return paths;
    }

    bool hasSystemEntry() const
    {
        for (const QString& path : systemPaths()) {
            if (QFileInfo::exists(path))
                return true;
        }
        return false;
    }

    LoginItemState stateOf(const QString& path) const
    {
        const auto keys = readEntry(path);
        if (!keys)
            return LoginItemState::foreign;
        // Tested before Exec: a switched-off entry is hidden even if it would start something
        // else.
        if (isTrue(*keys, "Hidden") || isFalse(*keys, "X-GNOME-Autostart-enabled"))
            return LoginItemState::hidden;
        const QStringList ours{m_executable, QLatin1String(loginItemArgument)};
        // The whole list must match, so an extra argument, another path or a missing Exec gives
        // foreign.
        return desktopExecArguments(keys->value(QStringLiteral("Exec"))) == ours ? LoginItemState::enabled
                                                                                 : LoginItemState::foreign;
    }

    QString entryText(bool hidden) const
    {
        QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Vantrop\n");
        text += QLatin1String("Exec=") + desktopExecValue({m_executable, QLatin1String(loginItemArgument)}) +
                QLatin1Char('\n');
        text += QLatin1String("Icon=app.vantrop.Vantrop\nTerminal=false\n");
        text += hidden ? QLatin1String("Hidden=true\n") : QLatin1String("X-GNOME-Autostart-enabled=true\n");
        return text;
    }

    void write(const QString& text) const
    {
        const QString path = userPath();
        const QString folder = QFileInfo(path).absolutePath();
        // mkpath also succeeds when the folder exists already.
        if (!QDir().mkpath(folder))
            fail(folder, "cannot create the autostart folder", errno);
        replaceFile(path, text.toUtf8());
    }
};

} // namespace

void removeStaleLoginItemTemporaries(const QString& configHome)
{
    // The path must stay the one userPath() builds, because write() replaces that file.
    const QString home = configHome.isEmpty() ? xdgConfigHome() : configHome;
    // A write takes milliseconds: a temporary file a minute old belongs to no write still running.
    removeReplaceTemporaries(home + QLatin1String("/autostart/") + QLatin1String(loginItemFileName),
                             QDateTime::currentDateTimeUtc().addSecs(-60));
}

QString desktopExecValue(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(quoteArgument(argument));
    // Escaping comes after quoting and joining; desktopExecArguments() undoes the steps in the
    // opposite order.
    return escapeValue(quoted.join(QLatin1Char(' ')));
}

QStringList desktopExecArguments(const QString& value)
{
    const QString unescaped = unescapeKeyFileValue(value);
    QStringList arguments;
    QString current;
    // Tells an empty quoted argument from mere spaces: a "" b gives three arguments, while a and b
    // with two spaces between them give two.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            // A backslash at the very end is appended below, and the unterminated quote then
            // rejects the value.
            if (c == u'\\' && i + 1 < unescaped.size()) {
                const QChar next = unescaped[i + 1];
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\') {
                    current.append(next);
                    ++i;
                    continue;
                }
                return {}; // a backslash that escapes nothing
            }
            if (c == u'"') {
                // The closing quote does not end the argument, a space does: "a"b gives ab.
                quoted = false;
                continue;
            }
            current.append(c);
            continue;
        }
        if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            quoted = true;
            continue;
        }
        current.append(c);
    }
    if (quoted)
        return {}; // unterminated quote
    if (inArgument)
        arguments.append(current);
    // Done per argument after splitting. Field codes such as %U stay as they are, so an entry that
    // has one does not match ours.
    for (QString& argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}

std::unique_ptr<LoginItem> makeXdgAutostart(const QString& executable, const QString& configHome,
                                            const QStringList& configDirs)
{
    return std::make_unique<XdgAutostart>(executable, configHome, configDirs);
}

} // namespace vantrop::platform
