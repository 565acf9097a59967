/*
 * Turns os-release text into a table of variables. The reader passes the first file it can open to
 * the parser, which goes line by line, checks the name before "=" and unquotes the rest. A line
 * that fails either step is dropped without affecting the others.
 */
#include "platform/desktop/OsRelease.h"

#include <QFile>

#include <optional>

namespace vantrop::platform {
namespace {

bool isName(QStringView key)
{
    if (key.isEmpty() || key[0].isDigit())
        return false;
    for (QChar c : key) {
        if (!(c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// Adjacent pieces join into one word, as in a shell: a"b c"'d' gives ab cd. An unclosed quote or
// unquoted white space makes the whole value invalid.
std::optional<QString> unquote(QStringView value)
{
    QString out;
    qsizetype i = 0;
    while (i < value.size()) {
        const QChar c = value[i];
        if (c == u'"') {
            ++i;
            for (;; ++i) {
                if (i >= value.size())
                    return std::nullopt;
                if (value[i] == u'"')
                    break;
                // Only before these four characters does the backslash disappear; in "a\n" both
                // the backslash and the n are kept.
                if (value[i] == u'\\' && i + 1 < value.size() && QStringView(u"\"\\$`").contains(value[i + 1])) {
                    ++i;
                }
                out.append(value[i]);
            }
            ++i;
        } else if (c == u'\'') {
            const qsizetype end = value.indexOf(u'\'', i + 1);
            if (end < 0)
                return std::nullopt;
            out.append(value.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == u'\\' && i + 1 < value.size()) {
            out.append(value[i + 1]);
            i += 2;
        } else if (c.isSpace()) {
            return std::nullopt; // more than one word
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

} // namespace

QHash<QString, QString> parseOsRelease(QByteArrayView text)
{
    QHash<QString, QString> values;
    for (const QByteArray& raw : QByteArray(text.data(), text.size()).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || !isName(QStringView(line).left(equals)))
            continue;
        if (const auto value = unquote(QStringView(line).mid(equals + 1)))
            values.insert(line.left(equals), *value);
    }
    return values;
}

QHash<QString, QString> readOsRelease(const QStringList& paths)
{
    const QStringList candidates =
        paths.isEmpty() ? QStringList{QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")} : paths;
    for (const QString& path : candidates) {
        QFile file(path);
        // The first file that opens settles the result, even if it holds no variables; files are
        // not merged.
        if (file.open(QIODevice::ReadOnly))
            return parseOsRelease(file.readAll());
    }
    return {};
}

} // namespace vantrop::platform
