// The result of one writing check and what the user did to it: put-back words, kept, starred and saved items.
#pragma once

#include "app/write/WhyPanel.h"
#include "app/write/WriteSaves.h"
#include "core/foundation/JSONValue.h"
#include "core/writing/SentenceGroups.h"
#include "core/writing/WordDiff.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace vantrop {

class UserDefaults;

// Main thread only. The reverted hunks and the saves are of the current result only and are emptied by apply() and
// reset(). Change indexes are positions in result()->changes, hunk indexes positions in diff()->hunks().
class WriteResultModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the writing box, the auto pop-up card or a grammar card")
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged FINAL)
    Q_PROPERTY(QString corrected READ corrected NOTIFY resultChanged FINAL)
    Q_PROPERTY(QString resultFor READ resultFor NOTIFY resultChanged FINAL)
    Q_PROPERTY(QString resultMode READ resultModeName NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool isEnglish READ isEnglish NOTIFY resultChanged FINAL)
    // The result's language tag ("und" when the server gave none); empty without a result.
    Q_PROPERTY(QString language READ language NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool hasDiff READ hasDiff NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool isClean READ isClean NOTIFY resultChanged FINAL)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged FINAL)
    // Every change: {index, from, to, kind, note, severity, group (-1 for none), outputStart and outputEnd (its range
    // in the corrected text, -1 for none), codes}.
    Q_PROPERTY(QVariantList changes READ changeItems NOTIFY resultChanged FINAL)
    // The changes listed to the user, same shape.
    Q_PROPERTY(QVariantList visibleChanges READ visibleChangeItems NOTIFY resultChanged FINAL)
    // The corrected text in display pieces: {text, hunk (-1 for plain text), oldText, newText, change (the owning
    // change or -1), reverted}. Empty without a diff.
    Q_PROPERTY(QVariantList segments READ segmentItems NOTIFY segmentsChanged FINAL)
    Q_PROPERTY(QString finalText READ finalTextOrEmpty NOTIFY segmentsChanged FINAL)
    Q_PROPERTY(QVariantList reverted READ revertedItems NOTIFY revertedChanged FINAL)
    Q_PROPERTY(QVariantList undoneChanges READ undoneItems NOTIFY revertedChanged FINAL)
    // The user's keeps, stars and sentence saves of this result.
    Q_PROPERTY(vantrop::WriteSaves* saves READ saves CONSTANT FINAL)
    // The open state of the change list.
    Q_PROPERTY(vantrop::WhyPanel* whyPanel READ whyPanel CONSTANT FINAL)
    // Two or more sentences with groups: the change list shows sentence sections.
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY resultChanged FINAL)
    // The sections of the visible changes: {group (-1 for the section of changes without one), sentence,
    // correctedText, keptSentence, meaning, changes}.
    Q_PROPERTY(QVariantList sections READ sectionItems NOTIFY changed FINAL)
public:
    // `defaults` keeps the why panel's open state and the sentence hint flag; it must outlive the model. Without one
    // (tests) both live in this model only.
    explicit WriteResultModel(UserDefaults* defaults = nullptr, QObject* parent = nullptr);
    ~WriteResultModel() override;

    // ---- state ----
    const std::optional<WriteResult>& result() const { return m_result; }
    bool hasResult() const { return m_result.has_value(); }
    QString corrected() const { return m_result ? m_result->corrected : QString(); }
    const QString& resultFor() const { return m_resultFor; }
    WriteMode resultMode() const { return m_resultMode; }
    QString resultModeName() const;
    bool isEnglish() const { return m_isEnglish; }
    QString language() const { return m_result ? m_result->language : QString(); }
    const std::optional<WordDiff>& diff() const { return m_diff; }
    bool hasDiff() const { return m_diff.has_value(); }
    const QList<int>& hunkOwner() const { return m_hunkOwner; }
    const QSet<int>& reverted() const { return m_reverted; }
    const QString& recordId() const { return m_recordId; }
    quint64 generation() const { return m_generation; }
    WriteSaves* saves() const { return m_saves; }
    WhyPanel* whyPanel() const { return m_whyPanel; }

    // ---- results ----
    // No result; per-result state emptied; generation advanced. Mode, language flag, record id and whyOpen stay.
    void reset();
    // Shows `result` for `text` (the whole text; the service checked WriteService::clipText of it) in `mode`:
    // per-result state emptied, a new record id, generation advanced, the language flag and, for English fix
    // results with changes, the word diff with its hunk owners. Change ranges that do not fit the checked or the
    // corrected text are dropped, and so are groups whose ranges do not fit.
    void apply(WriteResult result, QString text, WriteMode mode);
    // The reverted hunks and kept changes of another model that shows the same result (applied with the same
    // result, text and mode); indexes outside this result are dropped.
    void takeMarks(const WriteResultModel& source);

    // ---- derived ----
    // A present English fix result without changes whose corrected text equals the checked text up to white space.
    bool isClean() const;
    // The partial-check note for texts over 2000 units, else the truncated note, else none.
    std::optional<QString> notice() const;
    // Hunk indexes owned by the change, ascending.
    Q_INVOKABLE QList<int> hunks(int change) const;
    // The change owns at least one hunk and all of them are reverted.
    Q_INVOKABLE bool isUndone(int change) const;
    QSet<int> undoneChanges() const;
    // Puts every hunk of the change back, or, when all are back already, restores them. Nothing for a change
    // without hunks.
    Q_INVOKABLE void toggleUndo(int change);
    // The text to write back: the checked part with the reverted hunks put back, then the unchecked tail; the
    // checked text exactly when clean; none without a result.
    std::optional<QString> finalText() const;
    // The changes listed to the user with their indexes (without a diff, a change that rewrites the whole text is
    // left out).
    QList<std::pair<int, WriteChange>> visibleChanges() const;
    QList<SentenceGroups::Section> sections() const;
    // The writing record of the current state, none without a result or a non-empty final text.
    std::optional<JSONValue> recordJSON(WriteScene scene, const std::optional<QString>& app) const;

    bool hasGroups() const { return m_result && m_result->hasGroups(); }

    // Queries for views (false outside the current result).
    Q_INVOKABLE bool isReverted(int hunk) const { return m_reverted.contains(hunk); }

Q_SIGNALS:
    void resultChanged();
    void noticeChanged(); // with the result, and with the interface language
    void segmentsChanged();
    void revertedChanged();
    // After any of the above, and after any change of the saves or the why panel.
    void changed();

private:
    QString noticeText() const { return notice().value_or(QString()); }
    QString finalTextOrEmpty() const { return finalText().value_or(QString()); }
    QVariantList changeItems() const;
    QVariantList visibleChangeItems() const;
    QVariantList segmentItems() const;
    QVariantList revertedItems() const;
    QVariantList undoneItems() const;
    QVariantList sectionItems() const;

    void clearPerResult();

    std::optional<WriteResult> m_result;
    QString m_resultFor;
    WriteMode m_resultMode = WriteMode::fix;
    bool m_isEnglish = true;
    std::optional<WordDiff> m_diff;
    QList<int> m_hunkOwner;
    QSet<int> m_reverted;
    QString m_recordId;
    quint64 m_generation = 0;
    WriteSaves* m_saves;
    WhyPanel* m_whyPanel;
};

} // namespace vantrop
