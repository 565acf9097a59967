// Copies the front application's selection with a synthetic copy keystroke and can put the previous pasteboard back.
#pragma once

#include "capture/CopyOutcome.h"
#include "capture/SelectionKeys.h"

#include <QtGlobal>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrop {

// Main thread only.
class SelectionCopy {
public:
    static constexpr std::chrono::milliseconds pollInterval{15};
    static constexpr std::chrono::milliseconds keysWait{1000};
    static constexpr std::chrono::milliseconds changeWait{500};
    static constexpr std::chrono::milliseconds settleDelay{30};

    // A result that carries only an outcome: nothing saved, count 0, never restores.
    explicit SelectionCopy(CopyOutcome outcome);

    // Waits up to keysWait for held keys to be released (keysHeld otherwise), takes the snapshot and the change
    // count, posts the copy keystroke, waits up to changeWait for the count to move (unchanged otherwise), settles
    // for settleDelay and reads the count once more. Never throws.
    static QCoro::Task<SelectionCopy> copy(std::shared_ptr<SelectionKeys> keys);

    CopyOutcome outcome() const { return m_outcome; }
    bool didCopy() const { return m_outcome == CopyOutcome::copied; }
    // The change count read after the copy settled; 0 when nothing was copied.
    qint64 count() const { return m_count; }
    bool restored() const { return m_restored; }
    // Whether a snapshot was kept for restore().
    bool hasSaved() const { return m_saved.has_value(); }

    // Writes the saved pasteboard back at most once, and only while the change count is still the one after the
    // copy; true exactly when it wrote. The caller then notes the write as its own.
    bool restore();

private:
    SelectionCopy(CopyOutcome outcome, std::shared_ptr<SelectionKeys> keys,
                  std::optional<platform::ClipboardSnapshot> saved, qint64 count);

    CopyOutcome m_outcome;
    std::shared_ptr<SelectionKeys> m_keys;              // only after a copy, for the restore
    std::optional<platform::ClipboardSnapshot> m_saved; // only after a copy
    qint64 m_count = 0;
    bool m_restored = false;
};

} // namespace vantrop
