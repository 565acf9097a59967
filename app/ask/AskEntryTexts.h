// The texts derived from an ask entry: its English result and alternatives, its context as a previous ask and for a
// result follow-up, the default follow-up question, the follow-up limit, the organise payload and the expression to
// save.
#pragma once

#include "core/foundation/JSONValue.h"
#include "core/language/AskPrevious.h"
#include "core/language/Followup.h"
#include "core/library/LibraryRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace vantrop {

class AskEntry;

// What organising an entry's follow-up thread into notes sends.
struct AskOrganizePayload {
    QString english; // the English text of the card
    QString source;  // the question's text (a how-to-say card's subject)
    int rounds = 0;  // the answered turns
    JSONValue payload;

    bool operator==(const AskOrganizePayload&) const = default;
};

// A follow-up thread organised into notes: the number of answered turns and the payload (the thread of those turns,
// the subject, the first 11 terms).
struct OrganizedThread {
    int rounds = 0;
    JSONValue payload;
};

// Nothing when no turn is answered. Each term is (text, type).
std::optional<OrganizedThread> organizedThread(const QList<FollowupTurn>& turns, const QString& subject,
                                               const QString& subjectType,
                                               const QList<std::pair<QString, QString>>& terms);

// A view over one entry, made by AskEntry::texts(); it does not outlive the entry.
class AskEntryTexts {
public:
    explicit AskEntryTexts(const AskEntry& entry) : m_entry(entry) {}

    // The English the card produced: a translation into English (else the collapsed text), the express best, the
    // first answer way, the grammar text (empty without a final text); none otherwise.
    std::optional<QString> englishResult() const;
    // An answer's ways; a how-to-say card's best and alternatives; else empty.
    QStringList englishWays() const;
    // This entry as the previous ask of a later question; none unless done with a non-blank result.
    std::optional<AskPrevious> previousContext() const;
    // What a result follow-up of this entry is about; none unless done with a result.
    std::optional<FollowupContext> followupContext() const;
    // The question offered first in the follow-up input (localised); none for families without follow-ups.
    std::optional<QString> followupDefault() const;
    // Syncs the follow-up threads first; true once the rounds used (a pending question counts) reach the limit.
    bool followupLimitReached() const;
    // The follow-up thread as notes to organise; none without an answered turn or for other families.
    std::optional<AskOrganizePayload> organizePayload() const;
    // The answer as one expression to save; none unless the entry has a way to save (built with the saves).
    std::optional<ExpressionSave> expressionSave() const;

    // The grammar check's final text between the checked text's edges; empty without a final text.
    QString grammarText() const;

private:
    const AskEntry& m_entry;
};

} // namespace vantrop
