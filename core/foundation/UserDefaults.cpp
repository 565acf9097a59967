/*
 * Keeps flags as values of an INI file. Each read or write opens its own QSettings on m_file, so
 * the object holds no state but the path, and a value set through one instance is found by another
 * on the same file.
 */
#include "core/foundation/UserDefaults.h"

#include <QDir>
#include <QSettings>

namespace vantrop {

QString UserDefaults::defaultFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative value falls back to ~/.config, so the file never depends on the working
    // directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Vantrop/flags.conf");
}

UserDefaults::UserDefaults(std::optional<QString> file) : m_file(file.value_or(defaultFile())) {}

bool UserDefaults::boolValue(const QString& key) const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    // Just the exact text "true" counts: a missing key, "1" or "True" reads as false.
    return value.isValid() && value.toString() == QLatin1String("true");
}

int UserDefaults::intValue(const QString& key) const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    bool ok = false;
    // Read through text, the form an INI file holds: "12" gives 12, while "1.5" or a number beyond
    // int fails and gives 0.
    const int value = settings.value(key).toString().toInt(&ok);
    return ok ? value : 0;
}

void UserDefaults::setBool(const QString& key, bool value)
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    settings.sync();
}

void UserDefaults::setInt(const QString& key, int value)
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void UserDefaults::remove(const QString& key)
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}

} // namespace vantrop
