// The gestures of the ask cards shown by a capture window: redoing, picking, retrying and signing in, the change
// questions, copying and writing back, speech and the follow-up boxes of the entries.
#include "app/bubble/CaptureGrammar.h"
#include "app/bubble/CaptureWindowController.h"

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

// Keys are read as Latin-1, so they have to stay plain ASCII identifiers and not display text.
QString localized(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

} // namespace

// Tells the bubble's own questions from entries of the feed. redo() and makeStandalone() use it to
// put a new entry beside the one it came from.
bool CaptureWindowController::isBubbleAsk(const std::shared_ptr<AskEntry>& entry) const
{
    return m_model->asks().contains(entry);
}

// Asks the runner for a new entry in another form and shows it where the old one stands. The old
// entry is not removed here.
void CaptureWindowController::redo(const std::shared_ptr<AskEntry>& entry, AskSwitch option)
{
    if (m_closed) {
        return;
    }
    // Settled before the runner is called, so it describes where the original entry was when the
    // gesture came in.
    const bool inBubble = m_mode == Mode::bubble && isBubbleAsk(entry);
    std::shared_ptr<AskEntry> redone = runner().switchCard(entry, option);
    // No entry from the runner means there is nothing to show, and neither list is touched.
    if (!redone) {
        return;
    }
    // The follow-up gestures are in place before the entry joins a list, so a view never meets it
    // without them.
    prepareEntry(redone);
    if (inBubble) {
        autoPinOnSent(redone);
        m_model->appendAsk(redone);
    } else if (m_host) {
        // Also taken in bubble mode when the entry is not one of the bubble's own.
        m_host->askFeed().add(redone);
    }
}

// Starts the given entry itself with the chosen card, unlike redo(), which shows a new entry.
void CaptureWindowController::pickCard(const std::shared_ptr<AskEntry>& entry, AskSwitch option)
{
    // Each case below either fills this or returns, which makes the later dereference valid. A new
    // AskSwitch value needs a case of its own.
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
        // Explaining is not a card the runner can start from here, so the pick ends without a log
        // line or a run.
        return;
    }
    Log::info(QStringLiteral("ask.pick"), rawValue(option));
    runner().start(entry, *card);
}

// Repeats the step the entry had reached: with a card chosen, that same card runs again; without
// one, the entry goes back to routing, where a card can still be decided.
void CaptureWindowController::retryEntry(const std::shared_ptr<AskEntry>& entry)
{
    if (entry->card()) {
        runner().start(entry, *entry->card());
    } else {
        runner().route(entry);
    }
}

void CaptureWindowController::signInForEntry(const std::shared_ptr<AskEntry>& entry)
{
    if (!m_host) {
        return;
    }
    // The card may still offer sign-in although the session was opened elsewhere in the meantime.
    // The entry then runs at once and no login window appears.
    if (m_host->api().isSignedIn()) {
        retryEntry(entry);
        return;
    }
    // The entry is not remembered here. Waiting asks are taken up again by signedIn(), through the
    // ask feed.
    showLoginWindow();
}

// Scrolls the sidebar to the question box of one change and gives it the keyboard. A change
// without a box leaves the scroll state as it was.
void CaptureWindowController::focusChangeAsk(const std::shared_ptr<AskEntry>& entry, int change)
{
    ChangeAsk* ask = entry->changeAsk(change);
    if (!ask) {
        return;
    }
    sidebarState().setStick(false);
    // The anchor needs both parts, because several entries in the feed can have a change with the
    // same number.
    sidebarState().setScrollTarget(ChangeAsk::anchorId(entry->id(), change));
    // A guarded pointer is passed because the retries run later, when the box may have been
    // destroyed.
    focusChangeInput(QPointer<ChangeAsk>(ask), changeFocusAttempts);
}

