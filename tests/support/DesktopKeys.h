// Keys pressed "by the user" in the desktop session: XTest on a connection of its own, as a second client would.
//
//     DesktopKeys keys;
//     keys.press(DesktopKeys::controlL);
//     keys.tap('c');
//     keys.release(DesktopKeys::controlL);
#pragma once

#include <QtGlobal>

#include <memory>

namespace vantrop::test {

class DesktopKeys {
public:
    static constexpr quint32 controlL = 0xffe3;
    static constexpr quint32 shiftL = 0xffe1;
    static constexpr quint32 numLock = 0xff7f;

    DesktopKeys();
    ~DesktopKeys();

    // Keys by keysym (lower-case letters); each call reaches the server before it returns.
    void press(quint32 keysym);
    void release(quint32 keysym);
    void tap(quint32 keysym);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrop::test
