/*
 * Checks settings against what the parsers and preference lists accept and puts the default into
 * each field that fails. The struct is changed in place, and the returned keys name the reset
 * fields in the order checked; an empty list means nothing was reset.
 */
#include "capture/SettingsRanges.h"

#include "capture/HotkeyGesture.h"
#include "core/foundation/LanguageTags.h"
#include "core/library/Preferences.h"

#include <algorithm>

namespace vantrop {

namespace {

bool isHotkey(const QString& text)
{
    return HotkeyGesture::parse(text).has_value();
}

bool isLanguage(const QString& tag)
{
    // Only validity is tested; the normalized tag is dropped, so an accepted setting keeps its own
    // spelling.
    return LanguageTags::normalize(tag).has_value();
}

} // namespace

QStringList resetOutOfRangeSettings(AppSettings& s)
{
    const AppSettings defaults;
    QStringList reset;
    const auto check = [&reset](const char* key, bool ok, auto& field, const auto& fallback) {
        if (ok)
            return;
        field = fallback;
        reset.append(QLatin1String(key));
    };
    check("clipboardHotkey", isHotkey(s.clipboardHotkey), s.clipboardHotkey, defaults.clipboardHotkey);
    check("screenshotHotkey", isHotkey(s.screenshotHotkey), s.screenshotHotkey, defaults.screenshotHotkey);
    check("writeBoxHotkey", isHotkey(s.writeBoxHotkey), s.writeBoxHotkey, defaults.writeBoxHotkey);
    // Blank text is accepted and kept for this hot key alone; for the other three, parse() finds
    // no key and the default is put back.
    check("quickTranslateHotkey", s.quickTranslateHotkey.trimmed().isEmpty() || isHotkey(s.quickTranslateHotkey),
          s.quickTranslateHotkey, defaults.quickTranslateHotkey);
    check("explainDetailLevel", Preferences::detailLevels().contains(s.explainDetailLevel), s.explainDetailLevel,
          defaults.explainDetailLevel);
    check("usageMode", UsageModes::isValid(s.usageMode), s.usageMode, defaults.usageMode);
    check("nativeLanguage", isLanguage(s.nativeLanguage), s.nativeLanguage, defaults.nativeLanguage);
    check("uiLanguage",
          s.uiLanguage == QLatin1String("auto") || s.uiLanguage == L::pseudoTag || isLanguage(s.uiLanguage),
          s.uiLanguage, defaults.uiLanguage);
    // One unknown name resets the whole list, while an empty list passes, since all_of is true for
    // no elements.
    const bool dimensionsKnown =
        std::all_of(s.visibleDimensions.cbegin(), s.visibleDimensions.cend(),
                    [](const QString& name) { return Preferences::dimensions().contains(name); });
    check("visibleDimensions", dimensionsKnown, s.visibleDimensions, defaults.visibleDimensions);
    return reset;
}

} // namespace vantrop