// Tries to focus the box and, while its input is not on screen yet, tries again after a delay.
// With attempts at 2 it looks at 2, 1 and 0: three looks with two waits between them. Closing the
// window, leaving the sidebar or losing the box ends the chain.
void CaptureWindowController::focusChangeInput(QPointer<ChangeAsk> ask, int attempts)
{
    if (m_closed || m_mode != Mode::sidebar || !ask) {
        return;
    }
    QQuickItem* input = ask->textView();
    QWindow* window = sidebarWindow();
    // The input must already sit in this sidebar's window. Testing the window for null first keeps
    // an input without a window from matching a sidebar that has not been made.
    if (input && window && input->window() == window) {
        input->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    if (attempts < 1) {
        return;
    }
    QPointer<CaptureWindowController> weak(this);
    m_setup.schedule(changeFocusRetryDelay, this, [weak, ask, attempts] {
        if (weak) {
            weak->focusChangeInput(ask, attempts - 1);
        }
    });
}

// An empty text would wipe what the user has on the clipboard, so it is ignored and no message is
// shown.
void CaptureWindowController::copyCardText(const QString& copied)
{
    if (!m_host || copied.isEmpty()) {
        return;
    }
    copyText(copied);
}

// Does its own clipboard write instead of using copyText(), because the message differs by mode.
// Without a grammar result the clipboard stays untouched.
void CaptureWindowController::copyEntryBack(const std::shared_ptr<AskEntry>& entry)
{
    if (!m_host || !entry->grammar()->hasResult()) {
        return;
    }
    m_host->clipboard().setText(grammarOutput(*entry->grammar()));
    // Follows the write directly, so that the watcher counts the change as ours and not as the
    // user copying something.
    m_host->watcher().noteOwnWrite();
    m_host->showSnack(localized(m_mode == Mode::sidebar ? "snack.copiedEnglish" : "snack.copiedEnglishBack"),
                      currentFrame());
}

void CaptureWindowController::replaceEntryInTarget(const std::shared_ptr<AskEntry>& entry)
{
    const std::optional<platform::RunningApplication>& target = entry->target();
    // The application the text came from may have quit since the capture, in which case there is
    // nowhere to write.
    if (!m_host || !target || m_host->isTerminated(*target)) {
        return;
    }
    const QString output = grammarOutput(*entry->grammar());
    // Writing an empty result back would replace the user's text with nothing.
    if (!output.isEmpty()) {
        replaceInTarget(*target, output);
    }
}

// Opens the follow-up box under an entry and moves the keyboard into it one event-loop turn later.
void CaptureWindowController::openFollowup(const std::shared_ptr<AskEntry>& entry)
{
    // The box's gestures belong to the window that shows it (the entry may come from a window that is gone).
    prepareEntry(entry);
    entry->setFollowupOpen(true);
    FollowupModel* followup = entry->followup();
    followup->sync();
    QPointer<FollowupModel> weak(followup);
    // The view reacts to the open flag by creating or showing its input, so focus waits for the
    // next turn. If there is still no input in a window by then, focus is simply not moved; there
    // is no retry as in focusChangeInput().
    m_setup.schedule(std::chrono::milliseconds(0), this, [weak] {
        if (weak && weak->textView() && weak->textView()->window()) {
            weak->textView()->forceActiveFocus(Qt::OtherFocusReason);
        }
    });
}

// Takes one question out of an entry's follow-up thread and turns it into an entry of its own,
// placed in the bubble or in the feed like its source.
void CaptureWindowController::makeStandalone(const std::shared_ptr<AskEntry>& entry, int turn)
{
    const std::optional<QString> question = entry->followup()->takeTurn(turn);
    if (!question || m_closed) {
        return;
    }
    Log::info(QStringLiteral("ask.follows"), QStringLiteral("standalone"));
    // Only the question's text goes along; the source entry's target and card are not copied.
    AskEntry::Init init;
    init.text = *question;
    init.standalone = true;
    std::shared_ptr<AskEntry> split = AskEntry::create(std::move(init));
    runner().configure(split);
    prepareEntry(split);
    if (m_mode == Mode::bubble && isBubbleAsk(entry)) {
        autoPinOnSent(split);
        m_model->appendAsk(split);
        // Routed after it has joined the bubble's list, so its progress has a place to show.
        runner().route(split);
        // The added entry changes how much the bubble has to hold, so its measures are taken
        // again.
        refreshMetrics();
        return;
    }
    feedEntry(split);
}

// Replaces whatever gestures the follow-up model had, so the window that prepared an entry last is
// the one that answers.
void CaptureWindowController::prepareEntry(const std::shared_ptr<AskEntry>& entry)
{
    entry->followup()->setActions(entryFollowupActions(entry));
}

// Shared by the follow-up boxes and the change questions: Escape leads from the sidebar back to
// the bubble, but in the bubble it ends the window.
void CaptureWindowController::escapeFromCard()
{
    if (m_mode == Mode::sidebar) {
        collapse();
    } else {
        close();
    }
}

FollowupActions CaptureWindowController::entryFollowupActions(const std::shared_ptr<AskEntry>& entry)
{
    QPointer<CaptureWindowController> weak(this);
    // These closures are stored in the entry's own follow-up model. A shared pointer here would
    // make the entry hold itself and never be freed.
    std::weak_ptr<AskEntry> weakEntry(entry);
    FollowupActions actions;
    actions.copy = [weak](const QString& line) {
        if (weak) {
            weak->copyCardText(line);
        }
    };
    actions.replace = [weak, weakEntry](const QString& line) {
        const std::shared_ptr<AskEntry> shown = weakEntry.lock();
        if (!weak || !shown || line.isEmpty() || !weak->m_host) {
            return;
        }
        // Looked up when the gesture comes, so an application that quit after the box was opened
        // is noticed.
        const std::optional<platform::RunningApplication>& target = shown->target();
        if (target && !weak->m_host->isTerminated(*target)) {
            weak->replaceInTarget(*target, line);
        }
    };
    actions.close = [weak] {
        if (weak) {
            weak->escapeFromCard();
        }
    };
    actions.organize = [weak, weakEntry] {
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown) {
            weak->organizeFollowup(shown);
        }
    };
    actions.standalone = [weak, weakEntry](int turn) {
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown) {
            weak->makeStandalone(shown, turn);
        }
    };
    return actions;
}

