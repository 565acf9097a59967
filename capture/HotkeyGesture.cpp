#include "capture/HotkeyGesture.h"

#include "core/foundation/TextHelpers.h"

#include <QStringList>

#include <array>
#include <string_view>

namespace vantrop {
namespace {

struct KeyRow {
    quint32 code;
    std::u16string_view name;  // display and stored name
    std::u16string_view label; // the name Linux users read; empty when it is the name
};

// The keys a hot key may use, in the table's order.
constexpr std::array<KeyRow, 58> acceptedKeys{{
    {0, u"A", {}},     {11, u"B", {}},    {8, u"C", {}},      {2, u"D", {}},     {14, u"E", {}},    {3, u"F", {}},
    {5, u"G", {}},     {4, u"H", {}},     {34, u"I", {}},     {38, u"J", {}},    {40, u"K", {}},    {37, u"L", {}},
    {46, u"M", {}},    {45, u"N", {}},    {31, u"O", {}},     {35, u"P", {}},    {12, u"Q", {}},    {15, u"R", {}},
    {1, u"S", {}},     {17, u"T", {}},    {32, u"U", {}},     {9, u"V", {}},     {13, u"W", {}},    {7, u"X", {}},
    {16, u"Y", {}},    {6, u"Z", {}},     {29, u"0", {}},     {18, u"1", {}},    {19, u"2", {}},    {20, u"3", {}},
    {21, u"4", {}},    {23, u"5", {}},    {22, u"6", {}},     {26, u"7", {}},    {28, u"8", {}},    {25, u"9", {}},
    {122, u"F1", {}},  {120, u"F2", {}},  {99, u"F3", {}},    {118, u"F4", {}},  {96, u"F5", {}},   {97, u"F6", {}},
    {98, u"F7", {}},   {100, u"F8", {}},  {101, u"F9", {}},   {109, u"F10", {}}, {103, u"F11", {}}, {111, u"F12", {}},
    {105, u"F13", {}}, {107, u"F14", {}}, {113, u"F15", {}},  {106, u"F16", {}}, {64, u"F17", {}},  {79, u"F18", {}},
    {80, u"F19", {}},  {90, u"F20", {}},  {49, u"Space", {}}, {50, u"`", {}},
}};

// Keys that are named when a gesture is shown but can be neither parsed nor recorded.
constexpr std::array<KeyRow, 25> displayOnlyKeys{{
    {36, u"↩", u"Return"}, {48, u"⇥", u"Tab"},   {51, u"⌫", u"Backspace"}, {53, u"⎋", u"Esc"},     {117, u"⌦", u"Del"},
    {115, u"↖", u"Home"},  {119, u"↘", u"End"},  {116, u"⇞", u"PgUp"},     {121, u"⇟", u"PgDown"}, {123, u"←", u"Left"},
    {124, u"→", u"Right"}, {125, u"↓", u"Down"}, {126, u"↑", u"Up"},       {114, u"Help", {}},     {27, u"-", {}},
    {24, u"=", {}},        {33, u"[", {}},       {30, u"]", {}},           {39, u"'", {}},         {41, u";", {}},
    {42, u"\\", {}},       {43, u",", {}},       {44, u"/", {}},           {47, u".", {}},         {10, u"§", {}},
}};

QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

struct Tables {
    QHash<quint32, QString> acceptedByCode;
    QHash<QString, quint32> acceptedByUpperName;
    QHash<quint32, QString> displayOnlyByCode;
    QHash<quint32, QString> labelByCode;
    QList<quint32> acceptedCodes;
    QHash<QString, HotkeyModifiers> modifierWords;
    QHash<HotkeyGesture, ShortcutName> reserved;
};

const Tables& tables()
{
    static const Tables t = [] {
        Tables t;
        for (const KeyRow& row : acceptedKeys) {
            const QString name = toQString(row.name);
            t.acceptedByCode.insert(row.code, name);
            t.acceptedByUpperName.insert(name.toUpper(), row.code);
            t.acceptedCodes.append(row.code);
        }
        for (const KeyRow& row : displayOnlyKeys) {
            t.displayOnlyByCode.insert(row.code, toQString(row.name));
            if (!row.label.empty()) {
                t.labelByCode.insert(row.code, toQString(row.label));
            }
        }
        const HotkeyModifiers cmd = HotkeyModifiers::command;
        const HotkeyModifiers shift = HotkeyModifiers::shift;
        const HotkeyModifiers opt = HotkeyModifiers::option;
        const HotkeyModifiers ctrl = HotkeyModifiers::control;
        t.modifierWords = {{QStringLiteral("cmd"), cmd},     {QStringLiteral("command"), cmd},
                           {QStringLiteral("shift"), shift}, {QStringLiteral("opt"), opt},
                           {QStringLiteral("option"), opt},  {QStringLiteral("alt"), opt},
                           {QStringLiteral("ctrl"), ctrl},   {QStringLiteral("control"), ctrl}};
        const struct {
            HotkeyModifiers modifiers;
            quint32 key;
            const char* name;
        } reserved[] = {
            {cmd, 12, "shortcut.quit"},
            {cmd, 13, "shortcut.closeWindow"},
            {cmd, 4, "shortcut.hide"},
            {cmd, 46, "shortcut.minimize"},
            {cmd, 48, "shortcut.switchApps"},
            {cmd, 50, "shortcut.switchWindows"},
            {cmd, 49, "shortcut.spotlightSearch"},
            {ctrl, 49, "shortcut.switchInput"},
            {ctrl | cmd, 49, "shortcut.emoji"},
            {shift | cmd, 12, "shortcut.logOut"},
            {shift | cmd, 20, "shortcut.screenshot"},
            {shift | cmd, 21, "shortcut.screenshot"},
            {shift | cmd, 23, "shortcut.screenshot"},
            {shift | cmd, 22, "shortcut.screenshot"},
            {cmd, 3, "shortcut.find"},
            {ctrl | cmd, 12, "shortcut.lockScreen"},
            {ctrl | cmd, 3, "shortcut.fullScreen"},
            {opt | cmd, 53, "shortcut.forceQuit"},
            {opt | cmd, 2, "shortcut.toggleDock"},
            {cmd, 8, "menu.copy"},
            {cmd, 9, "menu.paste"},
            {cmd, 7, "menu.cut"},
            {cmd, 0, "menu.selectAll"},
            {cmd, 6, "menu.undo"},
            {shift | cmd, 6, "menu.redo"},
            {cmd, 1, "shortcut.save"},
            {cmd, 31, "shortcut.open"},
            {cmd, 45, "shortcut.new"},
            {cmd, 35, "shortcut.print"},
            {cmd, 43, "shortcut.settings"},
        };
        for (const auto& r : reserved) {
            t.reserved.insert(HotkeyGesture(r.modifiers, r.key), ShortcutName(r.name));
        }
        return t;
    }();
    return t;
}

constexpr char16_t controlSymbol = u'⌃';
constexpr char16_t optionSymbol = u'⌥';
constexpr char16_t shiftSymbol = u'⇧';
constexpr char16_t commandSymbol = u'⌘';

std::optional<HotkeyModifiers> symbolModifier(QChar c)
{
    switch (c.unicode()) {
    case controlSymbol:
        return HotkeyModifiers::control;
    case optionSymbol:
        return HotkeyModifiers::option;
    case shiftSymbol:
        return HotkeyModifiers::shift;
    case commandSymbol:
        return HotkeyModifiers::command;
    default:
        return std::nullopt;
    }
}

bool hasActionModifier(HotkeyModifiers m)
{
    return !(m & (HotkeyModifiers::command | HotkeyModifiers::option | HotkeyModifiers::control)).isEmpty();
}

// Tokens of a hot-key text: split at "+" and at white space, empty tokens dropped.
QStringList tokens(QStringView text)
{
    QStringList result;
    QString current;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (c == U'+' || isWhitespace(c)) {
            if (!current.isEmpty()) {
                result.append(current);
                current.clear();
            }
        } else {
            current.append(text.mid(i, width));
        }
        i += width;
    }
    if (!current.isEmpty()) {
        result.append(current);
    }
    return result;
}

} // namespace

