/*
 * Turns the findings into one line of name=value items, in a fixed order and joined by single
 * blanks, without checking anything itself.
 */
#include "app/shell/SmokeReport.h"

#include <cmath>

namespace vantrop {

QString smokeItems(const SmokeFindings& findings)
{
    QStringList items;
    switch (findings.hotkey) {
    case SmokeFindings::Hotkey::ok:
        items << QStringLiteral("hotkey=ok");
        break;
    case SmokeFindings::Hotkey::invalid:
        items << QStringLiteral("hotkey=invalid");
        break;
    case SmokeFindings::Hotkey::conflict:
        items << QStringLiteral("hotkey=conflict");
        break;
    }
    items << (findings.spellCheck ? QStringLiteral("spellcheck=ok") : QStringLiteral("spellcheck=missing"));
    items << (findings.session ? QStringLiteral("session=yes") : QStringLiteral("session=no"));
    items << QStringLiteral("server=") + findings.server;
    items << (findings.screenCapture ? QStringLiteral("screenRecording=granted")
                                     : QStringLiteral("screenRecording=no"));
    items << (findings.accessibility ? QStringLiteral("accessibility=granted") : QStringLiteral("accessibility=no"));
    // An error takes precedence: "skipped" appears only when the capture was not possible and no
    // error was recorded.
    if (findings.captureError) {
        items << QStringLiteral("screens=error(%1)").arg(*findings.captureError);
    } else if (!findings.screenCapture) {
        items << QStringLiteral("screens=skipped");
    } else {
        QStringList screens;
        // The scale is cut, not rounded: 1920 by 1080 pixels at 1.75 gives "1920x1080@1". Several
        // monitors are joined by commas, and an empty list leaves "screens=" with nothing after
        // it.
        for (const SmokeFindings::Screen& screen : findings.screens)
            screens << QStringLiteral("%1x%2@%3")
                           .arg(screen.pixels.width())
                           .arg(screen.pixels.height())
                           .arg(qint64(std::trunc(screen.scale)));
        items << QStringLiteral("screens=") + screens.join(QLatin1Char(','));
    }
    // Already a whole item with its name, such as the default "panel=missing".
    items << findings.panel;
    return items.join(QLatin1Char(' '));
}

} // namespace vantrop
