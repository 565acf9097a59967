// The texts the writing box's view derives: the key hints cut into pieces with key caps, and the language badge.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace vantrop {

// One run of a hint piece: plain text, or a key's display form shown as a key cap.
struct HintRun {
    QString text;
    bool key = false;
    bool operator==(const HintRun&) const = default;
};

// A hint cut at every " · " (empty pieces kept), " ·" appended to every piece but the last, each piece cut into
// runs where the tokens {enter}, {shiftEnter}, {esc} and {tab} become key caps; an unknown name in braces and a "{"
// without a "}" stay literal.
QList<QList<HintRun>> hintPieces(const QString& hint);
// The same for QML: a list of pieces, each a list of {text, key}.
QVariantList hintPieceItems(const QString& hint);

// The badge over the status area: none for Latin-only text (mix 0); "writeBox.mixed" for mixed text (1); for
// non-Latin text (2) "express.direction" with the name of the result's language (its first two letters in lower case,
// "zh" without a result), "lang.input.other" for a code without a name of its own.
std::optional<QString> languageBadge(int scriptMix, const std::optional<QString>& resultLanguage);

} // namespace vantrop