std::optional<HotkeyGesture> HotkeyGesture::fromEvent(quint16 keyCode, quint64 flags)
{
    const HotkeyModifiers modifiers = HotkeyModifiers::fromCocoaFlags(flags);
    if (!hasActionModifier(modifiers) || !isAcceptedKey(keyCode)) {
        return std::nullopt;
    }
    return HotkeyGesture(modifiers, keyCode);
}

bool HotkeyGesture::isValid() const
{
    return hasActionModifier(modifiers) && isAcceptedKey(keyCode);
}

QString HotkeyGesture::description() const
{
    QString text;
    if (modifiers.contains(HotkeyModifiers::control)) {
        text.append(QChar(controlSymbol));
    }
    if (modifiers.contains(HotkeyModifiers::option)) {
        text.append(QChar(optionSymbol));
    }
    if (modifiers.contains(HotkeyModifiers::shift)) {
        text.append(QChar(shiftSymbol));
    }
    if (modifiers.contains(HotkeyModifiers::command)) {
        text.append(QChar(commandSymbol));
    }
    return text + keyName(keyCode);
}

QString HotkeyGesture::label() const
{
    QStringList parts;
    if (modifiers.contains(HotkeyModifiers::control)) {
        parts.append(QStringLiteral("Super"));
    }
    if (modifiers.contains(HotkeyModifiers::command)) {
        parts.append(QStringLiteral("Ctrl"));
    }
    if (modifiers.contains(HotkeyModifiers::option)) {
        parts.append(QStringLiteral("Alt"));
    }
    if (modifiers.contains(HotkeyModifiers::shift)) {
        parts.append(QStringLiteral("Shift"));
    }
    parts.append(keyLabel(keyCode));
    return parts.join(QLatin1Char('+'));
}

