// The result of one writing check and what the user did to it: put-back words, kept, starred and saved items.
#pragma once

#include "app/write/KeepOutcome.h"
#include "app/write/SentenceSaveOutcome.h"
#include "core/foundation/JSONValue.h"
#include "core/library/LibraryRecords.h"
#include "core/writing/GrammarKeep.h"
#include "core/writing/GrammarMessage.h"
#include "core/writing/GrammarNotesSource.h"
#include "core/writing/SentenceGroups.h"
#include "core/writing/WordDiff.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace vantrop {

class UserDefaults;

// Main thread only. Every set holds indexes of the current result only and is emptied by apply() and reset();
// keep, star and sentence save answers that arrive after either (or after the model is gone) are dropped without a
// completion or snack. Change indexes are positions in result()->changes, hunk indexes positions in diff()->hunks().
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
    Q_PROPERTY(QVariantList kept READ keptItems NOTIFY keptChanged FINAL)
    Q_PROPERTY(QVariantList keeping READ keepingItems NOTIFY keepingChanged FINAL)
    Q_PROPERTY(QVariantList starred READ starredItems NOTIFY starredChanged FINAL)
    Q_PROPERTY(QVariantList starring READ starringItems NOTIFY starringChanged FINAL)
    Q_PROPERTY(QVariantList savedSentences READ savedSentenceItems NOTIFY savedSentencesChanged FINAL)
    Q_PROPERTY(QVariantList savingSentences READ savingSentenceItems NOTIFY savingSentencesChanged FINAL)
    Q_PROPERTY(bool whyOpen READ whyOpen WRITE setWhyOpen NOTIFY whyOpenChanged FINAL)
    // Two or more sentences with groups: the change list shows sentence sections.
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY resultChanged FINAL)
    // The sections of the visible changes: {group (-1 for the section of changes without one), sentence,
    // correctedText, keptSentence, meaning, changes}.
    Q_PROPERTY(QVariantList sections READ sectionItems NOTIFY changed FINAL)
    // GrammarKeep::keepable of keepCandidates() and the kept changes: what a keep-all keeps now.
    Q_PROPERTY(QVariantList keepRemaining READ keepRemainingItems NOTIFY changed FINAL)
public:
    static constexpr const char* whyOpenKey = "writeBoxWhyOpen";
    static constexpr const char* sentenceHintKey = "grammarSentenceSaveHintShown";

    // The library save of a starred change: (term, before) → its SaveResult, failing with the save's error.
    using SaveTerm = std::function<QCoro::Task<SaveResult>(QString term, QString before)>;
    using Snack = std::function<void(QString text)>;
    // A save's confirmation with its result (the saved toast where the caller offers one).
    using Announce = std::function<void(SaveResult result, QString text)>;
    // The writing record to send; none stops the keep or save.
    using RecordProvider = std::function<std::optional<JSONValue>()>;
    // The change-question messages of the change indexes about to be kept.
    using MessagesProvider = std::function<QList<GrammarMessage>(const QList<int>& chosen)>;
    using KeepCompletion = std::function<void(KeepOutcome)>;
    using SentenceCompletion = std::function<void(SentenceSaveOutcome)>;

    // `defaults` keeps "writeBoxWhyOpen" and "grammarSentenceSaveHintShown"; it must outlive the model. Without one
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
    const QMap<int, int>& kept() const { return m_kept; }
    const QSet<int>& keeping() const { return m_keeping; }
    const QSet<int>& starred() const { return m_starred; }
    const QSet<int>& starring() const { return m_starring; }
    const QSet<int>& savedSentences() const { return m_savedSentences; }
    const QSet<int>& savingSentences() const { return m_savingSentences; }
    const QString& recordId() const { return m_recordId; }
    quint64 generation() const { return m_generation; }
    bool whyOpen() const { return m_whyOpen; }
    bool remembersWhy() const { return m_remembersWhy; }
    // Set right after creation by an owner whose open state is not remembered (the auto pop-up card).
    void setRemembersWhy(bool remembers) { m_remembersWhy = remembers; }

    // ---- results ----
    // No result; per-result state emptied; generation advanced. Mode, language flag, record id and whyOpen stay.
    void reset();
    // Shows `result` for `text` (the whole text; the service checked WriteService::clipText of it) in `mode`:
    // per-result state emptied, a new record id, generation advanced, the language flag and, for English fix
    // results with changes, the word diff with its hunk owners. Change ranges that do not fit the checked or the
    // corrected text are dropped, and so are groups whose ranges do not fit.
    void apply(WriteResult result, QString text, WriteMode mode);
    // Sets whyOpen and, while remembersWhy, stores it.
    Q_INVOKABLE void setWhyOpen(bool open);
    // whyOpen as stored now, for a model made a while before it is shown.
    void reloadWhyOpen();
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
    QList<GrammarKeep::Change> keepCandidates() const;
    // The change is an "unnatural" one whose sentence group was saved.
    Q_INVOKABLE bool isSavedWithSentence(int change) const;
    // The writing record of the current state, none without a result or a non-empty final text.
    std::optional<JSONValue> recordJSON(WriteScene scene, const std::optional<QString>& app) const;

    bool hasGroups() const { return m_result && m_result->hasGroups(); }
    // The change may be kept as a grammar note: not undone, severity "error" or "unnatural".
    Q_INVOKABLE bool isKeepable(int change) const;

    // Queries for views (false outside the current result).
    Q_INVOKABLE bool isReverted(int hunk) const { return m_reverted.contains(hunk); }
    Q_INVOKABLE bool isKept(int change) const { return m_kept.contains(change); }
    Q_INVOKABLE int keptCount(int change) const { return m_kept.value(change, 0); }
    Q_INVOKABLE bool isKeeping(int change) const { return m_keeping.contains(change); }
    Q_INVOKABLE bool isStarred(int change) const { return m_starred.contains(change); }
    Q_INVOKABLE bool isStarring(int change) const { return m_starring.contains(change); }
    Q_INVOKABLE bool isSentenceSaved(int group) const { return m_savedSentences.contains(group); }
    Q_INVOKABLE bool isSavingSentence(int group) const { return m_savingSentences.contains(group); }

    // ---- actions ----
    // Saves the change's trimmed corrected wording to the library; the snack says saved, queued or failed.
    // Nothing without a result, for an unknown, starred or starring change, or an empty wording.
    // A failure's message goes to snack; the confirmation to announce when it is set, else to snack.
    void star(int change, SaveTerm save, Snack snack, Announce announce = {});
    // Keeps those of the changes that are neither kept nor being kept, through source.distill with 1-based
    // numbers; completion gets the outcome. Nothing (no completion) when none is left or record() gives none.
    // `source` must outlive the request.
    void keep(QList<int> changes, RecordProvider record, MessagesProvider messages, GrammarNotesSource& source,
              KeepCompletion completion);
    // Saves one sentence group (its kept form, at most 60 lettered words) with the trimmed meaning.
    void saveSentence(WriteGroup group, QString meaning, RecordProvider record, GrammarNotesSource& source,
                      SentenceCompletion completion);

    // The process-wide "first keep shown" flag back to unset (tests).
    static void resetKeepHintForTests();

