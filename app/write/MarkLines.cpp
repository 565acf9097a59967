/*
 * Turns the decorated character ranges of a MarkedText into line segments and paints them over the
 * text. The geometry is worked out from the document's own layout at every paint, so nothing is
 * cached that could go stale. The connections made in attach() only schedule repaints, and they
 * are rebuilt when the marks or their document change.
 */
#include "app/write/MarkLines.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vantrop {

MarkLines::MarkLines(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void MarkLines::setMarks(MarkedText* marks)
{
    if (marks == m_marks)
        return;
    m_marks = marks;
    attach();
    Q_EMIT marksChanged();
    update();
}

// Drops all earlier connections first, so calling it again never doubles a repaint or leaves one
// tied to an old document.
void MarkLines::attach()
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (!m_marks)
        return;
    m_connections.append(connect(m_marks, &MarkedText::textChanged, this, [this] { update(); }));
    m_connections.append(connect(m_marks, &MarkedText::stylesChanged, this, [this] { update(); }));
    // Only reconnects. MarkedText announces a new document before writing into it, so the write's
    // contentsChanged then triggers the repaint.
    m_connections.append(connect(m_marks, &MarkedText::documentChanged, this, [this] { attach(); }));
    QQuickTextDocument* quick = m_marks->document();
    m_document = quick ? quick->textDocument() : nullptr;
    if (!m_document)
        return;
    m_connections.append(connect(m_document, &QTextDocument::contentsChanged, this, [this] { update(); }));
    // Layout signals cover what leaves the characters alone, such as a new width that wraps the
    // lines differently.
    if (QAbstractTextDocumentLayout* layout = m_document->documentLayout()) {
        m_connections.append(connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { update(); }));
        m_connections.append(
            connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { update(); }));
    }
}

QList<MarkLines::Segment> MarkLines::segments(QTextDocument& document, const QList<MarkedText::Decoration>& decorations)
{
    QList<Segment> segments;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (const MarkedText::Decoration& decoration : decorations) {
        // A range may span several paragraphs; its end is exclusive, so a block starting exactly
        // there is not visited.
        for (QTextBlock block = document.findBlock(int(decoration.start));
             block.isValid() && block.position() < decoration.end; block = block.next()) {
            const QTextLayout* text = block.layout();
            if (!text)
                continue;
            const QPointF origin = layout->blockBoundingRect(block).topLeft();
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                const qsizetype lineStart = block.position() + line.textStart();
                // Clips the range to this line. With a range of 3 to 12 and lines covering 0 to 8
                // and 8 to 15, the parts are 3 to 8 and 8 to 12. A line outside the range gives
                // from >= to and is skipped.
                const qsizetype from = std::max(decoration.start, lineStart);
                const qsizetype to = std::min(decoration.end, lineStart + line.textLength());
                if (from >= to)
                    continue;
                QTextCursor at(&document);
                // charFormat() describes the character before the cursor, so the cursor goes one
                // past the run's first character. At `from` itself it could return the preceding
                // run's font and colour.
                at.setPosition(int(from) + 1);
                const QTextCharFormat run = at.charFormat();
                const QFontMetricsF metrics(run.font());
                const qreal baseline = origin.y() + line.y() + line.ascent();
                // y grows downwards: the strikeout position is subtracted to rise above the
                // baseline, the underline position added to go below it.
                const qreal y = decoration.style == MarkStyle::removed ? baseline - metrics.strikeOutPos()
                                                                       : baseline + metrics.underlinePos() + 1;
                // Line positions count from the start of the block, those of the range from the
                // start of the document, hence the subtraction.
                const qreal x1 = origin.x() + line.cursorToX(int(from - block.position()));
                const qreal x2 = origin.x() + line.cursorToX(int(to - block.position()));
                segments.append({QLineF(x1, y, x2, y), decoration.style, run.foreground().color()});
            }
        }
    }
    return segments;
}

void MarkLines::paint(QPainter* painter)
{
    if (!m_marks || !m_document)
        return;
    for (const Segment& segment : segments(*m_document, m_marks->decorations())) {
        QPen pen(segment.color);
        pen.setWidthF(1);
        // A square cap would lengthen each dash at both ends and close up the dots.
        pen.setCapStyle(Qt::FlatCap);
        // Dash lengths are in pen widths: one pixel drawn, two left blank.
        if (segment.style == MarkStyle::reverted)
            pen.setDashPattern({1, 2});
        painter->setPen(pen);
        // On the pixel grid: a one-pixel line through the middle of a pixel row.
        const qreal y = std::floor(segment.line.y1()) + 0.5;
        painter->drawLine(QPointF(segment.line.x1(), y), QPointF(segment.line.x2(), y));
    }
}

} // namespace vantrop
