// The keyboard and pasteboard operations of a simulated copy.
#pragma once

#include "platform/clipboard/Clipboard.h"

#include <QtGlobal>

#include <qcorotask.h>

#include <chrono>
#include <optional>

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
    // Every type of the current pasteboard content, for restore(); std::nullopt when there is nothing to keep.
    // Content that ClipboardCapture::isConcealedOrTransient marks is never copied: the result is then std::nullopt.
    virtual std::optional<platform::ClipboardSnapshot> snapshot() = 0;
    // Writes back a snapshot.
    virtual void restore(const platform::ClipboardSnapshot& saved) = 0;
    // Has the front application's selection copied to the pasteboard: the copy keystroke (Ctrl+C; Ctrl+Shift+C in a
    // terminal emulator), or for an X selection terminal, which binds no copy key, the PRIMARY selection's text.
    // False when nothing could be done.
    virtual bool postCopy() = 0;
    // Suspends the caller for the duration on a monotonic clock; returns at once, without error, when cancelled.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
};

} // namespace vantrop
