// The outcome of one clipboard read.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <utility>

namespace vantrop {

struct ClipboardRead {
    enum class Kind {
        text,      // usable text: selection (cleaned and bounded) and the page host when known
        noText,    // no plain text, or nothing left after cleaning
        sensitive, // a concealed, transient or auto-generated marker; the text was not read
        denied,    // the system refuses this application access to the pasteboard
    };

    Kind kind = Kind::noText;
    QString selection;                 // only with Kind::text
    std::optional<QString> sourceHost; // only with Kind::text

    static ClipboardRead text(QString selection, std::optional<QString> sourceHost)
    {
        return {Kind::text, std::move(selection), std::move(sourceHost)};
    }
    static ClipboardRead noText() { return {Kind::noText, {}, {}}; }
    static ClipboardRead sensitive() { return {Kind::sensitive, {}, {}}; }
    static ClipboardRead denied() { return {Kind::denied, {}, {}}; }

    bool operator==(const ClipboardRead&) const = default;
};

inline size_t qHash(const ClipboardRead& read, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(read.kind), read.selection, read.sourceHost.has_value(),
                      read.sourceHost.value_or(QString()));
}

} // namespace vantrop
