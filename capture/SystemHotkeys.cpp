/*
 * Turns the symbolic hot-key preference into a map from gesture to shortcut name. gestures() finds
 * the table of entries, orders it by numeric id, drops what is disabled or malformed, and names
 * the rest through shortcutName(), which tries namedIds() before falling back to a numbered
 * desktop or a generic name. flag() and integer() absorb the different types a preference value
 * can arrive in, so a number and its decimal text read alike.
 */
#include "capture/SystemHotkeys.h"

#include <QMetaType>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vantrop {
namespace {

// Strict decimal: an optional sign and digits only, within the 64-bit range.
std::optional<qint64> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Catches both the empty text and a lone sign, neither of which holds a digit.
    if (i == text.size()) {
        return std::nullopt;
    }
    // Accumulate negatively so that the minimum value fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        // Tests before multiplying, since signed overflow is undefined. The division truncates
        // toward zero: with -922337203685477580 so far, a digit 8 passes and gives exactly the
        // minimum, while a digit 9 makes the limit -922337203685477579 and is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" without a minus is out
        // of range and must not be negated.
        if (value == std::numeric_limits<qint64>::min()) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

bool isMap(const QVariant& v)
{
    return v.typeId() == QMetaType::QVariantMap;
}

bool isIntegerType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

} // namespace

const QMap<qint64, ShortcutName>& SystemHotkeys::namedIds()
{
    // Built on the first call and only read afterwards, so the returned reference stays valid for
    // later callers.
    static const QMap<qint64, ShortcutName> names = [] {
        const std::pair<qint64, const char*> rows[] = {
            {7, "shortcut.focusMenuBar"},
            {8, "shortcut.focusDock"},
            {9, "shortcut.focusWindow"},
            {10, "shortcut.focusToolbar"},
            {11, "shortcut.focusFloating"},
            {12, "shortcut.keyboardAccess"},
            {13, "shortcut.tabFocus"},
            {15, "shortcut.zoom"},
            {17, "shortcut.zoomIn"},
            {19, "shortcut.zoomOut"},
            {21, "shortcut.invertColors"},
            {23, "shortcut.imageSmoothing"},
            {25, "shortcut.contrastUp"},
            {26, "shortcut.contrastDown"},
            {27, "shortcut.focusNextWindow"},
            {28, "shortcut.screenToFile"},
            {29, "shortcut.screenToClipboard"},
            {30, "shortcut.areaToFile"},
            {31, "shortcut.areaToClipboard"},
            {32, "shortcut.missionControl"},
            {33, "shortcut.appWindows"},
            {36, "shortcut.showDesktop"},
            {52, "shortcut.dockHiding"},
            {57, "shortcut.focusStatusMenus"},
            {59, "shortcut.voiceOver"},
            {60, "shortcut.previousInput"},
            {61, "shortcut.nextInput"},
            {64, "shortcut.spotlight"},
            {65, "shortcut.finderSearch"},
            {79, "shortcut.spaceLeft"},
            {81, "shortcut.spaceRight"},
            {98, "shortcut.helpMenu"},
            {160, "shortcut.launchpad"},
            {163, "shortcut.notificationCenter"},
            {175, "shortcut.doNotDisturb"},
            {181, "shortcut.touchBarToClipboard"},
            {182, "shortcut.touchBarToFile"},
            {184, "shortcut.screenshotOptions"},
        };
        QMap<qint64, ShortcutName> m;
        for (const auto& [id, key] : rows) {
            m.insert(id, ShortcutName(key));
        }
        return m;
    }();
    return names;
}

ShortcutName SystemHotkeys::shortcutName(qint64 id)
{
    const auto& named = namedIds();
    if (const auto it = named.constFind(id); it != named.cend()) {
        return *it;
    }
    // The range maps to desktops 1 to 16: id 118 gives n "1" and id 133 gives n "16".
    if (id >= 118 && id <= 133) {
        return ShortcutName(QStringLiteral("shortcut.desktop"), {{QStringLiteral("n"), QString::number(id - 117)}});
    }
    return ShortcutName(QStringLiteral("shortcut.other"), {{QStringLiteral("id"), QString::number(id)}});
}

