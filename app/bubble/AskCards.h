// The gestures of the ask cards shown by a capture window: redoing, picking, retrying and signing in, the change
// questions, copying and writing back, speech and the follow-up boxes of the entries.
#pragma once

#include "app/ask/AskCardActions.h"
#include "app/ask/AskEntry.h"
#include "app/cards/FollowupActions.h"
#include "core/language/AskSwitch.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

namespace vantrop {

class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;
class ChangeAsk;

// Made by the window with its model; lives as long as the window.
class AskCards : public QObject {
    Q_OBJECT
public:
    static constexpr int changeFocusAttempts = 12;
    static constexpr std::chrono::milliseconds changeFocusRetryDelay{40};

    explicit AskCards(CaptureWindowController& window);

    // The gestures of every ask card of this window, each holding this object weakly.
    AskCardActions askCardActions();
    // The entry's text again as another card: beside the old entry in the bubble's list, else in the feed.
    void redo(const std::shared_ptr<AskEntry>& entry, AskSwitch option);
    // A choice card's option: the same entry started as that card ("ask.pick"); explain does nothing.
    void pickCard(const std::shared_ptr<AskEntry>& entry, AskSwitch option);
    // Routes an entry without a card again, else starts its card again.
    void retryEntry(const std::shared_ptr<AskEntry>& entry);
    // Signed in: retryEntry; else the sign-in window, and the entry starts again after signedIn().
    void signInForEntry(const std::shared_ptr<AskEntry>& entry);
    // Sidebar mode: the question box of a grammar change opens, scrolls into view and takes the focus.
    void focusChangeAsk(const std::shared_ptr<AskEntry>& entry, int change);
    // A non-empty text to the clipboard (our own write) with "snack.copied".
    void copyCardText(const QString& text);
    // The entry's corrected text to the clipboard; the window stays open.
    void copyEntryBack(const std::shared_ptr<AskEntry>& entry);
    // The entry's corrected text into the application it came from, while it runs.
    void replaceEntryInTarget(const std::shared_ptr<AskEntry>& entry);
    // Opens the entry's follow-up box and focuses its input on the next turn.
    void openFollowup(const std::shared_ptr<AskEntry>& entry);
    // A turn (or the pending question) of the entry's thread becomes an entry of its own.
    void makeStandalone(const std::shared_ptr<AskEntry>& entry, int turn);
    // The gestures of an entry's follow-up box.
    FollowupActions entryFollowupActions(const std::shared_ptr<AskEntry>& entry);
    // The gestures of an entry's change-question boxes.
    ChangeAskActions changeAskActions(const std::shared_ptr<AskEntry>& entry);

    // An entry made elsewhere (a redo, a hand-over) gets this window's follow-up gestures.
    void prepareEntry(const std::shared_ptr<AskEntry>& entry);

private:
    // One of the quick asks the panel shows.
    bool isPanelAsk(const std::shared_ptr<AskEntry>& entry) const;
    void focusChangeInput(QPointer<ChangeAsk> ask, int attempts);
    // Escape in a card's box: back to the bubble from the sidebar, else the window closes.
    void escapeFromCard();

    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
};

} // namespace vantrop
