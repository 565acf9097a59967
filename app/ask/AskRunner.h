// Routes ask entries to their cards, runs the cards' requests, redoes entries as other cards, answers their follow-up
// questions, takes over what a bubble already shows and starts again what stopped for want of a session.
#pragma once

#include "app/cards/ExpressModel.h"
#include "app/cards/GrammarModel.h"
#include "capture/CaptureSource.h"
#include "core/foundation/JSONValue.h"
#include "core/language/AskCard.h"
#include "core/language/AskService.h"
#include "core/language/AskSwitch.h"
#include "core/language/ExpressService.h"
#include "core/language/Followup.h"
#include "core/library/LibraryRecords.h"
#include "core/writing/GrammarMessage.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"
#include "platform/x11/DesktopWindows.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vantrop {

class AskEntry;
class AskHost;
class ChangeAsk;
struct KeepOutcome;

// What a hand-over reads of a bubble: a plain copy of its view model's fields and pointers to its card models, which
// must stay valid for the call (the express model is held weakly beyond it).
struct HandOverSource {
    bool notice = false;     // the bubble shows a notice
    bool translated = false; // the bubble shows a finished translation or phrasing
    QString text;
    QString normalizedText;
    CaptureSource source;
    bool grammarTab = false; // the grammar tab is shown, else the translate tab
    std::optional<QString> context;
    std::optional<platform::RunningApplication> target;
    std::optional<QString> translation;
    std::optional<QString> termType;
    std::optional<qsizetype> clippedLength;
    bool isExpress = false;
    bool isNativeInput = false;
    ExpressModel* express = nullptr;
    GrammarModel* grammar = nullptr;
    GrammarRecordCache* record = nullptr; // the window's writing-record cache; none when it has none
};

// One per capture window, created by its controller on first use and kept for the controller's life. Main thread
// only. Every run bumps the entry's request number; a result is applied only while that number is current.
class AskRunner : public QObject {
    Q_OBJECT
public:
    using Entry = std::shared_ptr<AskEntry>;

    explicit AskRunner(QObject* parent = nullptr);
    ~AskRunner() override;

    // The application; the controller keeps it valid and sets it null when it is gone, after which route and start do
    // nothing and follow-up questions fail with a cancellation.
    AskHost* host = nullptr;
    // Shows a short message near the capture window; nothing until set.
    std::function<void(QString)> snack;
    // A save's confirmation with its result: the saved toast in the learning mode, else the message; until set the
    // message goes to snack.
    std::function<void(SaveResult, QString)> announce;
    // Opens the sign-in window, with the message of a keep that failed for want of a session; nothing until set.
    std::function<void()> login;
    // (new entry, followed entry): the router says the new question follows on the earlier answer; nothing until set.
    std::function<void(Entry, Entry)> follows;
    // The user's native-language tag for the rules that tell native-language text (the process's shared provider);
    // none until set.
    std::function<std::optional<QString>()> nativeLanguage;
    // Whether the application a text came from has quit; until set every target counts as gone.
    std::function<bool(const platform::RunningApplication&)> isTerminated;

    // ---- routing and card runs ----
    // Wires the entry's follow-up model: its context, first question, request, round limit, replace and organise
    // tests (the closures hold the entry and this runner weakly).
    void configure(const Entry& entry);
    // Starts the entry's card, or decides one (on the device, else through the router for short typed questions).
    void route(const Entry& entry);
    // Sets the card and runs its request chain (choice, offTopic and needsContext need none).
    void start(const Entry& entry, const AskCard& card);
    // The entry's text again as the switch's card: a new, configured and started entry for the caller to place; none
    // for explain. The old entry does not change.
    Entry switchCard(const Entry& entry, AskSwitch option);
    // A grammar card in another mode or scene, checked again; the current one, or natural from fix for text that is
    // not English, changes nothing.
    void setMode(const Entry& entry, WriteMode mode);
    void setScene(const Entry& entry, WriteScene scene);
    // A failed run: sign-in for a missing session, else the failure's text (logged by type only).
    void fail(const Entry& entry, std::exception_ptr error);
    // An ApiError's non-empty message, else a CoreError's text, else "error.unknown".
    static QString failureText(std::exception_ptr error);

    // ---- hand-over and resumption ----
    // A new, configured entry carrying what the bubble shows (copied, not asked again), or none for a notice or a
    // blank text. A second how-to-say stage still loading in the bubble is copied when it arrives.
    Entry handOver(const HandOverSource& model);
    // The entry's second how-to-say stage from the bubble's express model, unless the bubble meanwhile shows another
    // first stage than `best`, or is gone (then the entry's second stage reads failed).
    static void copyMore(std::weak_ptr<AskEntry> entry, QPointer<ExpressModel> source, std::optional<ExpressBest> best);
    // Starts again every entry that waits for a sign-in, in the order given.
    void resumeAfterLogin(const QList<Entry>& entries);

