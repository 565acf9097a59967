// The ask feed of a capture window: its runner, the entries made from captures, typed questions and bubble results,
// their move between the bubble and the feed, questions that follow on an earlier entry, and clearing the feed.
#pragma once

#include "app/ask/AskEntry.h"
#include "app/ask/AskRunner.h"
#include "app/bubble/CaptureRequest.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrop {

class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;

// Made by the window with its model; lives as long as the window.
class AskFeedTab : public QObject {
    Q_OBJECT
public:
    static constexpr int followupSendAttempts = 600;
    static constexpr std::chrono::milliseconds followupRetryDelay{100};

    explicit AskFeedTab(CaptureWindowController& window);

    // The window's runner, made on first use: its messages show near the window, and a question that follows on an
    // earlier entry goes into that entry's thread (attachFollowUp).
    AskRunner& runner();
    // A capture loaded into the sidebar on the ask or notes tab: an entry of the feed (screenshot or paste button).
    void askFromCapture(const CaptureRequest& request);
    // The sidebar's input as a question of the feed (pasted while it is one paste's text, else typed and following
    // on the feed's last usable entry); signed out, it waits in the sidebar state until signedIn().
    void sendAsk();
    // Sidebar mode: the question that waited for sign-in, asked once.
    void runPendingAsk();
    // The feed's entries, then the bubble's, that stopped for want of a session start again.
    void resumeAsksAfterLogin();
    // A quick bubble's text as a question of the bubble's own list (following on its last ask).
    void askQuick();
    // The bubble's result goes on in the sidebar's feed (a quick bubble's text into the input); other sidebars
    // return to their bubbles first.
    void maximize();
    // A quick bubble's questions go into the feed too (when it becomes the sidebar).
    void moveQuickAsksToFeed();
    // A quick bubble back from the sidebar: its questions forgotten unless the last one is still its text; it waits
    // for input.
    void returnQuickBubble();
    // The router said `entry` follows on `previous`: the new entry goes, its question is asked in the previous
    // entry's follow-up thread, or comes back into the input (or a message) when that thread is full.
    void attachFollowUp(std::shared_ptr<AskEntry> entry, std::shared_ptr<AskEntry> previous);
    // Sends `question` in the entry's thread; while another question is pending, again every 0.1 s, 600 times.
    void sendFollowup(const QString& question, const std::shared_ptr<AskEntry>& entry, int attempt);
    // The feed emptied with an undo owned by this window (logged with the number of entries); nothing when empty.
    void clearFeed();
    void undoClearFeed();
    // What a hand-over reads of the bubble.
    HandOverSource handOverSource();

    // A new entry configured by the runner, its follow-up box wired to this window.
    std::shared_ptr<AskEntry> makeAskEntry(const QString& text, AskOrigin origin, const CaptureSource& source,
                                           std::optional<QString> context);
    // Into the feed on the ask tab, followed to the end, routed.
    void feedEntry(const std::shared_ptr<AskEntry>& entry);
    // A bubble entry's first follow-up question pins the bubble.
    void autoPinOnSent(const std::shared_ptr<AskEntry>& entry);
    // The bubble lays itself out again on every change of its newest question.
    void watchLastAsk();

private:
    // A question of the sidebar: a typed one follows on the feed's last usable entry.
    std::shared_ptr<AskEntry> makeTypedEntry(const QString& text, AskOrigin origin);

    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
    AskRunner* m_runner = nullptr; // a child of this tab, made on first use
    QMetaObject::Connection m_quickWatch;
};

} // namespace vantrop
