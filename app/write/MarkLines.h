// The line styles of a result's marks, drawn over the TextEdit that shows them: a single strikethrough through
// removed words and a dotted underline under undone ones, each in its run's text colour. (Qt Quick's text nodes
// draw no dotted lines.) `MarkLines { anchors.fill: edit; marks: markedText }`.
#pragma once

#include "app/write/MarkedText.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace vantrop {

class MarkLines : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::MarkedText* marks READ marks WRITE setMarks NOTIFY marksChanged FINAL)
public:
    explicit MarkLines(QQuickItem* parent = nullptr);

    MarkedText* marks() const { return m_marks; }
    void setMarks(MarkedText* marks);

    void paint(QPainter* painter) override;

    struct Segment {
        QLineF line;
        MarkStyle style = MarkStyle::plain;
        QColor color;
    };
    // The lines to draw for the decorated runs of `document`, in its coordinates: one per run and text line.
    static QList<Segment> segments(QTextDocument& document, const QList<MarkedText::Decoration>& decorations);

Q_SIGNALS:
    void marksChanged();

private:
    void attach();

    QPointer<MarkedText> m_marks;
    QPointer<QTextDocument> m_document;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vantrop