    // ---- saves, stars and keeps (AskRunnerSaves.cpp) ----
    // Each returns at once and does nothing outside the learning usage mode, without a host, or when a check of its
    // own fails; the result shows through snack and as marks on the entry. A started save always ends (with its
    // message) even when the card is gone.
    // A translation card's English text (collapsed, at most 600 units) to the library; shares the entry's saving.
    void saveTranslation(const Entry& entry);
    // The same text (at most 1000 units) as a free note; shares the entry's saving.
    void quickSave(const Entry& entry);
    // The how-to-say card's best phrasing, one of its lines by id, an answer way, an answer term: one star request
    // per item at a time.
    void starBest(const Entry& entry);
    void starLine(const Entry& entry, const QUuid& id);
    void starWay(const Entry& entry, const AskWay& way);
    void starTerm(const Entry& entry, const AskTerm& term);
    // The whole answer as one expression (AskEntry::expressionSave); shares the entry's saving.
    void saveAll(const Entry& entry);
    // Keeps grammar changes as notes with their change-question threads; the kept changes remember the record id.
    void keep(const Entry& entry, QList<int> indices);
    // Saves one corrected sentence group; it shares the writing record (and its id) with keeping.
    void saveSentence(const Entry& entry, const WriteGroup& group);

    // ---- change questions (AskRunnerChangeAsks.cpp) ----
    // Sends the thread's current question with the writing record and the thread so far; a stale reply (the
    // entry's threads were reset) is dropped.
    void sendChangeAsk(const Entry& entry, ChangeAsk* ask);
    // Appends the thread's unsaved turns to the writing record under which its change was kept.
    void addChangeAskToNotes(const Entry& entry, ChangeAsk* ask);

private:
    // Learning usage mode and a host.
    bool keepsLibrary() const;
    // A failed keep's message, and the sign-in window when the session is missing.
    void showKeepFailure(const KeepOutcome& outcome) const;
    // The star step: marks the item starring, saves (text, translation, type) to the library, then runs onSaved
    // (also for a queued save) and shows the message.
    void saveStarred(const Entry& entry, QString item, QString text, std::optional<QString> translation,
                     std::optional<QString> type, std::function<void(AskEntry&)> onSaved);
    enum class SaveKind { translation, quick };
    // The translation save or quick save of a translation card's English text, within the kind's length limit.
    void startSave(const Entry& entry, SaveKind kind);
    // Where a save's messages go: failures to snack, the confirmation to announce (else snack).
    struct SaveNotices {
        std::function<void(QString)> snack;
        std::function<void(SaveResult, QString)> announce;
        void failed(const QString& message) const;
        void saved(const SaveResult& result, const QString& message) const;
    };
    SaveNotices saveNotices() const { return {snack, announce}; }
    static QCoro::Task<> runSave(Entry entry, SaveKind kind, QString text, AskHost* host, SaveNotices notices);
    static QCoro::Task<> runSaveExpression(Entry entry, ExpressionSave expression, AskHost* host, SaveNotices notices);
    static QCoro::Task<> runStar(Entry entry, QString item, QString text, std::optional<QString> translation,
                                 std::optional<QString> type, std::function<void(AskEntry&)> onSaved, AskHost* host,
                                 SaveNotices notices);
    static QCoro::Task<> runChangeAsk(std::weak_ptr<AskEntry> entry, QPointer<ChangeAsk> ask, JSONValue record,
                                      QList<GrammarMessage> thread, QString question, int generation, AskHost* host);
    static QCoro::Task<> runAddToNotes(std::weak_ptr<AskEntry> entry, QPointer<ChangeAsk> ask, QString recordId,
                                       QList<GrammarMessage> messages, int turns, int generation, AskHost* host,
                                       std::function<void(QString)> snack, std::function<void()> login);

    static QCoro::Task<> runRoute(QPointer<AskRunner> self, Entry entry, int seq, std::weak_ptr<AskEntry> followed,
                                  std::optional<QString> native);
    static QCoro::Task<> runCard(Entry entry, AskCard card, int seq, AskHost* host, std::optional<QString> native);
    static void applyFailure(AskEntry& entry, std::exception_ptr error);
    std::optional<QString> native() const;
    static QCoro::Task<FollowupReply> askFollowup(QPointer<AskRunner> self, FollowupContext context,
                                                  QList<FollowupTurn> turns, QString question);

    // ---- the request chains (AskRunnerChains.cpp); each ends with nothing or throws the service's error ----
    static QCoro::Task<> runTranslation(Entry entry, int seq, AskHost* host, std::optional<QString> native);
    static QCoro::Task<> runHowToSay(Entry entry, QString subject, int seq, AskHost* host,
                                     std::optional<QString> native);
    static QCoro::Task<> runAnswer(Entry entry, int seq, AskHost* host);
    static QCoro::Task<> runGrammar(Entry entry, int seq, AskHost* host, std::optional<QString> native);
};

} // namespace vantrop
