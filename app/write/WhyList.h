// What the change list under a checked text shows: its title and kinds, the keep-all control, and one entry per
// sentence header and per change row, read from a write result model.
#pragma once

#include "app/write/WriteResultModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// `entries` holds, in display order, sentence headers
//   {header: true, hasGroup, group, labelKey, labelArgs, sentence, changes (still applied, for asking), star}
// (`star` as sentenceStarState, empty when the sentence cannot be saved) and change rows
//   {header: false, index, ordinal, indented, kind, isError, undone, changeText (styled text), note, keepable,
//    savedWithSentence, kept, keptCount, keeping, translation, starred, starring, undoable}.
// The change text is built from escaped pieces in the given colours; nothing of a change is read as markup.
class WhyList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::WriteResultModel* check READ check WRITE setCheck NOTIFY checkChanged FINAL)
    Q_PROPERTY(QColor oldColor MEMBER m_oldColor WRITE setOldColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor newColor MEMBER m_newColor WRITE setNewColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor fromColor MEMBER m_fromColor WRITE setFromColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QColor mutedColor MEMBER m_mutedColor WRITE setMutedColor NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QString addLabel MEMBER m_addLabel WRITE setAddLabel NOTIFY stylesChanged FINAL)
    Q_PROPERTY(QString removeLabel MEMBER m_removeLabel WRITE setRemoveLabel NOTIFY stylesChanged FINAL)
    // A result that is not clean, with at least one listed change.
    Q_PROPERTY(bool shown READ shown NOTIFY listChanged FINAL)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY listChanged FINAL)
    // The number of listed changes, and of the sentence sections among them (0 without sentence groups).
    Q_PROPERTY(int count READ count NOTIFY listChanged FINAL)
    Q_PROPERTY(int sentenceCount READ sentenceCount NOTIFY listChanged FINAL)
    // The names of the listed changes' kinds (the pack's name of a known kind, else the server's word), each once,
    // joined with " · ".
    Q_PROPERTY(QString kinds READ kinds NOTIFY listChanged FINAL)
    // The change indexes keep-all keeps; whether any of them is being kept; how many changes are kept.
    Q_PROPERTY(QVariantList keepRemaining READ keepRemaining NOTIFY listChanged FINAL)
    Q_PROPERTY(bool keepBusy READ keepBusy NOTIFY listChanged FINAL)
    Q_PROPERTY(int keptTotal READ keptTotal NOTIFY listChanged FINAL)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY listChanged FINAL)
    // An entry with every key at its empty value (for a delegate whose entry is gone).
    Q_PROPERTY(QVariantMap blank READ blank CONSTANT FINAL)
public:
    explicit WhyList(QObject* parent = nullptr);

    WriteResultModel* check() const { return m_check; }
    void setCheck(WriteResultModel* check);
    void setOldColor(const QColor& c) { setStyle(m_oldColor, c); }
    void setNewColor(const QColor& c) { setStyle(m_newColor, c); }
    void setFromColor(const QColor& c) { setStyle(m_fromColor, c); }
    void setMutedColor(const QColor& c) { setStyle(m_mutedColor, c); }
    void setAddLabel(const QString& label);
    void setRemoveLabel(const QString& label);

    bool shown() const { return m_shown; }
    QString titleKey() const { return m_titleKey; }
    int count() const { return m_count; }
    int sentenceCount() const { return m_sentenceCount; }
    QString kinds() const { return m_kinds; }
    QVariantList keepRemaining() const { return m_keepRemaining; }
    bool keepBusy() const { return m_keepBusy; }
    int keptTotal() const { return m_keptTotal; }
    QVariantList entries() const { return m_entries; }
    static QVariantMap blank();

Q_SIGNALS:
    void checkChanged();
    void stylesChanged();
    void listChanged();

private:
    void setStyle(QColor& member, const QColor& value);
    void refresh();
    QString changeText(const QString& from, const QString& to, bool hasDiff) const;

    QPointer<WriteResultModel> m_check;
    QMetaObject::Connection m_connection;
    QColor m_oldColor;
    QColor m_newColor;
    QColor m_fromColor;
    QColor m_mutedColor;
    QString m_addLabel;
    QString m_removeLabel;

    bool m_shown = false;
    QString m_titleKey;
    int m_count = 0;
    int m_sentenceCount = 0;
    QString m_kinds;
    QVariantList m_keepRemaining;
    bool m_keepBusy = false;
    int m_keptTotal = 0;
    QVariantList m_entries;
};

} // namespace vantrop
