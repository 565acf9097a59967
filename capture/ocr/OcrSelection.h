#pragma once

#include "capture/ocr/Box.h"
#include "capture/ocr/OcrLine.h"

#include <QHashFunctions>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace vantrop {

class WordChecker;

namespace OcrLayout {
class Layout;
}

// What the user marked among recognised words: the cleaned text (never empty), the sentence around it (or the
// text itself), the union of the selected words' boxes, their number, and the first and last selected box in
// reading order.
struct OcrSelection {
    QString text;
    QString context;
    Box bounds;
    qint64 wordCount = 0;
    Box first;
    Box last;

    // Texts compare as canonically equivalent Unicode text.
    bool operator==(const OcrSelection& other) const;
};

// Hashes the six fields in order, consistent with ==.
size_t qHash(const OcrSelection& selection, size_t seed = 0);

namespace OcrText {

// The words whose centre lies in the drag rectangle, or whose whole box lies in the rectangle snapped with the
// padding; none when no word is selected or the cleaned text is empty. A null checker keeps every line-end hyphen.
std::optional<OcrSelection> selectionInRect(const OcrLines& lines, const WordChecker* checker, const Box& rect,
                                            double padding);

// The word under the point, or none.
std::optional<OcrSelection> selectionAtPoint(const OcrLines& lines, const WordChecker* checker, QPointF point);

// The words from the anchor to the point in reading order, or none.
std::optional<OcrSelection> selectionBetween(const OcrLines& lines, const OcrWord& anchor, QPointF point,
                                             const WordChecker* checker);

// The three selections over a layout made once for the recognition, as a drag asks them on every pointer move.
std::optional<OcrSelection> selectionInRect(const OcrLayout::Layout& layout, const WordChecker* checker,
                                            const Box& rect, double padding);
std::optional<OcrSelection> selectionAtPoint(const OcrLayout::Layout& layout, const WordChecker* checker,
                                             QPointF point);
std::optional<OcrSelection> selectionBetween(const OcrLayout::Layout& layout, const OcrWord& anchor, QPointF point,
                                             const WordChecker* checker);

// A word of a joined text and the units it occupies (end excluded).
struct Span {
    const OcrWord* word;
    qsizetype start;
    qsizetype end;
};

// The lines' words joined with single spaces into one line of text; a word hyphenated across a line end is joined
// without a space, and loses its hyphen when the checker knows the joined letters. Words whose trimmed text is
// empty get no span.
struct JoinedText {
    QString text;
    std::vector<Span> spans;
};
JoinedText joinWords(const OcrLines& lines, const WordChecker* checker);

// The sentence of the joined text around the units from start to end, trimmed, with its end mark and closing
// marks.
QString sentenceAround(QStringView text, qsizetype start, qsizetype end);

// The text with one enclosing pair of quotes or brackets removed, or one unmatched quote or bracket at an end.
QString unwrapOnce(QStringView text);

// The text trimmed of list separators and of enclosing or unmatched quotes and brackets at its ends.
QString trimSelection(QStringView text);

} // namespace OcrText

} // namespace vantrop