// Builds the gestures of the question boxes under an entry's changes. Controller and entry are
// both held weakly, so a box that outlives either does nothing.
ChangeAskActions CaptureWindowController::changeAskActions(const std::shared_ptr<AskEntry>& entry)
{
    QPointer<CaptureWindowController> weak(this);
    std::weak_ptr<AskEntry> weakEntry(entry);
    ChangeAskActions actions;
    actions.send = [weak, weakEntry](ChangeAsk* ask) {
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown && ask) {
            weak->runner().sendChangeAsk(shown, ask);
        }
    };
    actions.addToNotes = [weak, weakEntry](ChangeAsk* ask) {
        if (const std::shared_ptr<AskEntry> shown = weakEntry.lock(); weak && shown && ask) {
            weak->runner().addChangeAskToNotes(shown, ask);
        }
    };
    actions.escape = [weak] {
        if (weak) {
            weak->escapeFromCard();
        }
    };
    return actions;
}

// One set serves every card the window shows: the entry arrives as an argument with each gesture,
// so nothing is bound to a single card.
AskCardActions CaptureWindowController::askCardActions()
{
    QPointer<CaptureWindowController> weak(this);
    using Entry = std::shared_ptr<AskEntry>;
    // Each closure reaches the controller only while it lives.
    const auto onEntry = [weak](void (CaptureWindowController::*operation)(const Entry&)) {
        return [weak, operation](const Entry& entry) {
            if (weak && entry) {
                (weak.data()->*operation)(entry);
            }
        };
    };
    // The runner is fetched at the time of the gesture through the living controller, so no
    // reference to it is kept in the closures.
    const auto onRunner = [weak](void (AskRunner::*operation)(const Entry&)) {
        return [weak, operation](const Entry& entry) {
            if (weak && entry) {
                (weak->runner().*operation)(entry);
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
    actions.retry = onEntry(&CaptureWindowController::retryEntry);
    actions.login = onEntry(&CaptureWindowController::signInForEntry);
    actions.explain = onEntry(&CaptureWindowController::explainEntry);
    actions.explainWord = [weak](const Entry& entry, const QString& word) {
        if (weak && entry) {
            weak->explainWord(entry, word);
        }
    };
    // A change's question is asked in the sidebar's thread under the card; the bubble explains the change.
    actions.askAbout = [weak](const Entry& entry, int change) {
        if (!weak || !entry) {
            return;
        }
        // The mode is read on each gesture, because the window can change between bubble and
        // sidebar while the card stays.
        if (weak->m_mode == Mode::sidebar) {
            weak->focusChangeAsk(entry, change);
        } else {
            weak->explainEntryChange(entry, change);
        }
    };
    actions.askSentence = [weak](const Entry& entry, const QList<int>& changes) {
        if (weak && entry) {
            weak->explainEntryChanges(entry, changes);
        }
    };
    actions.changeAsk = [weak](const Entry& entry) {
        // Once the window or the entry is gone the caller gets a default set instead of closures.
        return weak && entry ? weak->changeAskActions(entry) : ChangeAskActions{};
    };
    actions.keep = [weak](const Entry& entry, const QList<int>& indices) {
        if (weak && entry) {
            weak->runner().keep(entry, indices);
        }
    };
    actions.saveSentence = [weak](const Entry& entry, const WriteGroup& group) {
        if (weak && entry) {
            weak->runner().saveSentence(entry, group);
        }
    };
    actions.setMode = [weak](const Entry& entry, WriteMode mode) {
        if (weak && entry) {
            weak->runner().setMode(entry, mode);
        }
    };
    actions.setScene = [weak](const Entry& entry, WriteScene scene) {
        if (weak && entry) {
            weak->runner().setScene(entry, scene);
        }
    };
    actions.speak = [weak](const QString& spoken) {
        if (weak && weak->m_host) {
            // Speaking is started as a task on the main thread and the gesture returns without
            // waiting for it.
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
            weak->runner().starLine(entry, id);
        }
    };
    actions.starWay = [weak](const Entry& entry, const AskWay& way) {
        if (weak && entry) {
            weak->runner().starWay(entry, way);
        }
    };
    actions.starTerm = [weak](const Entry& entry, const AskTerm& term) {
        if (weak && entry) {
            weak->runner().starTerm(entry, term);
        }
    };
    actions.saveAll = onRunner(&AskRunner::saveAll);
    actions.copyBack = onEntry(&CaptureWindowController::copyEntryBack);
    actions.replace = onEntry(&CaptureWindowController::replaceEntryInTarget);
    actions.openFollowup = onEntry(&CaptureWindowController::openFollowup);
    actions.followup = [weak](const Entry& entry) {
        return weak && entry ? weak->entryFollowupActions(entry) : FollowupActions{};
    };
    return actions;
}

} // namespace vantrop
