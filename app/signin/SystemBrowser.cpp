#include "app/signin/SystemBrowser.h"

#include "core/foundation/Log.h"

#include <QDesktopServices>

namespace vantrop {

namespace {

QCoro::Task<> openInBrowser(QUrl url)
{
    // The address carries the sign-in's state and challenge: only the outcome is logged.
    if (!QDesktopServices::openUrl(url))
        Log::warn(QStringLiteral("auth.browser.open"), QStringLiteral("failed"));
    co_return;
}

} // namespace

DesktopSignIn::OpenBrowser systemBrowser()
{
    return &openInBrowser;
}

} // namespace vantrop
