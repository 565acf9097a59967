// Whether the ask input still holds exactly what one paste into an empty input put there.
#pragma once

#include <QString>

#include <optional>

namespace vantrop {

struct AskInputSource {
    std::optional<QString> pasted; // the whole input, while it is the text of one
                                   // paste into an empty input

    // After a paste: records the new input when the input held only white space before, else forgets the record.
    void notePaste(const QString& before, const QString& after);
    // After any change: forgets the record once the input differs from it.
    void noteEdit(const QString& text);
    // After a submission.
    void reset() { pasted.reset(); }

    bool operator==(const AskInputSource&) const = default;
};

} // namespace vantrop
