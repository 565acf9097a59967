// Writes the checked text of a write result, with its marks, into a QML TextEdit's document:
// `MarkedText { check: model; showMarks: true; document: edit.textDocument; insertedColor: Ui.Palette.success ... }`.
#pragma once

#include "app/write/MarkRuns.h"
#include "app/write/WriteResultModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace vantrop {

// The text is set as runs with their colours, never parsed as markup; the runs' lines (strikethrough, dotted
// underline) are `decorations`, drawn by MarkLines. Without a word diff each replacement is highlighted
// at its first occurrence; with one and `showMarks` the marks of every hunk show, without marks the text reads as
// the user would get it.
class MarkedText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::WriteResultModel* check READ check WRITE setCheck NOTIFY checkChanged FINAL)
    Q_PROPERTY(bool showMarks READ showMarks WRITE setShowMarks NOTIFY showMarksChanged FINAL)
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged FINAL)
    Q_PROPERTY(QColor insertedColor MEMBER m_insertedColor WRITE setInsertedColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor insertedFill MEMBER m_insertedFill WRITE setInsertedFill NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor removedColor MEMBER m_removedColor WRITE setRemovedColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor removedFill MEMBER m_removedFill WRITE setRemovedFill NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor revertedColor MEMBER m_revertedColor WRITE setRevertedColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor highlightColor MEMBER m_highlightColor WRITE setHighlightColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor highlightFill MEMBER m_highlightFill WRITE setHighlightFill NOTIFY stylesChanged FINAL)
    Q_PROPERTY(qreal lineSpacing MEMBER m_lineSpacing WRITE setLineSpacing NOTIFY stylesChanged FINAL)
    // What the paragraph reads.
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)
public:
    explicit MarkedText(QObject* parent = nullptr);

    WriteResultModel* check() const { return m_check; }
    void setCheck(WriteResultModel* check);
    bool showMarks() const { return m_showMarks; }
    void setShowMarks(bool show);
    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    void setInsertedColor(const QColor& c) { setStyle(m_insertedColor, c); }
    void setInsertedFill(const QColor& c) { setStyle(m_insertedFill, c); }
    void setRemovedColor(const QColor& c) { setStyle(m_removedColor, c); }
    void setRemovedFill(const QColor& c) { setStyle(m_removedFill, c); }
    void setRevertedColor(const QColor& c) { setStyle(m_revertedColor, c); }
    void setHighlightColor(const QColor& c) { setStyle(m_highlightColor, c); }
    void setHighlightFill(const QColor& c) { setStyle(m_highlightFill, c); }
    void setLineSpacing(qreal spacing);
    QString text() const { return m_text; }

    // The runs the model's result shows.
    static QList<MarkRun> runsFor(const WriteResultModel& check, bool showMarks);

    // A run drawn with a line of its own (removed: struck through, reverted: dotted underline), in document
    // positions [start, end).
    struct Decoration {
        qsizetype start = 0;
        qsizetype end = 0;
        MarkStyle style = MarkStyle::plain;

        bool operator==(const Decoration&) const = default;
    };
    const QList<Decoration>& decorations() const { return m_decorations; }

Q_SIGNALS:
    void checkChanged();
    void showMarksChanged();
    void documentChanged();
    void stylesChanged();
    void textChanged();

private:
    void setStyle(QColor& member, const QColor& value);
    void refresh();
    void write(QTextDocument& document, const QList<MarkRun>& runs) const;

    QPointer<WriteResultModel> m_check;
    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_checkConnection;
    bool m_showMarks = true;
    QColor m_insertedColor;
    QColor m_insertedFill;
    QColor m_removedColor;
    QColor m_removedFill;
    QColor m_revertedColor;
    QColor m_highlightColor;
    QColor m_highlightFill;
    qreal m_lineSpacing = 0;
    QString m_text;
    QList<Decoration> m_decorations;
};

} // namespace vantrop
