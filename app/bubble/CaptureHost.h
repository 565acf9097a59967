// What a capture window needs of the application: the services it asks, the clipboard and its watcher, speech, the
// messages near the window, the library saves and the other windows. The application delegate implements it.
#pragma once

#include "app/bubble/CaptureRequest.h"
#include "core/library/LibraryRecords.h"

#include <QRectF>
#include <QString>

#include <qcorotask.h>

#include <optional>

namespace vantrop {

class ApiClient;
class CaptureWindowController;
class ExpressService;
class PasteboardWatcher;
class SettingsStore;
class Speech;
class TranslateService;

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
    virtual TranslateService& translator() = 0;
    virtual ExpressService& expresser() = 0;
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

    // Saves a term with its translation and type; throws the library's error.
    virtual QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                                  std::optional<QString> type) = 0;
    // Saves a free note; throws the library's error.
    virtual QCoro::Task<SaveResult> quickSave(QString text) = 0;
};

} // namespace vantrop
