// Key and modifier names of GTK accelerators and Qt key sequences, turned into the stored key combinations.
#include "platform/desktop/DesktopShortcuts.h"
#include "platform/x11/KeyCodes.h"

#include <QHash>

#include <array>
#include <utility>

namespace vantrop::platform {
namespace {

// The virtual key code of a keysym (the reverse of keysymForKeyCode).
std::optional<quint32> keyCodeForKeysym(quint32 keysym)
{
    // Built once, by asking keysymForKeyCode for codes 0 to 127. A keysym that none of them
    // produces is not found, and the shortcut using it is then left out.
    static const QHash<quint32, quint32> codes = [] {
        QHash<quint32, quint32> table;
        for (quint32 code = 0; code < 128; ++code) {
            // Where several codes share a keysym, the lowest one is kept; without the contains()
            // test, insert() would replace it with the last.
            if (const auto sym = keysymForKeyCode(code); sym && !table.contains(*sym))
                table.insert(*sym, code);
        }
        return table;
    }();
    if (const auto it = codes.constFind(keysym); it != codes.cend())
        return *it;
    return std::nullopt;
}

// The X11 keysyms of the function keys are consecutive, so F5 is 0xffbe + 4 = 0xffc2 and F20 is
// 0xffbe + 19 = 0xffd1.
constexpr quint32 keysymF1 = 0xffbe;

// A function key "F1" to "F20" (any case when caseless), as a keysym.
std::optional<quint32> functionKey(QStringView name)
{
    // A lone "F" is too short to be a function key here and is left for characterKey() to read as
    // the letter.
    if (name.size() < 2 || name.size() > 3 || (name[0] != u'F' && name[0] != u'f'))
        return std::nullopt;
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    // The test for a leading zero is needed because toInt() would read "F05" as 5.
    if (!ok || n < 1 || n > 20 || name[1] == u'0')
        return std::nullopt;
    return keysymF1 + quint32(n - 1);
}

// The keysym of a single typing character: letters in lower case, digits and the punctuation of the US layout.
std::optional<quint32> characterKey(QStringView name)
{
    if (name.size() != 1)
        return std::nullopt;
    // For printable ASCII the keysym equals the character code, so "T" is lowered to "t" and gives
    // 0x74. A space (0x20) falls below the range and is found only by its name.
    const char16_t c = QChar::toLower(name[0].unicode());
    if (c == u'§')
        return 0xa7;
    if (c < 0x21 || c > 0x7e)
        return std::nullopt;
    return quint32(c);
}

// The lookup is case-sensitive, so the entries must keep GTK's spelling. Several names may share a
// keysym: "Prior" and "Page_Up" are both 0xff55, and "Above_Tab" is treated as the grave key.
const QHash<QString, quint32>& gtkKeyNames()
{
    static const QHash<QString, quint32> names = {
        {QStringLiteral("space"), 0x20},        {QStringLiteral("grave"), 0x60},
        {QStringLiteral("Above_Tab"), 0x60},    {QStringLiteral("minus"), 0x2d},
        {QStringLiteral("equal"), 0x3d},        {QStringLiteral("bracketleft"), 0x5b},
        {QStringLiteral("bracketright"), 0x5d}, {QStringLiteral("apostrophe"), 0x27},
        {QStringLiteral("semicolon"), 0x3b},    {QStringLiteral("backslash"), 0x5c},
        {QStringLiteral("comma"), 0x2c},        {QStringLiteral("slash"), 0x2f},
        {QStringLiteral("period"), 0x2e},       {QStringLiteral("section"), 0xa7},
        {QStringLiteral("Return"), 0xff0d},     {QStringLiteral("Tab"), 0xff09},
        {QStringLiteral("BackSpace"), 0xff08},  {QStringLiteral("Escape"), 0xff1b},
        {QStringLiteral("Delete"), 0xffff},     {QStringLiteral("Home"), 0xff50},
        {QStringLiteral("End"), 0xff57},        {QStringLiteral("Page_Up"), 0xff55},
        {QStringLiteral("Prior"), 0xff55},      {QStringLiteral("Page_Down"), 0xff56},
        {QStringLiteral("Next"), 0xff56},       {QStringLiteral("Left"), 0xff51},
        {QStringLiteral("Up"), 0xff52},         {QStringLiteral("Right"), 0xff53},
        {QStringLiteral("Down"), 0xff54},       {QStringLiteral("Help"), 0xff6a},
    };
    return names;
}

// Entries must be in lower case, because parseQtKeySequence() lowers the name before looking it
// up. Punctuation is absent, as characterKey() takes it as the character itself.
const QHash<QString, quint32>& qtKeyNames()
{
    static const QHash<QString, quint32> names = {
        {QStringLiteral("space"), 0x20},       {QStringLiteral("return"), 0xff0d}, {QStringLiteral("tab"), 0xff09},
        {QStringLiteral("backspace"), 0xff08}, {QStringLiteral("esc"), 0xff1b},    {QStringLiteral("escape"), 0xff1b},
        {QStringLiteral("del"), 0xffff},       {QStringLiteral("delete"), 0xffff}, {QStringLiteral("home"), 0xff50},
        {QStringLiteral("end"), 0xff57},       {QStringLiteral("pgup"), 0xff55},   {QStringLiteral("pgdown"), 0xff56},
        {QStringLiteral("left"), 0xff51},      {QStringLiteral("up"), 0xff52},     {QStringLiteral("right"), 0xff53},
        {QStringLiteral("down"), 0xff54},      {QStringLiteral("help"), 0xff6a},
    };
    return names;
}

// The last step of both parsers: a name that gave no keysym and a keysym without a key code both
// end as std::nullopt.
std::optional<KeyCombination> combination(quint32 modifiers, std::optional<quint32> keysym)
{
    if (!keysym)
        return std::nullopt;
    const auto code = keyCodeForKeysym(*keysym);
    if (!code)
        return std::nullopt;
    return KeyCombination{modifiers, *code};
}

} // namespace

// Strips the modifiers from the front, then reads the rest as one key. "<Primary><Alt>t" sets
// command and option, leaves "t", and turns keysym 0x74 into its key code.
std::optional<KeyCombination> parseGtkAccelerator(QStringView text)
{
    text = text.trimmed();
    quint32 modifiers = 0;
    while (text.startsWith(u'<')) {
        const qsizetype end = text.indexOf(u'>');
        if (end < 0)
            return std::nullopt;
        const QString name = text.mid(1, end - 1).toString().toLower();
        // The stored names do not follow the key labels: Ctrl is stored as command, Alt as option
        // and Super as control. parseQtKeySequence() must use the same mapping, or equal shortcuts
        // from the two desktops would compare as different.
        if (name == u"primary" || name == u"control" || name == u"ctrl" || name == u"ctl")
            modifiers |= GestureModifier::command;
        else if (name == u"alt" || name == u"mod1" || name == u"meta")
            modifiers |= GestureModifier::option;
        else if (name == u"super" || name == u"mod4")
            modifiers |= GestureModifier::control;
        else if (name == u"shift" || name == u"shft")
            modifiers |= GestureModifier::shift;
        else
            return std::nullopt; // Hyper, Release, Mod2, Mod3, Mod5, unknown
        text = text.mid(end + 1);
    }
    if (text.isEmpty())
        return std::nullopt;
    std::optional<quint32> keysym = functionKey(text);
    // Only a letter or digit may stand for itself here; punctuation has to come by name, such as
    // "comma", from the table below.
    if (!keysym && text.size() == 1 && text[0].isLetterOrNumber())
        keysym = characterKey(text);
    if (!keysym) {
        const auto& names = gtkKeyNames();
        if (const auto it = names.constFind(text.toString()); it != names.cend())
            keysym = *it;
    }
    return combination(modifiers, keysym);
}

std::optional<KeyCombination> parseQtKeySequence(QStringView text)
{
    text = text.trimmed();
    // The space matters: "Ctrl+," is a single combination whose key is the comma, while "Ctrl+K,
    // Ctrl+C" is a sequence of two.
    if (text.isEmpty() || text.contains(u", "))
        return std::nullopt; // empty, or a sequence of several combinations
    quint32 modifiers = 0;
    // The key is what follows the last "+" that is not the key itself ("Ctrl++" is Ctrl and plus).
    const qsizetype split = text.size() < 2 ? -1 : text.lastIndexOf(u'+', text.size() - 2);
    const QStringView key = split < 0 ? text : text.mid(split + 1);
    const QStringView head = split < 0 ? QStringView() : text.left(split);
    for (QStringView part : head.split(u'+')) {
        // "Meta+Shift+Left" sets control and shift here; its key "Left" is later lowered to "left"
        // and found as 0xff51.
        const QString name = part.trimmed().toString().toLower();
        if (name == u"ctrl")
            modifiers |= GestureModifier::command;
        else if (name == u"alt")
            modifiers |= GestureModifier::option;
        else if (name == u"meta")
            modifiers |= GestureModifier::control;
        else if (name == u"shift")
            modifiers |= GestureModifier::shift;
        else
            return std::nullopt; // Num (keypad) or unknown
    }
    std::optional<quint32> keysym = functionKey(key);
    // Unlike the GTK parser, this accepts punctuation directly, so the "/" of "Ctrl+/" becomes
    // 0x2f without a table entry.
    if (!keysym)
        keysym = characterKey(key);
    if (!keysym) {
        const auto& names = qtKeyNames();
        if (const auto it = names.constFind(key.toString().toLower()); it != names.cend())
            keysym = *it;
    }
    return combination(modifiers, keysym);
}

} // namespace vantrop::platform
