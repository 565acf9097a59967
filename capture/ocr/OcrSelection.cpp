/*
 * Turns recognised words into a selection with cleaned text and a sentence as context. Selecting
 * by rectangle, point or range differs in the word predicate; each hands its predicate and the
 * layout's paragraphs to assemble, which joins every touched paragraph, cuts out the chosen spans,
 * cleans the result and picks a context. Overloads taking lines build a temporary layout and
 * forward to those taking a layout. Spans index into the joined text, so a step that shortens it
 * must also move span ends.
 */
#include "capture/ocr/OcrSelection.h"

#include "capture/TextAssembler.h"
#include "capture/WordChecker.h"
#include "capture/ocr/OcrLayout.h"
#include "capture/ocr/OcrUnits.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>

namespace vantrop {

namespace {

// Sentence contexts longer than this are replaced by the selected text itself.
constexpr qsizetype maxContextUnits = 600;

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u';';
}

bool isClosingMark(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'\'':
    case 0x201D:
    case 0x2019:
    case u')':
    case u']':
    case u'}':
    case 0x00BB:
        return true;
    default:
        return false;
    }
}

bool isListSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u':';
}

// Wider than the marks trimSelection removes, as it also takes sentence ends; used for a one-word
// selection, where "(end)." becomes "end".
bool isEdgePunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'"':
    case u'\'':
    case 0x201C:
    case 0x201D:
    case 0x2018:
    case 0x2019:
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case 0x00AB:
    case 0x00BB:
        return true;
    default:
        return false;
    }
}

bool isLoneMark(QChar c)
{
    return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D) || c == u'(' || c == u')';
}

struct BracketPair {
    char16_t open;
    char16_t close;
};
constexpr BracketPair bracketPairs[] = {
    {0x201C, 0x201D}, {0x2018, 0x2019}, {u'(', u')'}, {u'[', u']'}, {0x00AB, 0x00BB}};

QStringView trim(QStringView text)
{
    return TextAssembler::trimWhitespace(text);
}

QString collapse(QStringView text)
{
    return TextAssembler::collapseWhitespace(text);
}

// The result is a view into the caller's text. The second loop stops at start, so text made wholly
// of the set gives an empty view and not a negative length.
template <typename InSet> QStringView strip(QStringView text, InSet inSet)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && inSet(text[start])) {
        ++start;
    }
    while (end > start && inSet(text[end - 1])) {
        --end;
    }
    return text.sliced(start, end - start);
}

// Separators can hide spaces and spaces can hide separators: " , a ; " becomes ", a ;", then " a
// ", then "a".
QString trimStripTrim(QStringView text)
{
    return trim(strip(trim(text), isListSeparator)).toString();
}

bool endsWithHyphenAfterLetter(const QString& text)
{
    if (text.size() < 2) {
        return false;
    }
    const QChar last = text.back();
    return (last == u'-' || last == QChar(0x2010)) && OcrUnits::isLetter(text[text.size() - 2].unicode());
}

// The run of letters that ends just before the text's last unit.
QStringView lettersBeforeLast(QStringView text)
{
    // Needs non-empty text, as end would otherwise be -1; joinWords calls it after at least one
    // word was appended. For "an exam-" the result is "exam".
    const qsizetype end = text.size() - 1;
    qsizetype start = end;
    while (start > 0 && OcrUnits::isLetter(text[start - 1].unicode())) {
        --start;
    }
    return text.sliced(start, end - start);
}

// The run of letters at the start of the text.
QStringView leadingLetters(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && OcrUnits::isLetter(text[end].unicode())) {
        ++end;
    }
    return text.first(end);
}

using WordPredicate = std::function<bool(const OcrWord&)>;

struct Piece {
    QString text;
    QString context;
};

