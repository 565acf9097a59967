/*
 * Fills localized texts with key labels; keyLabel parses each stored key and falls back to the
 * stored text.
 */
#include "app/ask/AskInputHint.h"

#include "capture/HotkeyGesture.h"
#include "core/foundation/L.h"

namespace vantrop {

QString AskInputHint::keyLabel(const QString& stored)
{
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    return gesture ? gesture->label() : stored;
}

QString AskInputHint::text(const QString& clipboard, const QString& quick, const QString&)
{
    QString hint =
        L::text(QStringLiteral("main.empty.translate"), {{QStringLiteral("clipboard"), keyLabel(clipboard)}});
    // Only the quick key is tested: without it the hint is the clipboard text alone.
    if (!quick.isEmpty())
        hint += QLatin1Char('\n') +
                L::text(QStringLiteral("main.empty.quick"), {{QStringLiteral("quick"), keyLabel(quick)}});
    return hint;
}

} // namespace vantrop
