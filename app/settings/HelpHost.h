// What the help window needs of the application. The application delegate implements it.
#pragma once

#include "app/settings/FeedbackMail.h"

#include <QRectF>
#include <QString>
#include <QUrl>

namespace vantrop {

// Every operation is called on the main thread. The host outlives every help window.
class HelpHost {
public:
    virtual ~HelpHost() = default;

    // The diagnostics of the running application (version, system, languages, usage mode, account).
    virtual FeedbackDiagnostics diagnostics() = 0;
    // Puts the text on the clipboard as the application's own write (the pasteboard watcher is told).
    virtual void copyText(const QString& text) = 0;
    // Opens a web page in the user's browser; the result is not checked.
    virtual void openUrl(const QUrl& url) = 0;
    // Shows the application's snack with the message near the rectangle (global logical coordinates).
    virtual void showSnack(const QString& message, const QRectF& near) = 0;
};

} // namespace vantrop