std::optional<bool> SystemHotkeys::flag(const QVariant& value)
{
    if (!value.isValid()) {
        return std::nullopt;
    }
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return value.toBool();
    }
    if (isIntegerType(type)) {
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    }
    if (isFloatType(type)) {
        return value.toDouble() != 0.0;
    }
    if (type == QMetaType::QString) {
        const QString text = value.toString();
        // Any other text, "0" and the empty one included, is false and not std::nullopt.
        return text == u"1" || text.toLower() == u"true" || text.toUpper() == u"YES";
    }
    return std::nullopt;
}

std::optional<qint64> SystemHotkeys::integer(const QVariant& value)
{
    if (!value.isValid()) {
        return std::nullopt;
    }
    const int type = value.typeId();
    // Taken before the general integer branch because a value above the signed maximum has no
    // qint64 form and must be refused, not converted.
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(u);
    }
    if (isIntegerType(type)) {
        return value.toLongLong();
    }
    if (isFloatType(type)) {
        // Truncation goes toward zero, so 12.9 gives 12 and -0.5 gives 0. The upper bound is
        // exclusive because 2^63 itself does not fit in qint64, and the negated test also refuses
        // NaN, for which both comparisons are false.
        const double d = std::trunc(value.toDouble());
        // Out of range or not a number: no integer.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
            return std::nullopt;
        }
        return qint64(d);
    }
    if (type == QMetaType::QString) {
        return parseDecimal(value.toString());
    }
    return std::nullopt;
}

SystemShortcutMap SystemHotkeys::gestures(const QVariantMap& preference)
{
    const QVariant inner = preference.value(preferenceKey);
    // When preferenceKey is missing or holds no map, the argument itself is taken as the table of
    // entries.
    const QVariantMap entries = isMap(inner) ? inner.toMap() : preference;

    std::vector<std::pair<qint64, QVariantMap>> pairs;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto id = parseDecimal(it.key());
        if (id && isMap(it.value())) {
            pairs.emplace_back(*id, it.value().toMap());
        }
    }
    // The source map is sorted by text, which puts "118" before "15", so the ids are sorted again
    // as numbers. Keys such as "+7" and "7" parse to the same id; the stable sort leaves them in
    // text order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    SystemShortcutMap map;
    for (const auto& [id, entry] : pairs) {
        // Comparing the optional with true skips both a false flag and one that is missing or
        // unreadable.
        if (flag(entry.value(QStringLiteral("enabled"))) != true) {
            continue;
        }
        const QVariant valueVariant = entry.value(QStringLiteral("value"));
        if (!isMap(valueVariant)) {
            continue;
        }
        const QVariantMap value = valueVariant.toMap();
        const QVariant type = value.value(QStringLiteral("type"));
        // An absent type, or one that is not a text, passes; only a text other than "standard"
        // rules the entry out.
        if (type.typeId() == QMetaType::QString && type.toString() != u"standard") {
            continue;
        }
        const QVariant parametersVariant = value.value(QStringLiteral("parameters"));
        if (parametersVariant.typeId() != QMetaType::QVariantList) {
            continue;
        }
        const QVariantList parameters = parametersVariant.toList();
        // The first parameter is not read, but it must be present: the key code is the second and
        // the modifier flags are the third.
        if (parameters.size() < 3) {
            continue;
        }
        const auto keyCode = integer(parameters[1]);
        const auto flags = integer(parameters[2]);
        // Past this test the key code is within 0 to 65534 and the flags are not negative, so the
        // unsigned casts below keep both values.
        if (!keyCode || !flags || *keyCode < 0 || *keyCode >= 65535 || *flags < 0) {
            continue;
        }
        const HotkeyGesture gesture(HotkeyModifiers::fromCocoaFlags(quint64(*flags)), quint32(*keyCode));
        // Ids ascend here, so keeping the first name stored for a gesture gives it to the lowest
        // id.
        if (!map.contains(gesture)) {
            map.insert(gesture, shortcutName(id));
        }
    }
    return map;
}

} // namespace vantrop
