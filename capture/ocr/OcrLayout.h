#pragma once

#include "capture/ocr/Box.h"
#include "capture/ocr/OcrLine.h"

#include <QPointF>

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

} // namespace vantrop::OcrLayout
