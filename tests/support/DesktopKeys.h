// Keys pressed "by the user" in the desktop session: XTest on a connection of its own, as a second client would.
//
//     DesktopKeys keys;
//     keys.press(DesktopKeys::controlL);
//     keys.tap('c');
//     keys.release(DesktopKeys::controlL);
//     keys.type(u"someone@example.com"_s);    // Shift where the layout needs it
//     keys.tap(DesktopKeys::returnKey);
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace vantrop::test {

class DesktopKeys {
public:
    static constexpr quint32 controlL = 0xffe3;
    static constexpr quint32 shiftL = 0xffe1;
    static constexpr quint32 numLock = 0xff7f;
    static constexpr quint32 returnKey = 0xff0d;
    static constexpr quint32 tab = 0xff09;
    static constexpr quint32 escape = 0xff1b;
    static constexpr quint32 backspace = 0xff08;
    static constexpr quint32 up = 0xff52;
    static constexpr quint32 down = 0xff54;
    // Raw X modifier masks, for grab().
    static constexpr quint16 shiftMask = 1;
    static constexpr quint16 controlMask = 4;

    DesktopKeys();
    ~DesktopKeys();

    // Keys by keysym (lower-case letters); each call reaches the server before it returns.
    void press(quint32 keysym);
    void release(quint32 keysym);
    void tap(quint32 keysym);
    // Types printable ASCII, '\n' as Return and '\t' as Tab, holding Shift for the characters on its level; throws
    // std::invalid_argument for other characters.
    void type(const QString& text);

    // The key code of a keysym in the session's layout; throws when the layout has none.
    quint8 keycode(quint32 keysym) const;
    // A passive grab of the key with raw modifiers on the root window, as another client holding a hot key would
    // take it; true when the server granted it.
    bool grab(quint32 keysym, quint16 modifiers);
    void ungrab(quint32 keysym, quint16 modifiers);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrop::test
