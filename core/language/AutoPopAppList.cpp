/*
 * Chooses and orders the application rows of the auto pop-up settings. A search looks through
 * every stored entry, while without one the current mode decides which entries are worth showing.
 * The second rows() then merges a fresh result into the rows already on screen, so that a row does
 * not jump or vanish when its switch is flipped.
 */
#include "core/language/AutoPopAppList.h"

#include "core/foundation/TextHelpers.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <vector>

namespace vantrop {
namespace {

// Full-width and half-width forms become their ordinary forms, so the search ignores character width.
QString widthFolded(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only these two tags are unfolded, so "Ａ" becomes "A" while other compatibility
        // characters such as ligatures stay as they are.
        const QChar::Decomposition tag = c.decompositionTag();
        if (tag == QChar::Wide || tag == QChar::Narrow)
            out += c.decomposition();
        else
            out += c;
    }
    return out;
}

// The identity without its first piece: split at "." into at most two pieces, dropping empty pieces.
QString shortenedIdentity(const QString& identity)
{
    // "com.example.app" gives "example.app" and ".com.app" gives "app". "com." and "plain" come
    // back whole, since nothing would be left after the first piece or there is no dot.
    qsizetype start = 0;
    qsizetype dot;
    while ((dot = identity.indexOf(u'.', start)) >= 0) {
        if (dot > start) {
            const qsizetype rest = dot + 1;
            return rest < identity.size() ? identity.mid(rest) : identity;
        }
        start = dot + 1; // an empty piece is dropped and does not count
    }
    return identity;
}

bool containsFolded(const QString& haystack, const QString& needle)
{
    // Only the haystack is folded here; the needle must arrive folded already, as matches() does
    // it.
    return widthFolded(haystack).contains(needle, Qt::CaseInsensitive);
}

} // namespace

std::pair<int, int> AutoPopAppList::counts(const AppSettings& settings)
{
    int on = 0;
    for (auto it = settings.autoPopApps.cbegin(); it != settings.autoPopApps.cend(); ++it)
        on += settings.autoPopEnabled(it.key()) ? 1 : 0;
    return {int(settings.autoPopApps.size()), on};
}

bool AutoPopAppList::isListed(const AppSettings& settings, const QString& appIdentity)
{
    const auto entry = settings.autoPopApps.constFind(appIdentity);
    const bool exists = entry != settings.autoPopApps.cend();
    switch (settings.autoPop) {
    case AutoPopMode::off:
        return false;
    case AutoPopMode::chosen:
        // An entry whose choice is unset compares unequal to true, so it is not listed.
        return exists && entry->enabled == true;
    case AutoPopMode::all:
        break;
    }
    const bool switchedOff = exists && entry->enabled == false;
    // Unset differs from switched off: without a choice, the application is listed only when it is
    // excluded by default.
    const bool noChoice = !exists || !entry->enabled.has_value();
    if (switchedOff || (noChoice && AppSettings::isExcludedFromAutoPop(appIdentity)))
        return true;
    // An entry's own nativeToo is an exception only while the general native setting is off.
    return !settings.autoPopNative && exists && entry->nativeToo;
}

bool AutoPopAppList::matches(const QString& appIdentity, const AutoPopApp& app, const QString& query)
{
    const QString text = widthFolded(trimmed(query));
    // A blank query matches nothing here, whereas rows() takes it as no search at all.
    if (text.isEmpty())
        return false;
    return containsFolded(app.name, text) || containsFolded(shortenedIdentity(appIdentity), text);
}

QStringList AutoPopAppList::rows(const AppSettings& settings, const std::optional<QString>& query)
{
    const QString text = trimmed(query.value_or(QString()));
    struct Row {
        QString identity;
        QString sortName;
    };
    std::vector<Row> kept;
    for (auto it = settings.autoPopApps.cbegin(); it != settings.autoPopApps.cend(); ++it) {
        // The search ignores the mode, so entries can be found even when auto pop-up is off.
        const bool keep = text.isEmpty() ? isListed(settings, it.key()) : matches(it.key(), it.value(), text);
        if (keep)
            kept.push_back({it.key(), it.value().name.isEmpty() ? it.key() : it.value().name});
    }
    // The C locale collates by code units and ignores numeric mode; English collation stands in for it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    // Digits compare as numbers, which puts "App 2" before "App 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Entries with equal names keep the order they have in the settings.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const Row& a, const Row& b) { return collator.compare(a.sortName, b.sortName) < 0; });
    QStringList out;
    out.reserve(qsizetype(kept.size()));
    for (const Row& row : kept)
        out.append(row.identity);
    return out;
}

QStringList AutoPopAppList::rows(const QStringList& apps, const QStringList& fresh, const AppSettings& settings)
{
    QStringList out;
    for (const QString& identity : apps) {
        if (settings.autoPopApps.contains(identity))
            out.append(identity);
    }
    // Holds all earlier rows, including those dropped above. With apps {a, b}, fresh {b, c} and no
    // entry left for b, the result is a, c.
    const QSet<QString> before(apps.cbegin(), apps.cend());
    for (const QString& identity : fresh) {
        if (!before.contains(identity))
            out.append(identity);
    }
    return out;
}

} // namespace vantrop
