#include "app/write/MarkRuns.h"

#include <QChar>

#include <optional>
#include <vector>

namespace vantrop {
namespace {

// The first character of a text as a code point (a surrogate pair read whole); none for an empty text.
std::optional<char32_t> firstCodePoint(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

// The last character of a text as a code point; none for an empty text.
std::optional<char32_t> lastCodePoint(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype n = text.size();
    if (n > 1 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    return text[n - 1].unicode();
}

void append(QList<MarkRun>& runs, const QString& text, MarkStyle style)
{
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.back().style == style)
        runs.back().text += text;
    else
        runs.append({text, style});
}

} // namespace

QList<MarkRun> markedRuns(const WordDiff& diff, const QSet<int>& reverted)
{
    const QList<DiffHunk>& hunks = diff.hunks();
    QList<DiffSegment> segments = diff.segments();
    segments.removeIf([&](const DiffSegment& s) { return s.hunk >= 0 && s.hunk >= hunks.size(); });

    // What a segment starts with as shown.
    auto leading = [&](const DiffSegment& s) -> std::optional<char32_t> {
        if (s.hunk < 0)
            return firstCodePoint(s.text);
        const DiffHunk& h = hunks[s.hunk];
        if (reverted.contains(s.hunk))
            return firstCodePoint(h.oldText);
        return firstCodePoint(h.newText.isEmpty() ? h.oldText : h.newText);
    };

    QList<MarkRun> runs;
    const QString space = QStringLiteral(" ");
    bool afterMark = false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const DiffSegment& segment = segments[i];
        if (segment.hunk < 0) {
            append(runs, segment.text, MarkStyle::plain);
            afterMark = false;
            continue;
        }
        const DiffHunk& hunk = hunks[segment.hunk];
        // An undone insertion shows nothing: it separates nothing, and the spaces on both sides of it become one.
        if (reverted.contains(segment.hunk) && hunk.oldText.isEmpty()) {
            const bool spaceBefore = runs.isEmpty() || runs.back().text.endsWith(space);
            if (spaceBefore && i + 1 < segments.size() && segments[i + 1].hunk < 0 &&
                segments[i + 1].text.startsWith(space))
                segments[i + 1].text.remove(0, 1);
            continue;
        }
        // Two marks, or a mark after a word it would touch (a removal before punctuation sits right after the
        // word before it), are kept apart by one space.
        const std::optional<char32_t> shown = leading(segment);
        const std::optional<char32_t> before = runs.isEmpty() ? std::nullopt : lastCodePoint(runs.back().text);
        if (afterMark || (shown && before && QChar::isLetterOrNumber(*shown) && QChar::isLetterOrNumber(*before)))
            append(runs, space, MarkStyle::plain);
        if (reverted.contains(segment.hunk)) {
            append(runs, hunk.oldText, MarkStyle::reverted);
        } else {
            if (!hunk.oldText.isEmpty()) {
                append(runs, hunk.oldText, MarkStyle::removed);
                if (!hunk.newText.isEmpty()) {
                    append(runs, space, MarkStyle::plain);
                } else if (i + 1 < segments.size()) {
                    const std::optional<char32_t> next = leading(segments[i + 1]);
                    if (next && QChar::isLetterOrNumber(*next))
                        append(runs, space, MarkStyle::plain);
                }
            }
            append(runs, hunk.newText, MarkStyle::inserted);
        }
        afterMark = true;
    }
    return runs;
}

QList<MarkRun> highlightedRuns(const QString& corrected, const QStringList& replacements)
{
    std::vector<bool> marked(std::size_t(corrected.size()), false);
    for (const QString& to : replacements) {
        if (to.isEmpty())
            continue;
        const qsizetype at = corrected.indexOf(to, 0, Qt::CaseSensitive);
        if (at < 0)
            continue;
        for (qsizetype k = at; k < at + to.size(); ++k)
            marked[std::size_t(k)] = true;
    }
    QList<MarkRun> runs;
    qsizetype start = 0;
    for (qsizetype k = 1; k <= corrected.size(); ++k) {
        if (k == corrected.size() || marked[std::size_t(k)] != marked[std::size_t(start)]) {
            append(runs, corrected.mid(start, k - start),
                   marked[std::size_t(start)] ? MarkStyle::highlighted : MarkStyle::plain);
            start = k;
        }
    }
    return runs;
}

QString runsText(const QList<MarkRun>& runs)
{
    QString text;
    for (const MarkRun& run : runs)
        text += run.text;
    return text;
}

} // namespace vantrop
