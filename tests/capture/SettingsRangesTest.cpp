/*
 * Checks that settings outside their permitted values go back to the defaults and that the names
 * of those reset are returned. Each row edits a default AppSettings, runs
 * resetOutOfRangeSettings() on it in place and compares the result with a copy taken before. A
 * second run must find nothing more to reset.
 */
#include "capture/SettingsRanges.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantrop {
namespace {

// Each row changes one setting; kept values stay as written, the others return to their defaults.
TEST(SettingsRanges, ResetsOnlyValuesOutsideWhatTheWindowOffers)
{
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> edit;
        // Field names the call must return; empty when the edited value is acceptable.
        QStringList reset;
    };
    // A blank hot key is kept for quick translate, which it switches off, while an empty
    // clipboardHotkey further down is reset. Modes match by case, so "work" passes and "Work" does
    // not.
    for (const Case& c : std::initializer_list<Case>{
             {"a stored hot key in another spelling", [](AppSettings& s) { s.clipboardHotkey = "cmd+shift+k"; }, {}},
             {"quick translate switched off", [](AppSettings& s) { s.quickTranslateHotkey = " "; }, {}},
             {"a hot key without its key", [](AppSettings& s) { s.writeBoxHotkey = "⇧⌘"; }, {"writeBoxHotkey"}},
             {"a hot key without Ctrl, Alt or Super",
              [](AppSettings& s) { s.screenshotHotkey = "⇧1"; },
              {"screenshotHotkey"}},
             {"a detail level of the server's", [](AppSettings& s) { s.explainDetailLevel = "brief"; }, {}},
             {"an unknown detail level", [](AppSettings& s) { s.explainDetailLevel = "huge"; }, {"explainDetailLevel"}},
             {"the work mode", [](AppSettings& s) { s.usageMode = "work"; }, {}},
             {"an unknown mode", [](AppSettings& s) { s.usageMode = "Work"; }, {"usageMode"}},
             {"a regional native tag", [](AppSettings& s) { s.nativeLanguage = "pt-BR"; }, {}},
             {"no native language", [](AppSettings& s) { s.nativeLanguage = ""; }, {"nativeLanguage"}},
             {"the pseudo language", [](AppSettings& s) { s.uiLanguage = "qps"; }, {}},
             {"an unknown interface tag", [](AppSettings& s) { s.uiLanguage = "xx-nowhere"; }, {"uiLanguage"}},
             {"an unknown dimension",
              [](AppSettings& s) {
                  s.visibleDimensions = {"meaning", "rhymes"};
              },
              {"visibleDimensions"}},
             {"two at once, in stored order",
              [](AppSettings& s) {
                  // Edited in the opposite order to the expected names, so the order returned
                  // cannot come from the order of the edits.
                  s.visibleDimensions = {"x"};
                  s.clipboardHotkey = "";
              },
              {"clipboardHotkey", "visibleDimensions"}},
         }) {
        SCOPED_TRACE(c.name);
        AppSettings settings;
        c.edit(settings);
        const AppSettings edited = settings;
        EXPECT_EQ(resetOutOfRangeSettings(settings), c.reset);
        // Ties the returned names to the settings: no names means nothing changed, and a name
        // means something did.
        if (c.reset.isEmpty())
            EXPECT_EQ(settings, edited);
        else
            EXPECT_NE(settings, edited);
        EXPECT_TRUE(resetOutOfRangeSettings(settings).isEmpty()); // the defaults are in range
    }
}

} // namespace
} // namespace vantrop
