// What the origin row of an ask entry shows: its icon, its line, its tool tip and accessible name, and whether the
// line may wrap.
#pragma once

#include "app/ask/AskEntry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class AskOriginRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::AskEntry* entry READ entry WRITE setEntry NOTIFY changed FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY changed FINAL)
    Q_PROPERTY(QString line READ line NOTIFY changed FINAL)
    Q_PROPERTY(QString tip READ tip NOTIFY changed FINAL)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed FINAL)
    Q_PROPERTY(bool wraps READ wraps NOTIFY changed FINAL)
public:
    explicit AskOriginRow(QObject* parent = nullptr);

    AskEntry* entry() const { return m_entry; }
    void setEntry(AskEntry* entry);

    // rotateCw for a redone entry, else by origin: keyboard, clipboard (pasted and pasteButton), scanText, copy,
    // spellCheck.
    QString icon() const;
    // A redone entry: "ask.redone" with the caption of its card (the choice caption without one); a standalone
    // one: "ask.source.standalone", " · " and the text; else the text.
    QString line() const;
    // The text of the origin's key ("ask.origin.redone" for a redone entry).
    QString tip() const;
    // The tool tip, ": " and the entry's text.
    QString accessibleName() const;
    // A redone entry, or one whose source is open, shows every line; others one truncated line.
    bool wraps() const;

    static QString iconFor(AskOrigin origin, bool redone);
    static QString tipKey(AskOrigin origin, bool redone);

Q_SIGNALS:
    void changed();

private:
    QPointer<AskEntry> m_entry;
    QMetaObject::Connection m_watch;
};

} // namespace vantrop
