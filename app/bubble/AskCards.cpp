// The gestures of the ask cards shown by a capture window: redoing, picking, retrying and signing in, the change
// questions, copying and writing back, speech and the follow-up boxes of the entries.
#include "app/bubble/AskCards.h"
#include "app/bubble/CaptureGrammar.h"

#include "app/bubble/AskFeedTab.h"
#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/ExplainTab.h"
#include "app/bubble/FollowupBox.h"
#include "app/bubble/GrammarTab.h"
#include "app/bubble/SidebarController.h"

#include "app/ask/AskCardActions.h"
#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/AskRunner.h"
#include "app/ask/ChangeAsk.h"
#include "app/ask/SidebarState.h"
#include "app/cards/FollowupModel.h"
#include "app/cards/GrammarModel.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/ui/SidebarWindow.h"
#include "app/ui/Speech.h"
#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "platform/clipboard/Clipboard.h"

#include <QQuickItem>

namespace vantrop {

namespace {

QString localized(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

} // namespace

AskCards::AskCards(CaptureWindowController& window) : m_window(window), m_host(window.host()), m_model(&window.model())
{}

// Both conditions count: an entry still in the quick list is no panel ask while the sidebar is
// shown, so redo() and makeStandalone() then put their new entry into the feed.
bool AskCards::isPanelAsk(const std::shared_ptr<AskEntry>& entry) const
{
    return m_window.activeMode().showsPanel() && m_model->asks()->entries().contains(entry);
}

void AskCards::redo(const std::shared_ptr<AskEntry>& entry, AskSwitch option)
{
    if (m_window.isClosed()) {
        return;
    }
    // The old entry decides where the new one goes, because the redone entry is in neither list
    // until it is added below.
    const bool inBubble = isPanelAsk(entry);
    std::shared_ptr<AskEntry> redone = m_window.askFeed().runner().switchCard(entry, option);
    if (!redone) {
        return;
    }
    // Done before the entry joins a list, so that its follow-up box has its actions by the time a
    // view can show it.
    prepareEntry(redone);
    if (inBubble) {
        // Only the bubble needs this: a follow-up sent there pins the panel. Feed entries are
        // added without it.
        m_window.askFeed().autoPinOnSent(redone);
        m_model->asks()->append(redone);
    } else if (m_host) {
        m_host->askFeed().add(redone);
    }
}

// Unlike redo(), this makes no new entry: the runner starts the given one with the chosen card.
void AskCards::pickCard(const std::shared_ptr<AskEntry>& entry, AskSwitch option)
{
    // Stays empty until a case fills it and is dereferenced after the switch, so each option must
    // either set a card or return, as explain does.
    std::optional<AskCard> card;
    switch (option) {
    case AskSwitch::translate:
        card = AskCard::translation();
        break;
    case AskSwitch::grammar:
        card = AskCard::grammar();
        break;
    case AskSwitch::ask:
        card = AskCard::answer();
        break;
    case AskSwitch::explain:
        return;
    }
    Log::info(QStringLiteral("ask.pick"), rawValue(option));
    m_window.askFeed().runner().start(entry, *card);
}

void AskCards::retryEntry(const std::shared_ptr<AskEntry>& entry)
{
    // A card means the kind of answer is already settled, so the same one starts again; without a
    // card the runner has to route the text first.
    if (entry->card()) {
        m_window.askFeed().runner().start(entry, *entry->card());
    } else {
        m_window.askFeed().runner().route(entry);
    }
}

void AskCards::signInForEntry(const std::shared_ptr<AskEntry>& entry)
{
    if (!m_host) {
        return;
    }
    // The sign-in may have happened since the card was drawn; then the entry is retried at once
    // and no window opens.
    if (m_host->api().isSignedIn()) {
        retryEntry(entry);
        return;
    }
    m_window.showLoginWindow();
}

void AskCards::focusChangeAsk(const std::shared_ptr<AskEntry>& entry, int change)
{
    ChangeAsk* ask = entry->changeAsk(change);
    if (!ask) {
        return;
    }
    // Following the end has to stop before the target is set, or new content would pull the view
    // away from the change.
    m_window.sidebarState().feedScroll()->setStick(false);
    m_window.sidebarState().feedScroll()->setScrollTarget(ChangeAsk::anchorId(entry->id(), change));
    // Opening and scrolling happen in the view, which may not have built the text box yet, so the
    // focus is tried repeatedly. With 12 attempts and a delay of 40 ms that makes one immediate
    // try and up to 12 more, over about 480 ms.
    focusChangeInput(QPointer<ChangeAsk>(ask), changeFocusAttempts);
}

void AskCards::focusChangeInput(QPointer<ChangeAsk> ask, int attempts)
{
    // Checked on every try, because the window can close, the sidebar can collapse or the question
    // can be deleted during a delay; each of these ends the retries.
    if (m_window.isClosed() || !m_window.activeMode().shownTab() || !ask) {
        return;
    }
    QQuickItem* input = ask->textView();
    QWindow* window = m_window.sidebarWindow();
    // The box must already sit in the sidebar's own window: an item without a window, or in
    // another one, can't take the focus here, so it counts as not ready.
    if (input && window && input->window() == window) {
        input->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    // Reached with 0 after the last delay, when the try above was the final one.
    if (attempts < 1) {
        return;
    }
    QPointer<AskCards> weak(this);
    m_window.setup().schedule(changeFocusRetryDelay, this, [weak, ask, attempts] {
        if (weak) {
            weak->focusChangeInput(ask, attempts - 1);
        }
    });
}

void AskCards::copyCardText(const QString& copied)
{
    // An empty text is dropped here, so that it can't wipe what the user has on the clipboard.
    if (!m_host || copied.isEmpty()) {
        return;
    }
    m_window.copyText(copied);
}

void AskCards::copyEntryBack(const std::shared_ptr<AskEntry>& entry)
{
    // Needs an entry that has a grammar card, since the card is dereferenced here; a card still
    // without a result copies nothing.
    if (!m_host || !entry->grammarCard()->grammar()->hasResult()) {
        return;
    }
    m_host->clipboard().setText(grammarOutput(*entry->grammarCard()->grammar()));
    // Follows the write directly, so that the watcher can tell this clipboard change from a copy
    // made by the user.
    m_host->watcher().noteOwnWrite();
    // The message key comes from the active mode, so the bubble and the sidebar can word it
    // differently.
    m_host->showSnack(localized(m_window.activeMode().copiedBackKey()), m_window.currentFrame());
}

void AskCards::replaceEntryInTarget(const std::shared_ptr<AskEntry>& entry)
{
    // A reference into the entry, valid because the caller's shared pointer keeps the entry alive.
    // An entry without a target, or whose application has quit, is left alone.
    const std::optional<platform::RunningApplication>& target = entry->target();
    if (!m_host || !target || m_host->isTerminated(*target)) {
        return;
    }
    const QString output = grammarOutput(*entry->grammarCard()->grammar());
    // An empty correction must not replace the user's text in the target application.
    if (!output.isEmpty()) {
        m_window.grammarTab().replaceInTarget(*target, output);
    }
}

void AskCards::openFollowup(const std::shared_ptr<AskEntry>& entry)
{
    // The box's gestures belong to the window that shows it (the entry may come from a window that is gone).
    prepareEntry(entry);
    entry->open()->setFollowupOpen(true);
    FollowupModel* followup = entry->followup();
    // Brings the model up to date before its input can take the focus.
    followup->sync();
    QPointer<FollowupModel> weak(followup);
    // Opening the box only changes state; its text view may appear when the event loop runs again,
    // hence the delay of zero. This is a single try: if the view has no window by then, the focus
    // stays where it was.
    m_window.setup().schedule(std::chrono::milliseconds(0), this, [weak] {
        if (weak && weak->textView() && weak->textView()->window()) {
            weak->textView()->forceActiveFocus(Qt::OtherFocusReason);
        }
    });
}

void AskCards::makeStandalone(const std::shared_ptr<AskEntry>& entry, int turn)
{
    // The thread gives up the turn here, and the rest works on the returned text. No question for
    // this turn means there is nothing to split off.
    const std::optional<QString> question = entry->followup()->takeTurn(turn);
    if (!question || m_window.isClosed()) {
        return;
    }
    Log::info(QStringLiteral("ask.follows"), QStringLiteral("standalone"));
    // Built directly instead of through makeAskEntry(), because the standalone flag has to be in
    // the init values; configure() and prepareEntry() therefore have to be called here.
    AskEntry::Init init;
    init.text = *question;
    init.standalone = true;
    std::shared_ptr<AskEntry> split = AskEntry::create(std::move(init));
    m_window.askFeed().runner().configure(split);
    prepareEntry(split);
    // The place of the source entry decides. In the bubble the steps of askQuick() are repeated:
    // pin hook, append, route, new metrics. Otherwise feedEntry() adds, scrolls and routes in one
    // call.
    if (isPanelAsk(entry)) {
        m_window.askFeed().autoPinOnSent(split);
        m_model->asks()->append(split);
        m_window.askFeed().runner().route(split);
        m_window.bubble().refreshMetrics();
        return;
    }
    m_window.askFeed().feedEntry(split);
}

void AskCards::prepareEntry(const std::shared_ptr<AskEntry>& entry)
{
    // The actions are bound to this object, so an entry that moves to another window has to be
    // prepared again by that window.
    entry->followup()->setActions(entryFollowupActions(entry));
}

void AskCards::escapeFromCard()
{
    m_window.activeMode().escape();
}

FollowupActions AskCards::entryFollowupActions(const std::shared_ptr<AskEntry>& entry)
{
    QPointer<AskCards> weak(this);
    // Held weakly because the entry's own follow-up model stores these closures; a shared pointer
    // would make the entry keep itself alive.
    std::weak_ptr<AskEntry> weakEntry(entry);
    FollowupActions actions;
    actions.copy = [weak](const QString& line) {
        if (weak) {
            weak->copyCardText(line);
        }
    };
    actions.replace = [weak, weakEntry](const QString& line) {
        // Locked for the whole call, so the target read from the entry below stays valid until the
        // replacement is done.
        const std::shared_ptr<AskEntry> shown = weakEntry.lock();
        if (!weak || !shown || line.isEmpty() || !weak->m_host) {
            return;
        }
        const std::optional<platform::RunningApplication>& target = shown->target();
        // Asked at the moment of the click, since the application may have quit after the box was
        // opened.
        if (target && !weak->m_host->isTerminated(*target)) {
            weak->m_window.grammarTab().replaceInTarget(*target, line);
        }
    };
    actions.close = [weak] {
        if (weak) {
            weak->escapeFromCard();
        }
    };
    actions.organize = [weak, weakEntry] {
        // The lock comes first and lasts through the call; the condition then needs both the
        // window's cards and the entry to be alive.
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown) {
            weak->m_window.followups().organizeFollowup(shown);
        }
    };
    actions.standalone = [weak, weakEntry](int turn) {
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown) {
            weak->makeStandalone(shown, turn);
        }
    };
    return actions;
}

ChangeAskActions AskCards::changeAskActions(const std::shared_ptr<AskEntry>& entry)
{
    QPointer<AskCards> weak(this);
    std::weak_ptr<AskEntry> weakEntry(entry);
    ChangeAskActions actions;
    // The question arrives as a raw pointer with the call and is not captured; a null one is
    // ignored, as is a call after the entry or the window has gone.
    actions.send = [weak, weakEntry](ChangeAsk* ask) {
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown && ask) {
            weak->m_window.askFeed().runner().sendChangeAsk(shown, ask);
        }
    };
    actions.addToNotes = [weak, weakEntry](ChangeAsk* ask) {
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown && ask) {
            weak->m_window.askFeed().runner().addChangeAskToNotes(shown, ask);
        }
    };
    actions.escape = [weak] {
        if (weak) {
            weak->escapeFromCard();
        }
    };
    return actions;
}

