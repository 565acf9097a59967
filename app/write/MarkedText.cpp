/*
 * Renders a check's result into a text document and records which character ranges need a drawn
 * line. Every setter that changes something emits its signal and then calls refresh(), the one
 * place where runs, document, decorations and text are brought in step. The same runs feed all of
 * them, so decoration offsets match document positions. Colours go into the document as character
 * formats, while strikethroughs and dotted underlines are left to whoever reads the decorations.
 */
#include "app/write/MarkedText.h"

#include "app/write/WriteResultModel.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace vantrop {

MarkedText::MarkedText(QObject* parent) : QObject(parent) {}

void MarkedText::setCheck(WriteResultModel* check)
{
    if (check == m_check)
        return;
    // Cuts the previous check off, so its later changes can't refresh this object. A null check
    // leads to empty runs, which clears the document.
    disconnect(m_checkConnection);
    m_check = check;
    if (check)
        m_checkConnection = connect(check, &WriteResultModel::segmentsChanged, this, &MarkedText::refresh);
    Q_EMIT checkChanged();
    refresh();
}

void MarkedText::setShowMarks(bool show)
{
    if (show == m_showMarks)
        return;
    m_showMarks = show;
    Q_EMIT showMarksChanged();
    refresh();
}

void MarkedText::setDocument(QQuickTextDocument* document)
{
    if (document == m_document)
        return;
    m_document = document;
    // Emitted before the refresh so that listeners can connect to the new document and then see it
    // being filled.
    Q_EMIT documentChanged();
    refresh();
}

// Takes the colour member by reference, so one function serves the colour setters with the same
// compare, signal and refresh.
void MarkedText::setStyle(QColor& member, const QColor& value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT stylesChanged();
    refresh();
}

void MarkedText::setLineSpacing(qreal spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    Q_EMIT stylesChanged();
    refresh();
}

// Picks one of three renderings. Without a word diff the replacements are highlighted whatever
// showMarks says; with one, the text is either a single plain run or fully marked. No result gives
// no runs.
QList<MarkRun> MarkedText::runsFor(const WriteResultModel& check, bool showMarks)
{
    const std::optional<WriteResult>& result = check.result();
    if (!result)
        return {};
    const std::optional<WordDiff>& diff = check.diff();
    if (!diff) {
        QStringList replacements;
        for (const auto& [index, change] : check.visibleChanges())
            replacements.append(change.to);
        return highlightedRuns(result->corrected, replacements);
    }
    if (!showMarks) {
        const QString plain = diff->revert(check.reverted());
        return plain.isEmpty() ? QList<MarkRun>() : QList<MarkRun>{{plain, MarkStyle::plain}};
    }
    return markedRuns(*diff, check.reverted());
}

void MarkedText::refresh()
{
    const QList<MarkRun> runs = m_check ? runsFor(*m_check, m_showMarks) : QList<MarkRun>();
    // The document is rewritten even when the text stays equal, since a colour or a mark's style
    // may be all that changed.
    if (m_document && m_document->textDocument())
        write(*m_document->textDocument(), runs);
    m_decorations.clear();
    // Offsets accumulate over all runs, but only removed and reverted ones are recorded. For "I "
    // plain, "has" removed, " " plain and "have" inserted, the one decoration covers 2 to 5.
    qsizetype position = 0;
    for (const MarkRun& run : runs) {
        if (run.style == MarkStyle::removed || run.style == MarkStyle::reverted)
            m_decorations.append({position, position + run.text.size(), run.style});
        position += run.text.size();
    }
    const QString text = runsText(runs);
    // Comes last, so a listener finds the document and decorations already matching the new text.
    if (text != m_text) {
        m_text = text;
        Q_EMIT textChanged();
    }
}

void MarkedText::write(QTextDocument& document, const QList<MarkRun>& runs) const
{
    QTextCursor cursor(&document);
    // Groups clearing, inserting and spacing into one edit, so the document reports a single
    // change and not each half-built state.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Clearing leaves one empty block, which could still carry character formatting from the
    // previous content.
    cursor.setBlockCharFormat(QTextCharFormat());
    for (const MarkRun& run : runs) {
        // Starts empty for each run, so plain text doesn't inherit the colours of the mark before
        // it.
        QTextCharFormat format;
        switch (run.style) {
        case MarkStyle::plain:
            break;
        case MarkStyle::inserted:
            format.setForeground(m_insertedColor);
            format.setBackground(m_insertedFill);
            break;
        case MarkStyle::removed:
            format.setForeground(m_removedColor);
            format.setBackground(m_removedFill);
            break;
        case MarkStyle::reverted:
            format.setForeground(m_revertedColor);
            break;
        case MarkStyle::highlighted:
            format.setForeground(m_highlightColor);
            format.setBackground(m_highlightFill);
            break;
        }
        cursor.insertText(run.text, format);
    }
    QTextBlockFormat spacing;
    spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    // Selects everything again because inserted line breaks may have made several blocks, each
    // needing the spacing. Merging leaves their other block properties alone.
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(spacing);
    cursor.endEditBlock();
}

} // namespace vantrop
