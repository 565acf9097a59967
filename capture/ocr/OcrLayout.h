#pragma once

#include "capture/ocr/Box.h"
#include "capture/ocr/OcrLine.h"

#include <QHash>
#include <QPointF>

#include <optional>
#include <vector>

// Reading order of recognised lines and the pointer queries over them. Pure functions of their arguments; every
// box and point is in the captured image's pixels (origin top left, y downward). Words are found by identity.
namespace vantrop::OcrLayout {

// Lines that belong together, in reading order, with the union of their boxes (the zero box for none).
struct Paragraph {
    OcrLines lines;
    Box box;

    Paragraph() = default;
    explicit Paragraph(OcrLines paragraphLines);
};

// A paragraph with the id of the column it was read from.
struct ColumnParagraph {
    Paragraph paragraph;
    int columnId = 0;
};

// The lines without the words whose boxes are not finite or have a negative size; a line left without words is
// dropped, and a line that keeps every word is passed on as the same object. The reading order, the pointer
// queries and Layout start with it.
OcrLines usableLines(const OcrLines& lines);

// The lines with each line split into new lines at a word gap that is wide for its text height and for its other
// gaps; an unsplit line is passed on as the same object. Input order is kept.
OcrLines splitLines(const OcrLines& lines);

// The paragraphs of the (again split) lines in reading order: columns left to right, blocks top to bottom.
std::vector<ColumnParagraph> columnParagraphs(const OcrLines& lines);

// columnParagraphs() without the column ids.
std::vector<Paragraph> paragraphs(const OcrLines& lines);

// Every word of every line of columnParagraphs(), in order.
std::vector<OcrWordPtr> readingOrderWords(const std::vector<ColumnParagraph>& paragraphs);

// The rectangle grown to cover, with the padding, every word whose centre it holds.
Box snapRect(const OcrLines& lines, const Box& rect, double padding);

// The word nearest to the point within a small tolerance around the word boxes, or null; the first of equally
// near words wins.
OcrWordPtr wordAt(const OcrLines& lines, QPointF point);

// The words in reading order from the anchor to the word under the point, or to where the point falls among the
// lines of the anchor's column; empty when the anchor is not a word of the lines.
std::vector<OcrWordPtr> wordsBetween(const OcrLines& lines, const OcrWord& anchor, QPointF point);

// The reading order of one recognition and what the pointer queries over it need, computed once: a drag asks
// wordsBetween on every pointer move.
class Layout {
public:
    explicit Layout(const OcrLines& lines);

    // usableLines() of the lines given.
    const OcrLines& lines() const { return m_lines; }
    const std::vector<ColumnParagraph>& columnParagraphs() const { return m_columnParagraphs; }
    const std::vector<Paragraph>& paragraphs() const { return m_paragraphs; }
    // readingOrderWords() of the column paragraphs.
    const std::vector<OcrWordPtr>& words() const { return m_words; }
    // The word's place in words(), or none for a word of other lines.
    std::optional<std::size_t> indexOf(const OcrWord& word) const;

    // A line of a column paragraph and the place of its first word in words().
    struct PlacedLine {
        const OcrLine* line;
        std::size_t firstWord;
    };
    // The lines of a column in reading order; empty for an unknown id.
    const std::vector<PlacedLine>& columnLines(int columnId) const;
    // The column of the word at a place in words().
    int columnOf(std::size_t wordIndex) const { return m_wordColumns[wordIndex]; }
    // How far around a word box a point still hits it.
    double hitTolerance() const { return m_hitTolerance; }

private:
    OcrLines m_lines;
    std::vector<ColumnParagraph> m_columnParagraphs;
    std::vector<Paragraph> m_paragraphs;
    std::vector<OcrWordPtr> m_words;
    std::vector<int> m_wordColumns;
    QHash<const OcrWord*, std::size_t> m_wordIndex;
    QHash<int, std::vector<PlacedLine>> m_columnLines;
    double m_hitTolerance = 0;
};

// wordAt() and wordsBetween() over a layout, without laying the lines out again.
OcrWordPtr wordAt(const Layout& layout, QPointF point);
std::vector<OcrWordPtr> wordsBetween(const Layout& layout, const OcrWord& anchor, QPointF point);

} // namespace vantrop::OcrLayout
