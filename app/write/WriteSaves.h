// What the user saved from one writing check: kept changes, starred wordings and saved sentences, with the requests
// still on their way.
#pragma once

#include "app/write/KeepOutcome.h"
#include "app/write/SentenceSaveOutcome.h"
#include "core/foundation/JSONValue.h"
#include "core/library/LibraryRecords.h"
#include "core/writing/GrammarKeep.h"
#include "core/writing/GrammarMessage.h"
#include "core/writing/GrammarNotesSource.h"
#include "core/writing/WriteResult.h"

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

namespace vantrop {

class UserDefaults;
class WriteResultModel;

// The set's numbers in ascending order, as a list for the views.
QVariantList sortedItems(const QSet<int>& set);

// Main thread only; a child of its WriteResultModel. Every set holds indexes of the model's current result only and
// is emptied with it; answers that arrive after that (or after the model is gone) are dropped without a completion
// or snack. Change indexes are positions in result()->changes, group indexes the groups' numbers.
class WriteSaves : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of a WriteResultModel")
    Q_PROPERTY(QVariantList kept READ keptItems NOTIFY keptChanged FINAL)
    Q_PROPERTY(QVariantList keeping READ keepingItems NOTIFY keepingChanged FINAL)
    Q_PROPERTY(QVariantList starred READ starredItems NOTIFY starredChanged FINAL)
    Q_PROPERTY(QVariantList starring READ starringItems NOTIFY starringChanged FINAL)
    Q_PROPERTY(QVariantList savedSentences READ savedSentenceItems NOTIFY savedSentencesChanged FINAL)
    Q_PROPERTY(QVariantList savingSentences READ savingSentenceItems NOTIFY savingSentencesChanged FINAL)
    // GrammarKeep::keepable of keepCandidates() and the kept changes: what a keep-all keeps now.
    Q_PROPERTY(QVariantList keepRemaining READ keepRemainingItems NOTIFY changed FINAL)
public:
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

    // `defaults` keeps "grammarSentenceSaveHintShown" and must outlive this; without one (tests) it lives here only.
    WriteSaves(WriteResultModel& check, UserDefaults* defaults);

    const QMap<int, int>& kept() const { return m_kept; }
    const QSet<int>& keeping() const { return m_keeping; }
    const QSet<int>& starred() const { return m_starred; }
    const QSet<int>& starring() const { return m_starring; }
    const QSet<int>& savedSentences() const { return m_savedSentences; }
    const QSet<int>& savingSentences() const { return m_savingSentences; }

    // Queries for views (false outside the current result).
    Q_INVOKABLE bool isKept(int change) const { return m_kept.contains(change); }
    Q_INVOKABLE int keptCount(int change) const { return m_kept.value(change, 0); }
    Q_INVOKABLE bool isKeeping(int change) const { return m_keeping.contains(change); }
    Q_INVOKABLE bool isStarred(int change) const { return m_starred.contains(change); }
    Q_INVOKABLE bool isStarring(int change) const { return m_starring.contains(change); }
    Q_INVOKABLE bool isSentenceSaved(int group) const { return m_savedSentences.contains(group); }
    Q_INVOKABLE bool isSavingSentence(int group) const { return m_savingSentences.contains(group); }
    // The change is an "unnatural" one whose sentence group was saved.
    Q_INVOKABLE bool isSavedWithSentence(int change) const;
    // The change may be kept as a grammar note: not undone, severity "error" or "unnatural".
    Q_INVOKABLE bool isKeepable(int change) const;
    // The model's visible changes as keep candidates.
    QList<GrammarKeep::Change> keepCandidates() const;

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
    void keptChanged();
    void keepingChanged();
    void starredChanged();
    void starringChanged();
    void savedSentencesChanged();
    void savingSentencesChanged();
    // After any change of the model, these sets included.
    void changed();

private:
    friend class WriteResultModel;

    // Every set emptied (the model's result went or changed).
    void clear();
    // The kept changes of another model's saves; indexes outside `changes` dropped.
    void takeKept(const WriteSaves& source, qsizetype changes);

    QVariantList keptItems() const;
    QVariantList keepingItems() const;
    QVariantList starredItems() const;
    QVariantList starringItems() const;
    QVariantList savedSentenceItems() const;
    QVariantList savingSentenceItems() const;
    QVariantList keepRemainingItems() const;

    QCoro::Task<> runStar(int change, QString term, QString before, SaveTerm save, Snack snack, Announce announce);
    QCoro::Task<> runKeep(QList<int> chosen, JSONValue record, QList<GrammarMessage> messages,
                          GrammarNotesSource* source, KeepCompletion completion);
    QCoro::Task<> runSaveSentence(int group, JSONValue record, QString sentence, QString corrected, QList<int> ordinals,
                                  QString meaning, GrammarNotesSource* source, SentenceCompletion completion);
    bool hintShown() const;
    void setHintShown();

    WriteResultModel& m_check;
    UserDefaults* m_defaults;
    bool m_localHint = false; // the sentence hint flag when there is no store
    QMap<int, int> m_kept;
    QSet<int> m_keeping;
    QSet<int> m_starred;
    QSet<int> m_starring;
    QSet<int> m_savedSentences;
    QSet<int> m_savingSentences;
};

} // namespace vantrop
