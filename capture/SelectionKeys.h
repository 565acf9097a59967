// The keyboard and pasteboard operations of a simulated copy.
#pragma once

#include <QtGlobal>

#include <qcorotask.h>

#include <any>
#include <chrono>

namespace vantrop {

// Implemented by the desktop layer over the real keyboard state, synthetic key events and the clipboard; by a fake
// in tests. Every call is made on the main thread.
class SelectionKeys {
public:
    virtual ~SelectionKeys() = default;

    // True while the user holds keys that would mix with a synthetic copy: Shift, Ctrl, Alt or Super, or the key
    // of the hot key that started the capture.
    virtual bool keysHeld() = 0;
    // The pasteboard's change counter; it rises with every write.
    virtual qint64 changeCount() = 0;
    // A copy of every type of the current pasteboard content that restore() can write back; an empty std::any when
    // there is nothing to keep. Content that ClipboardCapture::isConcealedOrTransient marks is never copied: the
    // result is then empty.
    virtual std::any snapshot() = 0;
    // Writes back a value made by snapshot(); a value of another kind is ignored.
    virtual void restore(const std::any& saved) = 0;
    // Posts the copy keystroke to the front application (Ctrl+C; Ctrl+Shift+C in a terminal emulator); false when
    // it could not be posted.
    virtual bool postCopy() = 0;
    // Suspends the caller for the duration on a monotonic clock; returns at once, without error, when cancelled.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
};

} // namespace vantrop
