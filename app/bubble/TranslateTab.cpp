// The bubble's translate tab: the translation and express requests, the edit debounce and the express card's saves.
#include "app/bubble/TranslateTab.h"

#include "app/bubble/AskFeedTab.h"
#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureGrammar.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/cards/ExpressModel.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/language/ExpressService.h"
#include "core/language/NativeText.h"
#include "core/language/TranslateService.h"

#include <QUuid>

namespace vantrop {

namespace {

QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

} // namespace

// The host pointer is read once here and may be null, so the methods that need it test it first.
// The model is the window's own and is held by address.
TranslateTab::TranslateTab(CaptureWindowController& window)
    : m_window(window), m_host(window.host()), m_model(&window.model())
{}

// Checks run from cheapest to most final, and a request number is taken only once a request will
// really go out. The two coroutines started at the end are static and take their arguments by
// value, so nothing they use after a wait depends on this object or on the lambda's captures.
void TranslateTab::translate()
{
    // In quick mode this tab has no translation of its own: the text goes to the ask feed and no
    // counter moves.
    if (m_model->quick() && m_model->tab() == BubbleTab::Translate) {
        m_window.askFeed().askQuick();
        return;
    }
    // An explicit request replaces an edit still waiting for its delay; without this the same text
    // would be requested a second time when the delay ends.
    ++m_debounceSeq;
    const QString sent = m_model->normalizedText();
    if (sent.isEmpty() || m_window.isClosed() || !m_host) {
        return;
    }
    // Text sent from the input state was typed by the user, so an earlier capture's source and
    // context must not stay attached to it.
    if (m_model->state() == BubbleState::Input) {
        m_model->header()->setSource(CaptureSource::manual);
        m_model->setContext(std::nullopt);
    }
    if (!m_host->api().isSignedIn()) {
        m_model->setState(BubbleState::NeedLogin);
        return;
    }
    // The number travels with the request and is compared when the answer arrives. If request 1 is
    // still under way when request 2 starts, m_requestSeq is 2 and the answer carrying 1 is
    // dropped.
    const quint64 seq = ++m_requestSeq;
    const bool toEnglish = NativeText::looksNative(sent, CaptureViewModel::nativeLanguageProvider()());
    resetExpress();
    // The note shows exactly when the service translates only a first part.
    const QString clipped = TranslateService::clip(sent);
    // If clip() kept 100 of 120 characters, the length set is 100; with nothing cut the sizes are
    // equal and the value is empty, which also clears the note of an earlier text.
    m_model->answer()->setClippedLength(clipped.size() < sent.size() ? std::optional<qsizetype>(clipped.size())
                                                                     : std::nullopt);
    m_model->setState(BubbleState::Translating);
    m_window.bubble().refreshMetrics();
    QPointer<TranslateTab> self(this);
    // Native-language text that the express service does not accept still goes to English, through
    // the plain translation below.
    if (toEnglish && ExpressService::accepts(sent)) {
        spawnOnMain(this, [self, sent, seq] { return runExpress(self, sent, seq); });
    } else {
        spawnOnMain(this, [self, sent, toEnglish, seq] { return runTranslation(self, sent, toEnglish, seq); });
    }
}

QCoro::Task<> TranslateTab::runTranslation(QPointer<TranslateTab> self, QString sent, bool toEnglish, quint64 seq)
{
    if (!self || !self->m_host) {
        co_return;
    }
    TranslateService& translator = self->m_host->translator();
    // The failure is kept until after the check for a newer request, so that a late failure is
    // dropped just as a late answer is.
    std::exception_ptr failure;
    Translation reply;
    try {
        // One co_await per statement: the compiler mishandles one in each arm of a conditional.
        if (toEnglish) {
            reply = co_await translator.translate(sent, TranslateService::english);
        } else {
            reply = co_await translator.translate(sent);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // During the wait the tab may have been destroyed, the window closed or a newer request
    // started. The pointer test has to come first, as the other two read through it.
    if (!self || self->m_window.isClosed() || self->m_requestSeq != seq) {
        co_return;
    }
    if (failure) {
        self->translationFailed(failure);
        co_return;
    }
    // The whole sent text is remembered, not the clipped part, because textEdited() compares it
    // with the model's whole normalised text.
    self->m_translatedText = sent;
    self->m_model->answer()->setTranslation(reply.translated);
    self->m_model->answer()->setTermType(reply.termType);
    self->m_model->answer()->setShowToGrammar(toEnglish);
    // The state changes last, so that whatever reacts to it finds the answer already filled in.
    self->m_model->setState(BubbleState::Translated);
}

// Runs two stages under one request id. The best phrasing decides whether the translation
// succeeds; the further ways only add to a card that is already shown, so their failure leaves the
// bubble in Translated.
QCoro::Task<> TranslateTab::runExpress(QPointer<TranslateTab> self, QString sent, quint64 seq)
{
    if (!self || !self->m_host) {
        co_return;
    }
    ExpressService& expresser = self->m_host->expresser();
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // The further ways are asked at once; they are applied only after the best phrasing.
    auto more = SharedCompletion<ExpressMore>::fromTask(expresser.more(sent, requestId));
    std::exception_ptr failure;
    ExpressBest best;
    try {
        best = co_await expresser.best(sent, requestId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_window.isClosed() || self->m_requestSeq != seq) {
        co_return;
    }
    if (failure) {
        self->translationFailed(failure);
        co_return;
    }
    self->m_translatedText = sent;
    // begin() must precede applyMore(), which ignores its argument while the card has no best
    // phrasing. That is why the second stage is awaited only below, even if it finished first.
    self->m_model->express()->begin(best, sent);
    self->m_model->answer()->setTranslation(best.best);
    self->m_model->answer()->setTermType(best.termType);
    self->m_model->answer()->setExpress(true);
    self->m_model->answer()->setShowToGrammar(true);
    self->m_model->setState(BubbleState::Translated);
    self->m_window.bubble().refreshMetrics();
    try {
        ExpressMore ways = co_await more;
        // The same three conditions are tested again, since an edit or a new request may have come
        // during this second wait.
        if (self && !self->m_window.isClosed() && self->m_requestSeq == seq) {
            self->m_model->express()->applyMore(ways);
        }
    } catch (...) {
        // A cancelled second stage is neither logged nor shown as failed, and a stale one must not
        // mark a card that now belongs to a newer request.
        if (self && !self->m_window.isClosed() && self->m_requestSeq == seq &&
            !holds<CancellationError>(std::current_exception())) {
            Log::warn(QStringLiteral("bubble.express.more"), errorTypeName(std::current_exception()));
            self->m_model->express()->markFailed();
        }
    }
}

// Callers have already checked that the request is the latest. A cancellation leaves the state as
// it is, and a missing login gets its own state instead of an error text.
void TranslateTab::translationFailed(std::exception_ptr error)
{
    if (holds<CancellationError>(error)) {
        return;
    }
    if (holds<NeedLoginError>(error)) {
        m_model->setState(BubbleState::NeedLogin);
        return;
    }
    m_model->answer()->setError(failureText(error, localized("bubble.translateFailed")));
    m_model->setState(BubbleState::Failed);
}

void TranslateTab::textEdited()
{
    if (m_window.isClosed() || !m_window.activeMode().showsPanel() || m_model->quick() ||
        m_model->tab() != BubbleTab::Translate) {
        return;
    }
    const BubbleState state = m_model->state();
    const QString current = m_model->normalizedText();
    // Nothing needs renewing before a first translation, for empty text, or when the text equals
    // the one translated. The state counts too: if "cat" becomes "cats" and then "cat" again
    // within the delay, the state is already Translating, so "cat" is requested anew rather than
    // left waiting.
    if (state == BubbleState::Input || state == BubbleState::Notice || current.isEmpty() ||
        (current == m_translatedText && state == BubbleState::Translated)) {
        return;
    }
    ++m_requestSeq; // an answer still under way is for the text before this edit
    if (m_model->derived()->isNativeInput()) {
        // A delay begun by an earlier edit must not fire now, because this text waits for an
        // explicit request.
        ++m_debounceSeq;
        resetExpress();
        m_model->setState(BubbleState::Input);
        return;
    }
    m_model->setState(BubbleState::Translating);
    // Earlier timers are not stopped; they fire and find another number. Three quick edits take,
    // say, 4, 5 and 6, and only the callback holding 6 calls translate().
    const quint64 debounce = ++m_debounceSeq;
    QPointer<TranslateTab> self(this);
    m_window.setup().schedule(editDebounce, this, [self, debounce] {
        if (self && self->m_debounceSeq == debounce) {
            self->translate();
        }
    });
}

void TranslateTab::resetExpress()
{
    m_model->express()->reset();
    m_model->answer()->setExpress(false);
    m_model->answer()->setShowToGrammar(false);
}

// Works on a copy of the line, so the lists may change while the save runs. As line ids are new
// for every line built, a late success for a replaced line finds no match and marks nothing.
void TranslateTab::saveExpressLine(const QUuid& id)
{
    const std::optional<ExpressLine> line = m_model->express()->line(id);
    if (!line || line->saved) {
        return;
    }
    QPointer<ExpressModel> card(m_model->express());
    saveTerm(line->english, line->meaning, std::nullopt, [card, id] {
        if (card) {
            card->markLineSaved(id);
        }
    });
}

// Here the question the card answers is stored as the translation, and the term type goes along;
// further lines are saved without a type.
void TranslateTab::saveExpressBest()
{
    const ExpressModel& card = *m_model->express();
    if (!card.best() || card.bestSaved()) {
        return;
    }
    QPointer<ExpressModel> weakCard(m_model->express());
    saveTerm(card.best()->best, card.askedText(), card.best()->termType, [weakCard] {
        if (weakCard) {
            weakCard->setBestSaved(true);
        }
    });
}

// The host is captured directly, apart from the tab, because the save and its message must go on
// when the tab is destroyed meanwhile.
void TranslateTab::saveTerm(const QString& saved, std::optional<QString> translation, std::optional<QString> type,
                            std::function<void()> done)
{
    if (!m_host) {
        return;
    }
    QPointer<TranslateTab> self(this);
    CaptureHost* host = m_host;
    // Where the window is as the save is asked for: its message shows there should the window go meanwhile.
    const QRectF frame = m_window.currentFrame();
    spawnOnMain(this, [self, host, saved, translation, type, done, frame] {
        return runSaveTerm(self, host, saved, translation, type, done, frame);
    });
}

QCoro::Task<> TranslateTab::runSaveTerm(QPointer<TranslateTab> self, CaptureHost* host, QString saved,
                                        std::optional<QString> translation, std::optional<QString> type,
                                        std::function<void()> done, QRectF frame)
{
    std::exception_ptr failure;
    SaveResult result;
    try {
        result = co_await host->saveToLibrary(saved, translation, type);
    } catch (...) {
        failure = std::current_exception();
    }
    // While the tab lives, the message follows the window to where it is now; otherwise the frame
    // taken at the start is used.
    if (self) {
        frame = self->m_window.currentFrame();
    }
    if (failure) {
        // On failure `done` is not run, so the line stays unsaved and can be saved again. A
        // cancellation ends without a message.
        if (!holds<CancellationError>(failure)) {
            host->showSnack(localized("snack.saveFailed",
                                      {{QStringLiteral("error"), failureText(failure, localized("error.unknown"))}}),
                            frame);
        }
        co_return;
    }
    if (done) {
        // A queued save counts as success too, so the mark is set in both cases and only the
        // message differs.
        done(); // holds what it marks weakly
    }
    const QString message =
        result.queued ? localized("snack.queued") : localized("snack.savedTerm", {{QStringLiteral("term"), saved}});
    host->announceSave(result, message, frame);
}

} // namespace vantrop