// The predicate may run several times for one word, so it must be cheap and give the same answer
// each time. Boxes are gathered in paragraph and span order, which makes front and back the first
// and last selected word.
std::optional<OcrSelection> assemble(const std::vector<OcrLayout::Paragraph>& paragraphs, const WordChecker* checker,
                                     const WordPredicate& selected)
{
    qint64 total = 0;
    std::vector<Piece> pieces;
    std::vector<Box> boxes;
    std::vector<std::size_t> chosen;
    for (const OcrLayout::Paragraph& paragraph : paragraphs) {
        // Looked at before joining, so that untouched paragraphs cost no joining and no checker
        // lookups.
        const bool any = std::any_of(paragraph.lines.begin(), paragraph.lines.end(), [&](const OcrLinePtr& line) {
            return std::any_of(line->words().begin(), line->words().end(),
                               [&](const OcrWordPtr& word) { return selected(*word); });
        });
        if (!any) {
            continue;
        }
        const OcrText::JoinedText joined = OcrText::joinWords(paragraph.lines, checker);
        chosen.clear();
        for (std::size_t i = 0; i < joined.spans.size(); ++i) {
            if (selected(*joined.spans[i].word)) {
                chosen.push_back(i);
            }
        }
        // Still possible after the test above: a selected word whose text is blank has no span.
        if (chosen.empty()) {
            continue;
        }
        total += qint64(chosen.size());
        for (std::size_t i : chosen) {
            boxes.push_back(joined.spans[i].word->box());
        }
        // Indexes rise without repeats, so this holds exactly when there is no gap: 3, 4, 5 gives
        // 5 - 3 + 1 = 3, while 3, 5 gives 3 against a count of 2.
        if (chosen.back() - chosen.front() + 1 == chosen.size()) {
            const qsizetype start = joined.spans[chosen.front()].start;
            const qsizetype end = joined.spans[chosen.back()].end;
            pieces.push_back(
                {joined.text.sliced(start, end - start), OcrText::sentenceAround(joined.text, start, end)});
            continue;
        }
        // With gaps, a slice would bring in unselected words, so the chosen ones are joined anew.
        // Their line grouping is kept because joinWords resolves hyphens at line starts.
        OcrLines kept;
        for (const OcrLinePtr& line : paragraph.lines) {
            std::vector<OcrWordPtr> words;
            for (const OcrWordPtr& word : line->words()) {
                if (selected(*word)) {
                    words.push_back(word);
                }
            }
            if (!words.empty()) {
                kept.push_back(makeOcrLine(std::move(words)));
            }
        }
        QString text = OcrText::joinWords(kept, checker).text;
        pieces.push_back({text, text});
    }
    if (total == 0) {
        return std::nullopt;
    }
    QString joinedPieces;
    for (const Piece& piece : pieces) {
        if (!joinedPieces.isEmpty()) {
            joinedPieces += u' ';
        }
        joinedPieces += piece.text;
    }
    QString text = collapse(joinedPieces);
    // A lone word loses all edge punctuation, while longer text keeps its sentence end: "end."
    // becomes "end", but "the end." stays.
    if (total == 1) {
        text = strip(trim(text), isEdgePunctuation).toString();
    } else {
        text = OcrText::trimSelection(text);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A sentence can serve as context when one paragraph was touched. It is dropped if too long,
    // or if cleaning changed the text so that the sentence no longer contains it.
    const QString& candidate = pieces.size() == 1 ? pieces.front().context : text;
    const QString context = candidate.size() > maxContextUnits || !candidate.contains(text) ? text : candidate;
    return OcrSelection{text, context, Box::unionOf(boxes), total, boxes.front(), boxes.back()};
}

} // namespace

bool OcrSelection::operator==(const OcrSelection& other) const
{
    return bounds == other.bounds && wordCount == other.wordCount && first == other.first && last == other.last &&
           (text == other.text ||
            text.normalized(QString::NormalizationForm_C) == other.text.normalized(QString::NormalizationForm_C)) &&
           (context == other.context ||
            context.normalized(QString::NormalizationForm_C) == other.context.normalized(QString::NormalizationForm_C));
}

// Hashing the composed form gives "e" plus U+0301 the same hash as U+00E9, which == treats as
// equal.
size_t qHash(const OcrSelection& s, size_t seed)
{
    return qHashMulti(seed, s.text.normalized(QString::NormalizationForm_C),
                      s.context.normalized(QString::NormalizationForm_C), s.bounds, s.wordCount, s.first, s.last);
}

