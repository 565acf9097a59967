// The checked text of a write result cut into styled runs: the marks of its changes, or the highlights of their
// replacements when there is no word diff.
#pragma once

#include "core/writing/WordDiff.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrop {

enum class MarkStyle {
    plain,
    inserted,   // corrected words the check put in
    removed,    // words of the text before correction that the check took out (struck through)
    reverted,   // a change the user undid, in its wording before correction (dotted underline)
    highlighted // a replacement found in a text without a word diff
};

struct MarkRun {
    QString text;
    MarkStyle style = MarkStyle::plain;

    bool operator==(const MarkRun&) const = default;
};

// The corrected text with every hunk marked in place: an undone hunk (in `reverted`) shows its old words, any
// other its removed words and then its inserted ones, one plain space between. Two touching marks, and a mark
// that would touch the word before it, get one space between them (an undone insertion shows nothing, separates nothing
// and leaves one space where it stood); a pure removal is followed by a space only where a letter or number comes next.
// Segments naming no hunk of the diff are left out.
QList<MarkRun> markedRuns(const WordDiff& diff, const QSet<int>& reverted);

// `corrected` with the first occurrence of each non-empty replacement highlighted (exact, case-sensitive);
// overlapping finds make one highlight, a replacement that does not occur marks nothing.
QList<MarkRun> highlightedRuns(const QString& corrected, const QStringList& replacements);

// The runs' texts joined: what the paragraph reads.
QString runsText(const QList<MarkRun>& runs);

} // namespace vantrop
