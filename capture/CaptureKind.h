// How a captured text was taken.
#pragma once

#include <QHashFunctions>

namespace vantrop {

// Nothing is stored or sent in its name.
enum class CaptureKind {
    clipboard, // read from the pasteboard (the clipboard hot key, the double copy, a selection copy)
    screen,    // recognised in a region of the screen
    manual,    // typed or pasted into one of the application's own fields
    recent,    // taken again from the recent items
};

inline size_t qHash(CaptureKind kind, size_t seed = 0)
{
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace vantrop
