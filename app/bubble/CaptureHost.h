// What a capture window needs of the application: the services it asks, the clipboard and its watcher, speech, the
// messages near the window, the library saves, the write-back into other applications and the other windows. The
// application delegate implements it.
#pragma once

#include "app/bubble/CaptureRequest.h"
#include "core/library/LibraryRecords.h"
#include "platform/x11/DesktopWindows.h"

#include <QRectF>
#include <QString>

#include <qcorotask.h>

#include <optional>

namespace vantrop {

class ApiClient;
class CaptureWindowController;
class ExpressService;
class GrammarNotesSource;
class PasteboardWatcher;
class ResultFollowupClient;
class SettingsStore;
class Speech;
class TranslateService;
class UserDefaults;
class WriteService;

namespace platform {
class Clipboard;
}

// Every member is called on the main thread. A controller holds its host weakly in spirit: the host tells every
// controller it made to close before it goes away.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    // The application's one API client; isSignedIn() decides between a request and the sign-in state.
    virtual ApiClient& api() = 0;
    // The settings store (its snapshot).
    virtual SettingsStore& settings() = 0;
    // The user's small flags (the grammar card's open explanations, its first-save hint).
    virtual UserDefaults& defaults() = 0;
    virtual TranslateService& translator() = 0;
    virtual ExpressService& expresser() = 0;
    // The write service of the grammar check.
    virtual WriteService& writer() = 0;
    // The grammar notes over the API client: keeping changes and saving sentences.
    virtual GrammarNotesSource& grammarNotes() = 0;
    // The follow-up questions about a translation or a grammar result.
    virtual ResultFollowupClient& followups() = 0;
    // The desktop clipboard the copy actions write to.
    virtual platform::Clipboard& clipboard() = 0;
    // Told about every clipboard write of a capture window, so it never counts as the user's copy.
    virtual PasteboardWatcher& watcher() = 0;
    virtual Speech& speech() = 0;

    // A transient message near a rectangle (global logical coordinates).
    virtual void showSnack(const QString& message, const QRectF& near) = 0;
    // The confirmation of a save that succeeded with `result`: the saved toast where the usage mode offers it,
    // else the message as a snack. Only a save's own confirmation comes here; every other message is a snack.
    virtual void announceSave(const SaveResult& result, const QString& message, const QRectF& near) = 0;
    // The controller closed: the host forgets it (it is destroyed later, never inside this call).
    virtual void captureWindowDidClose(CaptureWindowController& window) = 0;
    // Opens the settings window.
    virtual void showSettings() = 0;
    // Opens the sign-in window, on the password-reset page for the e-mail when one is given.
    virtual void showLoginWindow(std::optional<QString> resetEmail) = 0;
    // Opens the desktop's settings where a refused permission is granted, or says that there is no such place.
    virtual void openAccessibilitySettings() = 0;
    // A request made from the clipboard: its text, or the notice of why there is none.
    virtual CaptureRequest readClipboard() = 0;
    // Starts a screenshot after at least `minimumDelayMs`, for the requesting window or none.
    virtual void startScreenshot(int minimumDelayMs, CaptureWindowController* requester) = 0;

    // Whether the application a capture came from has quit (its window is gone).
    virtual bool isTerminated(const platform::RunningApplication& target) = 0;
    // Puts `text` into the target application: the text on the clipboard, the target's window activated again and
    // pasted into once it is active; otherwise the text stays on the clipboard and a message near `near` says so.
    virtual void pasteBack(const QString& text, const platform::RunningApplication& target, const QRectF& near) = 0;

    // Saves a term with its translation and type; throws the library's error.
    virtual QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                                  std::optional<QString> type) = 0;
    // Saves a free note; throws the library's error.
    virtual QCoro::Task<SaveResult> quickSave(QString text) = 0;
};

} // namespace vantrop