// Blank words leave previous and firstOfLine untouched, so they do not prevent a hyphen join.
// Traced with "exam-" and "ple" on two lines: if the checker knows "example", the text shrinks to
// "exam", the first span ends at 4 instead of 5, and the second covers 4 to 7. Otherwise the text
// is "exam-ple".
OcrText::JoinedText OcrText::joinWords(const OcrLines& lines, const WordChecker* checker)
{
    JoinedText joined;
    const OcrWord* previous = nullptr;
    for (const OcrLinePtr& line : lines) {
        bool firstOfLine = true;
        for (const OcrWordPtr& word : line->words()) {
            const QStringView trimmed = trim(word->text());
            if (trimmed.isEmpty()) {
                continue;
            }
            if (previous != nullptr) {
                const bool hyphenJoin = firstOfLine && endsWithHyphenAfterLetter(previous->text()) &&
                                        OcrUnits::isLetter(trimmed[0].unicode());
                if (!hyphenJoin) {
                    joined.text += u' ';
                } else if (checker != nullptr && checker->isWord(lettersBeforeLast(joined.text).toString() +
                                                                 leadingLetters(trimmed).toString())) {
                    joined.text.chop(1);
                    // The hyphen belonged to the previous word's span.
                    Span& last = joined.spans.back();
                    last.end = std::min(last.end, joined.text.size());
                }
            }
            const qsizetype start = joined.text.size();
            joined.text += trimmed;
            // The span holds a raw pointer, so it is valid while the lines keep the word alive.
            joined.spans.push_back({word.get(), start, joined.text.size()});
            previous = word.get();
            firstOfLine = false;
        }
    }
    return joined;
}

// Needs start < end within the text. In "One. Two three. Four" with "Two" at 5 to 8, c backs up to
// 4, a runs to the mark at 14 and past it to 15, and trimming gives "Two three."
QString OcrText::sentenceAround(QStringView text, qsizetype start, qsizetype end)
{
    qsizetype c = start;
    while (c > 0 && !isSentenceEnd(text[c - 1])) {
        --c;
    }
    // Quotes or brackets right after the previous end mark belong to that sentence: in 'No." Then'
    // the quote is skipped. An opening quote after a space stays, as the loop halts at the space.
    if (c > 0 && c < start) {
        while (c < start && isClosingMark(text[c]) && (isSentenceEnd(text[c - 1]) || isClosingMark(text[c - 1]))) {
            ++c;
        }
    }
    // Looks behind closing marks for the selection's last real unit. If that is an end mark, as in
    // 'done."', the sentence is already complete and scanning on would take in the next one.
    qsizetype i = end - 1;
    while (i > start && isClosingMark(text[i])) {
        --i;
    }
    qsizetype a = end;
    if (a < text.size() && !isSentenceEnd(text[i])) {
        while (a < text.size() && !isSentenceEnd(text[a])) {
            ++a;
        }
    }
    while (a < text.size() && (isSentenceEnd(text[a]) || isClosingMark(text[a]))) {
        ++a;
    }
    return trim(text.sliced(c, a - c)).toString();
}

