// KDE's global shortcuts from kglobalshortcutsrc, and the choice of reader for the running desktop.
#include "platform/desktop/DesktopShortcuts.h"
#include "platform/posix/KeyFileEscapes.h"
#include "platform/posix/XdgFolders.h"

#include <QFile>

namespace vantrop::platform {
namespace {

// "[kwin]" gives "kwin"; "[services][org.kde.konsole.desktop]" gives "services/org.kde.konsole.desktop".
QString groupName(QStringView header)
{
    QStringList parts;
    while (header.startsWith(u'[')) {
        const qsizetype end = header.indexOf(u']');
        // An unclosed bracket ends the walk with the parts found so far. If there are none, the
        // name is empty and enabledShortcuts() ignores the lines up to the next header.
        if (end < 0)
            break;
        const QStringView part = header.mid(1, end - 1);
        if (!part.startsWith(u'$')) // "[$i]" and kin are flags, not names
            parts.append(part.toString());
        header = header.mid(end + 1);
    }
    return parts.join(QLatin1Char('/'));
}

// Expects text that is already unescaped, with alternatives separated by real tabs: "Meta+Left", a
// tab and "Meta+H" give two entries with the same action and name.
void addKeys(QList<DesktopShortcut>& out, const QString& action, const QString& name, const QString& keys)
{
    for (const QString& key : keys.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (key.trimmed() == u"none")
            continue;
        if (const auto combination = parseQtKeySequence(key))
            out.append({action, name, *combination});
    }
}

class KdeShortcuts final : public DesktopShortcuts {
public:
    explicit KdeShortcuts(QString configHome) : m_configHome(std::move(configHome)) {}

    QList<DesktopShortcut> enabledShortcuts() const override
    {
        QList<DesktopShortcut> out;
        QFile file((m_configHome.isEmpty() ? xdgConfigHome() : m_configHome) + QLatin1String("/kglobalshortcutsrc"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        // The group carries over from line to line: each header replaces it, and the entries below
        // depend on it.
        QString group;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                group = groupName(line);
                continue;
            }
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // This drops lines without "=" (-1), lines with an empty key (0) and entries that
            // stand before the first header.
            if (equals <= 0 || group.isEmpty())
                continue;
            QString key = line.left(equals).trimmed();
            // The four-character flag has to go before the next test, or "_launch[$i]" would not
            // equal "_launch" and would be dropped as bookkeeping.
            if (key.endsWith(QLatin1String("[$i]")))
                key.chop(4);
            if (key.startsWith(QLatin1Char('_')) && key != u"_launch")
                continue; // _k_friendly_name and other bookkeeping
            const QString value = line.mid(equals + 1);
            const QString action = group + QLatin1Char('/') + key;
            if (group.startsWith(QLatin1String("services/"))) {
                // An application's shortcut: the value is only the keys.
                addKeys(out, action, group.mid(9), unescapeKeyFileValue(value));
                continue;
            }
            // "current,default,friendly name": the keys in use are the first field. A value whose fields cannot
            // be told apart (a comma in a key) is left out.
            const QStringList fields = value.split(QLatin1Char(','));
            if (fields.size() != 3)
                continue;
            const QString name = unescapeKeyFileValue(fields[2]).trimmed();
            addKeys(out, action, name.isEmpty() ? key : name, unescapeKeyFileValue(fields[0]));
        }
        return out;
    }

private:
    QString m_configHome;
};

// Lets makeDesktopShortcuts() return a usable reader for an unknown desktop, so its callers need
// no null check.
class NoShortcuts final : public DesktopShortcuts {
public:
    QList<DesktopShortcut> enabledShortcuts() const override { return {}; }
};

} // namespace

std::unique_ptr<DesktopShortcuts> makeKdeShortcuts(const QString& configHome)
{
    return std::make_unique<KdeShortcuts>(configHome);
}

std::unique_ptr<DesktopShortcuts> makeDesktopShortcuts(const std::optional<QString>& desktops)
{
    const QString names = desktops.value_or(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    // The first recognised name decides: in "ubuntu:GNOME", "ubuntu" matches nothing and "GNOME"
    // selects the GNOME reader. An unset variable yields no names and falls through to the empty
    // reader.
    for (const QString& name : names.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString upper = name.toUpper();
        if (upper == u"KDE")
            return makeKdeShortcuts();
        if (upper == u"GNOME" || upper == u"BUDGIE" || upper == u"PANTHEON" || upper == u"GNOME-CLASSIC" ||
            upper == u"GNOME-FLASHBACK")
            return makeGnomeShortcuts();
    }
    return std::make_unique<NoShortcuts>();
}

} // namespace vantrop::platform
