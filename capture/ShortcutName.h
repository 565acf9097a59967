// The name of a well-known shortcut: a localisation key with placeholder arguments.
#pragma once

#include <QHashFunctions>
#include <QMap>
#include <QSet>
#include <QString>

#include <utility>

namespace vantrop {

struct ShortcutName {
    QString key;                 // a localisation key, such as "shortcut.quit"
    QMap<QString, QString> args; // placeholder name to value; empty for almost every name

    ShortcutName() = default;
    ShortcutName(QString key, QMap<QString, QString> args = {}) : key(std::move(key)), args(std::move(args)) {}
    ShortcutName(const char* key) : key(QString::fromUtf8(key)) {}

    // For logs: the key; with arguments, the key, a space and [("name", "value"), ...] sorted by name.
    QString description() const;

    // Every key a name can carry: the system shortcut ids' keys, the reserved shortcuts' keys, "shortcut.desktop"
    // and "shortcut.other".
    static const QSet<QString>& allKeys();

    bool operator==(const ShortcutName&) const = default;
};

inline size_t qHash(const ShortcutName& name, size_t seed = 0)
{
    size_t h = qHash(name.key, seed);
    for (auto it = name.args.cbegin(); it != name.args.cend(); ++it) {
        h = qHashMulti(h, it.key(), it.value());
    }
    return h;
}

} // namespace vantrop
