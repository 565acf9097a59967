// The dictionary question the text cleaners ask.
#pragma once

#include <QString>

namespace vantrop {

// Tells whether a text is one correctly spelled word. Implementations may be called from any thread.
class WordChecker {
public:
    virtual ~WordChecker() = default;
    virtual bool isWord(const QString& text) const = 0;
};

} // namespace vantrop