Q_SIGNALS:
    void resultChanged();
    void noticeChanged(); // with the result, and with the interface language
    void segmentsChanged();
    void revertedChanged();
    void keptChanged();
    void keepingChanged();
    void starredChanged();
    void starringChanged();
    void savedSentencesChanged();
    void savingSentencesChanged();
    void whyOpenChanged();
    // After any of the above.
    void changed();

private:
    QString noticeText() const { return notice().value_or(QString()); }
    QString finalTextOrEmpty() const { return finalText().value_or(QString()); }
    QVariantList changeItems() const;
    QVariantList visibleChangeItems() const;
    QVariantList segmentItems() const;
    QVariantList revertedItems() const;
    QVariantList undoneItems() const;
    QVariantList keptItems() const;
    QVariantList keepingItems() const;
    QVariantList starredItems() const;
    QVariantList starringItems() const;
    QVariantList savedSentenceItems() const;
    QVariantList savingSentenceItems() const;
    QVariantList sectionItems() const;
    QVariantList keepRemainingItems() const;

    QCoro::Task<> runStar(int change, QString term, QString before, SaveTerm save, Snack snack, Announce announce);
    QCoro::Task<> runKeep(QList<int> chosen, JSONValue record, QList<GrammarMessage> messages,
                          GrammarNotesSource* source, KeepCompletion completion);
    QCoro::Task<> runSaveSentence(int group, JSONValue record, QString sentence, QString corrected, QList<int> ordinals,
                                  QString meaning, GrammarNotesSource* source, SentenceCompletion completion);
    void clearPerResult();
    bool readFlag(const char* key) const;
    void writeFlag(const char* key, bool value);

    UserDefaults* m_defaults;
    std::optional<WriteResult> m_result;
    QString m_resultFor;
    WriteMode m_resultMode = WriteMode::fix;
    bool m_isEnglish = true;
    std::optional<WordDiff> m_diff;
    QList<int> m_hunkOwner;
    QSet<int> m_reverted;
    QMap<int, int> m_kept;
    QSet<int> m_keeping;
    QSet<int> m_starred;
    QSet<int> m_starring;
    QSet<int> m_savedSentences;
    QSet<int> m_savingSentences;
    QString m_recordId;
    quint64 m_generation = 0;
    bool m_whyOpen = false;
    bool m_remembersWhy = true;
    QMap<QString, bool> m_localFlags; // the flags when there is no store
};

} // namespace vantrop
