/*
 * Maps each kind of hot key to its settings field and returns a copy of the text.
 */
#include "app/desktop/HotkeySettings.h"

namespace vantrop {

QString storedHotkey(const AppSettings& settings, platform::HotkeyCenter::Kind kind)
{
    using Kind = platform::HotkeyCenter::Kind;
    switch (kind) {
    case Kind::screenshot:
        return settings.screenshotHotkey;
    case Kind::clipboard:
        return settings.clipboardHotkey;
    case Kind::writeBox:
        return settings.writeBoxHotkey;
    case Kind::quickTranslate:
        return settings.quickTranslateHotkey;
    }
    // Reached only by a value outside the listed kinds, which counts as no hot key.
    return {};
}

} // namespace vantrop