// Builds a set of closures that views can keep. They capture no entry: the view passes the entry
// with each call, and a null entry is ignored.
AskCardActions AskCards::askCardActions()
{
    QPointer<AskCards> weak(this);
    using Entry = std::shared_ptr<AskEntry>;
    // Each closure reaches the controller only while it lives.
    const auto onEntry = [weak](void (AskCards::*operation)(const Entry&)) {
        return [weak, operation](const Entry& entry) {
            if (weak && entry) {
                (weak.data()->*operation)(entry);
            }
        };
    };
    // The same for the runner's member functions. The runner is looked up at the call, not
    // captured, so building the actions does not create it.
    const auto onRunner = [weak](void (AskRunner::*operation)(const Entry&)) {
        return [weak, operation](const Entry& entry) {
            if (weak && entry) {
                (weak->m_window.askFeed().runner().*operation)(entry);
            }
        };
    };
    AskCardActions actions;
    actions.redo = [weak](const Entry& entry, AskSwitch option) {
        if (weak && entry) {
            weak->redo(entry, option);
        }
    };
    actions.pick = [weak](const Entry& entry, AskSwitch option) {
        if (weak && entry) {
            weak->pickCard(entry, option);
        }
    };
    actions.retry = onEntry(&AskCards::retryEntry);
    actions.login = onEntry(&AskCards::signInForEntry);
    actions.explain = [weak](const Entry& entry) {
        if (weak && entry) {
            weak->m_window.explainTab().explainEntry(entry);
        }
    };
    actions.explainWord = [weak](const Entry& entry, const QString& word) {
        if (weak && entry) {
            weak->m_window.explainTab().explainWord(entry, word);
        }
    };
    // A change's question is asked in the sidebar's thread under the card; the bubble explains the change.
    actions.askAbout = [weak](const Entry& entry, int change) {
        if (!weak || !entry) {
            return;
        }
        // A shown tab means sidebar mode, which is decided at the click and not when the actions
        // are built.
        if (weak->m_window.activeMode().shownTab()) {
            weak->focusChangeAsk(entry, change);
        } else {
            weak->m_window.explainTab().explainEntryChange(entry, change);
        }
    };
    actions.askSentence = [weak](const Entry& entry, const QList<int>& changes) {
        if (weak && entry) {
            weak->m_window.explainTab().explainEntryChanges(entry, changes);
        }
    };
    actions.changeAsk = [weak](const Entry& entry) {
        // With the window or the entry gone, the caller gets an empty set of actions, whose
        // members must be checked before they are called.
        return weak && entry ? weak->changeAskActions(entry) : ChangeAskActions{};
    };
    actions.keep = [weak](const Entry& entry, const QList<int>& indices) {
        if (weak && entry) {
            weak->m_window.askFeed().runner().keep(entry, indices);
        }
    };
    actions.saveSentence = [weak](const Entry& entry, const WriteGroup& group) {
        if (weak && entry) {
            weak->m_window.askFeed().runner().saveSentence(entry, group);
        }
    };
    actions.setMode = [weak](const Entry& entry, WriteMode mode) {
        if (weak && entry) {
            weak->m_window.askFeed().runner().setMode(entry, mode);
        }
    };
    actions.setScene = [weak](const Entry& entry, WriteScene scene) {
        if (weak && entry) {
            weak->m_window.askFeed().runner().setScene(entry, scene);
        }
    };
    actions.speak = [weak](const QString& spoken) {
        if (weak && weak->m_host) {
            // Speaking is asynchronous; it is started on the main thread and not awaited, so the
            // gesture returns at once.
            spawnOnMain(weak->m_host->speech().speak(spoken));
        }
    };
    actions.copy = [weak](const QString& copied) {
        if (weak) {
            weak->copyCardText(copied);
        }
    };
    actions.saveTranslation = onRunner(&AskRunner::saveTranslation);
    actions.quickSave = onRunner(&AskRunner::quickSave);
    actions.starBest = onRunner(&AskRunner::starBest);
    actions.starLine = [weak](const Entry& entry, const QUuid& id) {
        if (weak && entry) {
            weak->m_window.askFeed().runner().starLine(entry, id);
        }
    };
    actions.starWay = [weak](const Entry& entry, const AskWay& way) {
        if (weak && entry) {
            weak->m_window.askFeed().runner().starWay(entry, way);
        }
    };
    actions.starTerm = [weak](const Entry& entry, const AskTerm& term) {
        if (weak && entry) {
            weak->m_window.askFeed().runner().starTerm(entry, term);
        }
    };
    actions.saveAll = onRunner(&AskRunner::saveAll);
    actions.copyBack = onEntry(&AskCards::copyEntryBack);
    actions.replace = onEntry(&AskCards::replaceEntryInTarget);
    actions.openFollowup = onEntry(&AskCards::openFollowup);
    actions.followup = [weak](const Entry& entry) {
        // Made anew on each call, with an empty set as the answer when the window or the entry is
        // gone.
        return weak && entry ? weak->entryFollowupActions(entry) : FollowupActions{};
    };
    return actions;
}

} // namespace vantrop
