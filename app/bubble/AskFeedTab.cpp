// The ask feed of a capture window: its runner, the entries made from captures, typed questions and bubble results,
// their move between the bubble and the feed, questions that follow on an earlier entry, and clearing the feed.
#include "app/bubble/AskFeedTab.h"

#include "app/bubble/AskCards.h"
#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/GrammarTab.h"
#include "app/bubble/SidebarController.h"
#include "app/bubble/TranslateTab.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/AskRunner.h"
#include "app/ask/SidebarState.h"
#include "app/cards/FollowupModel.h"
#include "core/api/ApiClient.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/language/AskFlow.h"
#include "core/language/AskPrevious.h"

namespace vantrop {

namespace {

QString localized(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

// The last entry of `entries` whose answer a typed question can follow on.
std::shared_ptr<AskEntry> lastUsable(const QList<std::shared_ptr<AskEntry>>& entries)
{
    // An entry qualifies when its texts offer a previous context; without such an entry the result
    // is null, which callers pass on as "follows on nothing".
    const auto found = AskPrevious::lastUsable(
        entries, [](const std::shared_ptr<AskEntry>& entry) { return entry->family(); },
        [](const std::shared_ptr<AskEntry>& entry) { return entry->texts().previousContext().has_value(); });
    return found.value_or(nullptr);
}

} // namespace

AskFeedTab::AskFeedTab(CaptureWindowController& window)
    : m_window(window), m_host(window.host()), m_model(&window.model())
{}

// Creates the runner on first use and wires its callbacks once; later calls return the same
// object. The callbacks hold this tab weakly, because the runner belongs to the window and not to
// the tab.
AskRunner& AskFeedTab::runner()
{
    if (!m_runner) {
        m_runner = new AskRunner(&m_window);
        m_runner->host = m_host;
        // Asks the provider on every call, so a language changed later counts for the next
        // request.
        m_runner->nativeLanguage = [] { return CaptureViewModel::nativeLanguageProvider()(); };
        QPointer<AskFeedTab> weak(this);
        m_runner->isTerminated = [weak](const platform::RunningApplication& target) {
            // Without the tab or its host the application counts as terminated, so the runner has
            // no target to write into.
            return !weak || !weak->m_host || weak->m_host->isTerminated(target);
        };
        m_runner->snack = [weak](const QString& message) {
            // A message that arrives after the window has gone is dropped.
            if (weak && weak->m_host) {
                weak->m_host->showSnack(message, weak->m_window.currentFrame());
            }
        };
        m_runner->announce = [weak](const SaveResult& result, const QString& message) {
            if (weak && weak->m_host) {
                weak->m_host->announceSave(result, message, weak->m_window.currentFrame());
            }
        };
        m_runner->login = [weak] {
            if (weak) {
                weak->m_window.showLoginWindow();
            }
        };
        // The way back from the runner: when it finds that a question continues an earlier entry,
        // attachFollowUp() moves the question into that entry's thread.
        m_runner->follows = [weak](std::shared_ptr<AskEntry> entry, std::shared_ptr<AskEntry> previous) {
            if (weak) {
                weak->attachFollowUp(std::move(entry), std::move(previous));
            }
        };
    }
    return *m_runner;
}

// The common start of captured, typed and quick entries. The result is configured and has its
// follow-up actions, but it is in no list and not routed; the caller does both, in that order.
std::shared_ptr<AskEntry> AskFeedTab::makeAskEntry(const QString& text, AskOrigin origin, const CaptureSource& source,
                                                   std::optional<QString> context)
{
    AskEntry::Init init;
    init.text = text;
    init.origin = origin;
    init.source = source;
    init.context = std::move(context);
    std::shared_ptr<AskEntry> entry = AskEntry::create(std::move(init));
    runner().configure(entry);
    m_window.askCards().prepareEntry(entry);
    return entry;
}

std::shared_ptr<AskEntry> AskFeedTab::makeTypedEntry(const QString& text, AskOrigin origin)
{
    std::shared_ptr<AskEntry> entry = makeAskEntry(text, origin, CaptureSource::manual, std::nullopt);
    // Only a typed question may continue an earlier answer; a pasted one starts without a
    // predecessor. The search runs before feedEntry() adds the new entry, so it can't find the
    // entry itself.
    if (origin == AskOrigin::typed && m_host) {
        entry->setFollowsOn(lastUsable(m_host->askFeed().entries()));
    }
    return entry;
}

// Shows an entry at the end of the feed and starts it. The steps depend on their order: tab,
// following, adding, scrolling, routing.
void AskFeedTab::feedEntry(const std::shared_ptr<AskEntry>& entry)
{
    if (!m_host) {
        return;
    }
    SidebarState& state = m_window.sidebarState();
    if (state.tab() != MainTab::ask) {
        m_window.sidebar().selectTab(MainTab::ask);
    }
    // Following is switched on before the entry is added, so the feed stays at its end while the
    // entry and its answer grow.
    state.feedScroll()->setStick(true);
    state.feedScroll()->setNewResult(false);
    m_host->askFeed().add(entry);
    // Requested after adding, so that the end to scroll to includes the new entry.
    state.feedScroll()->requestScroll();
    // Routing comes last because it may turn the entry into a follow-up, and attachFollowUp() then
    // has to find it in the feed to take it out.
    runner().route(entry);
}

void AskFeedTab::askFromCapture(const CaptureRequest& request)
{
    if (m_window.isClosed() || !m_host) {
        return;
    }
    // A screen capture counts as a screenshot; all other capture kinds count as the paste button.
    const AskOrigin origin =
        request.source.kind == CaptureKind::screen ? AskOrigin::screenshot : AskOrigin::pasteButton;
    feedEntry(makeAskEntry(request.text, origin, request.source, request.context));
}

void AskFeedTab::sendAsk()
{
    if (m_window.isClosed() || !m_host) {
        return;
    }
    SidebarState& state = m_window.sidebarState();
    // The question and where it came from are taken before the input is emptied.
    const QString question = state.input().trimmed();
    if (question.isEmpty()) {
        return;
    }
    // Has to precede setInput() below: emptying the input runs reconcileInput(), which forgets the
    // recorded paste, and a pasted question would then count as typed.
    const AskOrigin origin =
        AskFlow::isSameText(state.input(), state.inputSource().pasted) ? AskOrigin::pasted : AskOrigin::typed;
    state.setFollowsFull(std::nullopt);
    state.setInput(QString());
    state.inputSource().reset();
    if (!m_host->api().isSignedIn()) {
        // The question waits here with its origin until runPendingAsk() sends it. There is one
        // slot, so a second question sent while signed out takes the place of the first.
        state.setPendingAsk(SidebarState::PendingAsk{question, origin});
        return;
    }
    // A question sent now replaces one that was still waiting, which would otherwise be sent later
    // as well.
    state.setPendingAsk(std::nullopt);
    feedEntry(makeTypedEntry(question, origin));
}

void AskFeedTab::runPendingAsk()
{
    if (!m_window.activeMode().shownTab() || !m_host) {
        return;
    }
    SidebarState& state = m_window.sidebarState();
    // A copy on purpose: pendingAsk() returns a reference to the member that is emptied below,
    // before the text is used.
    const std::optional<SidebarState::PendingAsk> pending = state.pendingAsk();
    if (!pending) {
        return;
    }
    // Emptied before the entry starts, so that a second call can't send the same question again.
    state.setPendingAsk(std::nullopt);
    feedEntry(makeTypedEntry(pending->text, pending->origin));
}

void AskFeedTab::resumeAsksAfterLogin()
{
    // Gathers the feed's entries and then the bubble's, since either place can hold one that
    // stopped at the sign-in.
    QList<std::shared_ptr<AskEntry>> waiting;
    if (m_host) {
        waiting = m_host->askFeed().entries();
    }
    waiting.append(m_model->asks()->entries());
    if (!waiting.isEmpty()) {
        runner().resumeAfterLogin(waiting);
    }
}

// Registers a hook on the entry's follow-up model. Mode and pin are checked when a follow-up is
// sent, so an entry that has moved to the sidebar by then pins nothing.
void AskFeedTab::autoPinOnSent(const std::shared_ptr<AskEntry>& entry)
{
    QPointer<AskFeedTab> weak(this);
    // The entry's follow-up model keeps this closure; a shared pointer in it would keep the entry
    // alive for good.
    std::weak_ptr<AskEntry> weakEntry(entry);
    entry->followup()->setOnSent([weak, weakEntry] {
        const std::shared_ptr<AskEntry> shown = weakEntry.lock();
        // A panel that is already pinned stays as it is and gets no note.
        if (weak && shown && weak->m_window.activeMode().showsPanel() && !weak->m_model->isPinned()) {
            weak->m_model->setPinned(true);
            shown->followup()->setNote(localized("bubble.autoPinned"));
        }
    });
}

void AskFeedTab::askQuick()
{
    // Comes first, so that a delayed edit of the translation does not run next to the question.
    m_window.translateTab().dropPendingEdit();
    if (m_window.isClosed() || !m_host || m_model->normalizedText().isEmpty()) {
        return;
    }
    if (!m_host->api().isSignedIn()) {
        // Nothing is parked here as in sendAsk(): the text stays in the model, and the bubble
        // shows its sign-in state.
        m_model->setState(BubbleState::NeedLogin);
        return;
    }
    m_model->setState(BubbleState::Input);
    std::shared_ptr<AskEntry> entry = makeAskEntry(m_model->text(), AskOrigin::typed, CaptureSource::manual, {});
    const QList<std::shared_ptr<AskEntry>> asks = m_model->asks()->entries();
    if (!asks.isEmpty()) {
        // Only the latest ask is a candidate, unlike in makeTypedEntry(). With asks A and B, where
        // only A has a usable answer, the new entry follows on nothing. The list was read before
        // the append below, so its last entry is the previous one.
        entry->setFollowsOn(lastUsable({asks.last()}));
    }
    autoPinOnSent(entry);
    // In the list before it is routed, so that attachFollowUp() can remove it from there if it
    // turns out to be a follow-up.
    m_model->asks()->append(entry);
    runner().route(entry);
    m_window.bubble().refreshMetrics();
}

// Collects what the bubble shows now for the runner's handOver(), which builds a feed entry from
// it.
HandOverSource AskFeedTab::handOverSource()
{
    HandOverSource source;
    source.notice = m_model->state() == BubbleState::Notice;
    source.translated = m_model->state() == BubbleState::Translated;
    source.text = m_model->text();
    source.normalizedText = m_model->normalizedText();
    source.source = m_model->header()->source();
    source.grammarTab = m_model->tab() == BubbleTab::Grammar;
    source.context = m_model->context();
    source.target = m_model->target();
    source.translation = m_model->answer()->translation();
    source.termType = m_model->answer()->termType();
    source.clippedLength = m_model->answer()->clippedLength();
    source.isExpress = m_model->answer()->isExpress();
    source.isNativeInput = m_model->derived()->isNativeInput();
    source.express = m_model->express();
    source.grammar = m_model->grammar();
    // A pointer to the grammar tab's own records, not a copy, so the source must not be kept
    // longer than that tab.
    source.record = &m_window.grammarTab().records();
    return source;
}

void AskFeedTab::maximize()
{
    if (m_window.isClosed() || !m_host) {
        return;
    }
    // Comes before this window expands, so that two sidebars are not open at once.
    m_host->closeOtherSidebars(m_window);
    // A quick bubble has no result to hand over. Text not yet asked moves into the sidebar's
    // input; once there are asks, the input is left alone, and moveQuickAsksToFeed() is what
    // carries the asks over.
    if (m_model->quick()) {
        if (m_model->asks()->entries().isEmpty() && !m_model->normalizedText().isEmpty()) {
            m_window.sidebarState().setInput(m_model->text());
        }
    } else if (std::shared_ptr<AskEntry> entry = runner().handOver(handOverSource())) {
        // Reached only when the runner made an entry; without one the sidebar still opens, with
        // the feed as it was.
        m_window.askCards().prepareEntry(entry);
        m_host->askFeed().add(entry);
    }
    m_window.sidebarState().feedScroll()->setStick(true);
    m_window.expand(MainTab::ask);
    // Asked for after expand(), when the ask tab is the one shown.
    m_window.sidebarState().feedScroll()->requestScroll();
}

void AskFeedTab::moveQuickAsksToFeed()
{
    if (!m_model->quick() || !m_host) {
        return;
    }
    // The feed receives the same shared entries in the same order, and the bubble's list keeps
    // them too, so a running answer goes on in both.
    for (const std::shared_ptr<AskEntry>& entry : m_model->asks()->entries()) {
        m_host->askFeed().add(entry);
    }
}

void AskFeedTab::watchLastAsk()
{
    // Drops the connection to the former last ask; otherwise each new ask would leave one more
    // entry triggering layouts.
    disconnect(m_quickWatch);
    if (AskEntry* last = m_model->asks()->lastAsk()) {
        m_quickWatch = connect(last, &AskEntry::changed, &m_window.bubble(), &BubbleController::scheduleLayout);
    }
    // Also needed without any ask, because the bubble has to shrink when the list becomes empty.
    m_window.bubble().scheduleLayout();
}

void AskFeedTab::returnQuickBubble()
{
    const AskEntry* last = m_model->asks()->lastAsk();
    // The asks stay only if they still belong to the text. With asks "a" and "b", the text "b"
    // keeps both, while "c" clears both.
    if (!last || last->text() != m_model->text()) {
        m_model->asks()->clear();
    }
    m_model->setState(BubbleState::Input);
}

// Turns a question that was already listed as an entry into a turn of the previous entry's thread.
// Both pointers are taken by value, so the entry survives its removal from the list and its text
// can still be read.
void AskFeedTab::attachFollowUp(std::shared_ptr<AskEntry> entry, std::shared_ptr<AskEntry> previous)
{
    if (m_window.isClosed() || !entry || !previous) {
        return;
    }
    // The result of the removal also tells where the question was asked, which decides on messages
    // and scrolling below.
    const bool inBubble = m_model->asks()->remove(entry);
    if (!inBubble && m_host) {
        m_host->askFeed().remove(*entry);
    }
    const QString question = entry->text().trimmed();
    if (previous->texts().followupLimitReached()) {
        Log::info(QStringLiteral("ask.follows"), QStringLiteral("full"));
        // A full thread takes no more questions. From the feed, the text goes back into the input
        // if that is empty; a draft there is kept, and a message is shown instead, as it is for
        // the bubble.
        if (!inBubble && m_window.sidebarState().input().isEmpty()) {
            m_window.sidebarState().setInput(entry->text());
            // The same untrimmed text as the input, since reconcileInput() clears followsFull as
            // soon as the two differ.
            m_window.sidebarState().setFollowsFull(entry->text());
        } else if (m_host) {
            m_host->showSnack(localized("ask.follows.limit"), m_window.currentFrame());
        }
        return;
    }
    m_window.askCards().prepareEntry(previous);
    previous->open()->setFollowupOpen(true);
    if (!inBubble && m_host) {
        const QList<std::shared_ptr<AskEntry>> entries = m_host->askFeed().entries();
        // Judged after the question's own entry was removed. From P, Q only P is left, so the feed
        // follows its end; from P, X, Q the last one is X, so following stops and P becomes the
        // scroll target.
        const bool atEnd = !entries.isEmpty() && entries.last() == previous;
        SidebarState& state = m_window.sidebarState();
        state.feedScroll()->setStick(atEnd);
        state.feedScroll()->setScrollTarget(atEnd ? std::nullopt : std::optional<QString>(previous->idText()));
        if (atEnd) {
            state.feedScroll()->requestScroll();
        }
    }
    // The first try; sendFollowup() counts up from 0.
    sendFollowup(question, previous, 0);
}

void AskFeedTab::sendFollowup(const QString& question, const std::shared_ptr<AskEntry>& entry, int attempt)
{
    FollowupModel& followup = *entry->followup();
    // Repeated on each try, so that send() works on the current state of the thread.
    followup.sync();
    if (followup.send(question, true)) {
        return;
    }
    const std::optional<FollowupThread> thread = followup.currentThread();
    // Another try makes sense only while an earlier question is pending in the thread. With no
    // thread, nothing pending or the attempts used up, it ends here; counting from 0, that allows
    // followupSendAttempts retries after the first try.
    if (attempt >= followupSendAttempts || !thread || !thread->pending) {
        return;
    }
    QPointer<AskFeedTab> weak(this);
    std::weak_ptr<AskEntry> weakEntry(entry);
    m_window.setup().schedule(followupRetryDelay, this, [weak, weakEntry, question, attempt] {
        // The delay holds the entry weakly and the question as a copy, so a removed entry or a
        // closed window simply ends the retries.
        const std::shared_ptr<AskEntry> target = weakEntry.lock();
        if (weak && target && !weak->m_window.isClosed()) {
            weak->sendFollowup(question, target, attempt + 1);
        }
    });
}

void AskFeedTab::clearFeed()
{
    if (!m_host) {
        return;
    }
    AskFeed& feed = m_host->askFeed();
    if (feed.entries().isEmpty()) {
        return;
    }
    // Logged before clearing, while the number of entries can still be read.
    Log::info(QStringLiteral("ask.cleared"), QStringLiteral("button %1").arg(feed.entries().size()));
    feed.clear(&m_window.sidebarState());
    // Nothing is left below the view, so the mark goes and the next entry is followed from the
    // start.
    m_window.sidebarState().feedScroll()->setNewResult(false);
    m_window.sidebarState().feedScroll()->setStick(true);
}

void AskFeedTab::undoClearFeed()
{
    if (!m_host) {
        return;
    }
    m_host->askFeed().undoClear();
    // The restored entries are shown from their end: following is switched on first, then the
    // scroll is requested.
    m_window.sidebarState().feedScroll()->setStick(true);
    m_window.sidebarState().feedScroll()->requestScroll();
}

} // namespace vantrop