std::optional<HotkeyGesture> HotkeyGesture::parse(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    return parse(QStringView(*text));
}

std::optional<HotkeyGesture> HotkeyGesture::parse(QStringView text)
{
    const Tables& t = tables();
    HotkeyModifiers modifiers;
    std::optional<quint32> key;
    for (const QString& token : tokens(text)) {
        QString rest;
        for (QChar c : token) {
            if (const auto m = symbolModifier(c)) {
                modifiers |= *m;
            } else {
                rest.append(c);
            }
        }
        if (rest.isEmpty()) {
            continue;
        }
        if (const auto word = t.modifierWords.constFind(rest.toLower()); word != t.modifierWords.cend()) {
            modifiers |= *word;
            continue;
        }
        if (key) {
            return std::nullopt; // a second key
        }
        const auto named = t.acceptedByUpperName.constFind(rest.toUpper());
        if (named == t.acceptedByUpperName.cend()) {
            return std::nullopt;
        }
        key = *named;
    }
    if (!key || !hasActionModifier(modifiers) || !isAcceptedKey(*key)) {
        return std::nullopt;
    }
    return HotkeyGesture(modifiers, *key);
}

QString HotkeyGesture::keyName(quint32 keyCode)
{
    const Tables& t = tables();
    if (const auto it = t.acceptedByCode.constFind(keyCode); it != t.acceptedByCode.cend()) {
        return *it;
    }
    if (const auto it = t.displayOnlyByCode.constFind(keyCode); it != t.displayOnlyByCode.cend()) {
        return *it;
    }
    return QString::asprintf("0x%02X", keyCode);
}

QString HotkeyGesture::keyLabel(quint32 keyCode)
{
    const Tables& t = tables();
    if (const auto it = t.labelByCode.constFind(keyCode); it != t.labelByCode.cend()) {
        return *it;
    }
    return keyName(keyCode);
}

bool HotkeyGesture::isAcceptedKey(quint32 keyCode)
{
    return tables().acceptedByCode.contains(keyCode);
}

const QList<quint32>& HotkeyGesture::acceptedKeyCodes()
{
    return tables().acceptedCodes;
}

const QHash<HotkeyGesture, ShortcutName>& HotkeyGesture::reservedShortcuts()
{
    return tables().reserved;
}

std::optional<ShortcutName> HotkeyGesture::reservedName() const
{
    const auto& reserved = tables().reserved;
    if (const auto it = reserved.constFind(*this); it != reserved.cend()) {
        return *it;
    }
    return std::nullopt;
}

std::optional<ShortcutName> HotkeyGesture::clashName(const SystemShortcutMap& system) const
{
    if (const auto it = system.constFind(*this); it != system.cend()) {
        return *it;
    }
    return reservedName();
}

} // namespace vantrop
