// Small one-shot flags of the application that are not settings: an INI file in the configuration folder.
#pragma once

#include <QString>

#include <optional>

namespace vantrop {

// Booleans and integers by key, kept in $XDG_CONFIG_HOME/Vantrop/flags.conf (absolute values only; default
// ~/.config). Main thread only; every write reaches the file before it returns.
class UserDefaults {
public:
    // The folder's file, or the given file (tests).
    explicit UserDefaults(std::optional<QString> file = std::nullopt);

    const QString& file() const { return m_file; }

    bool boolValue(const QString& key) const;
    // 0 when the key is missing or not a whole number.
    int intValue(const QString& key) const;
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, int value);
    void remove(const QString& key);

    static QString defaultFile();

private:
    QString m_file;
};

} // namespace vantrop