// Removes at most one layer, so an unchanged length tells trimSelection that nothing is left to
// unwrap.
QString OcrText::unwrapOnce(QStringView u)
{
    if (u.isEmpty()) {
        return {};
    }
    if (u.size() == 1) {
        return isLoneMark(u[0]) ? QString() : u.toString();
    }
    const qsizetype n = u.size();
    // Straight quotes look the same on both sides, so they are counted. Two enclosing ones go
    // together and an odd count drops one end, whereas '"a" and "b"' has four and stays whole.
    if (u.front() == u'"' || u.back() == u'"') {
        const qsizetype quotes = u.count(u'"');
        if (u.front() == u'"' && u.back() == u'"' && quotes == 2) {
            return u.sliced(1, n - 2).toString();
        }
        if (quotes % 2 == 1) {
            return u.front() == u'"' ? u.sliced(1).toString() : u.first(n - 1).toString();
        }
    }
    // Depth counting finds the partner of the outer bracket. In "(a) and (b)" the first closes at
    // 2, not at the last index 10, so nothing is removed; "((a)" never returns to depth 0 and
    // loses its first unit.
    for (const BracketPair& pair : bracketPairs) {
        if (u.front() == QChar(pair.open)) {
            int depth = 0;
            qsizetype closedAt = -1;
            for (qsizetype k = 0; k < n; ++k) {
                if (u[k] == QChar(pair.open)) {
                    ++depth;
                } else if (u[k] == QChar(pair.close)) {
                    --depth;
                }
                if (depth == 0) {
                    closedAt = k;
                    break;
                }
            }
            if (closedAt == n - 1) {
                return u.sliced(1, n - 2).toString();
            }
            if (closedAt < 0) {
                return u.sliced(1).toString();
            }
        }
        // The same count from the end, for a closing bracket without a partner: "a)" becomes "a".
        if (u.back() == QChar(pair.close)) {
            int depth = 0;
            bool closed = false;
            for (qsizetype k = n - 1; k >= 0; --k) {
                if (u[k] == QChar(pair.close)) {
                    ++depth;
                } else if (u[k] == QChar(pair.open)) {
                    --depth;
                }
                if (depth == 0) {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                return u.first(n - 1).toString();
            }
        }
    }
    return u.toString();
}

// Removing one layer can bare more separators or brackets, so both steps repeat: '("Yes",)' gives
// '"Yes",', then '"Yes"', then 'Yes'. Each further round shortens the text, so the loop ends.
QString OcrText::trimSelection(QStringView text)
{
    QString current = trimStripTrim(text);
    while (!current.isEmpty()) {
        const QString unwrapped = unwrapOnce(current);
        if (unwrapped.size() == current.size()) {
            break;
        }
        current = trimStripTrim(unwrapped);
    }
    return current;
}

std::optional<OcrSelection> OcrText::selectionInRect(const OcrLines& lines, const WordChecker* checker, const Box& rect,
                                                     double padding)
{
    return selectionInRect(OcrLayout::Layout(lines), checker, rect, padding);
}

std::optional<OcrSelection> OcrText::selectionAtPoint(const OcrLines& lines, const WordChecker* checker, QPointF point)
{
    return selectionAtPoint(OcrLayout::Layout(lines), checker, point);
}

std::optional<OcrSelection> OcrText::selectionBetween(const OcrLines& lines, const OcrWord& anchor, QPointF point,
                                                      const WordChecker* checker)
{
    return selectionBetween(OcrLayout::Layout(lines), anchor, point, checker);
}

std::optional<OcrSelection> OcrText::selectionInRect(const OcrLayout::Layout& layout, const WordChecker* checker,
                                                     const Box& rect, double padding)
{
    const Box snapped = OcrLayout::snapRect(layout.lines(), rect, padding);
    return assemble(layout.paragraphs(), checker, [&](const OcrWord& word) {
        const Box& box = word.box();
        return rect.contains(QPointF(box.midX(), box.midY())) || snapped.contains(box);
    });
}

// Words are compared by address, so another word with the same text is not selected along with the
// hit.
std::optional<OcrSelection> OcrText::selectionAtPoint(const OcrLayout::Layout& layout, const WordChecker* checker,
                                                      QPointF point)
{
    const OcrWordPtr hit = OcrLayout::wordAt(layout, point);
    if (!hit) {
        return std::nullopt;
    }
    return assemble(layout.paragraphs(), checker, [&](const OcrWord& word) { return &word == hit.get(); });
}

std::optional<OcrSelection> OcrText::selectionBetween(const OcrLayout::Layout& layout, const OcrWord& anchor,
                                                      QPointF point, const WordChecker* checker)
{
    const std::vector<OcrWordPtr> between = OcrLayout::wordsBetween(layout, anchor, point);
    if (between.empty()) {
        return std::nullopt;
    }
    // A set because the predicate asks about many words of the layout; between keeps the
    // pointed-to words alive until assemble returns.
    QSet<const OcrWord*> set;
    set.reserve(qsizetype(between.size()));
    for (const OcrWordPtr& word : between) {
        set.insert(word.get());
    }
    return assemble(layout.paragraphs(), checker, [&](const OcrWord& word) { return set.contains(&word); });
}

} // namespace vantrop
