// Each kind of hot key reads its own field of the settings.
#include "app/desktop/HotkeySettings.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using Kind = platform::HotkeyCenter::Kind;

// The three filled fields differ, so a kind that read its neighbour's field would fail.
TEST(HotkeySettings, EachKindReadsItsOwnField)
{
    AppSettings settings;
    settings.screenshotHotkey = QStringLiteral("⌘1");
    settings.clipboardHotkey = QStringLiteral("⌘2");
    settings.writeBoxHotkey = QStringLiteral("⌘3");
    // An empty hot key must come back empty and not be replaced by a default, or a key that was
    // left unset would become active.
    settings.quickTranslateHotkey = QString();
    struct Case {
        Kind kind;
        QString stored;
    };
    // The kind is traced as its number.
    for (const Case& c : {Case{Kind::screenshot, QStringLiteral("⌘1")}, Case{Kind::clipboard, QStringLiteral("⌘2")},
                          Case{Kind::writeBox, QStringLiteral("⌘3")}, Case{Kind::quickTranslate, QString()}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(storedHotkey(settings, c.kind), c.stored);
    }
}

} // namespace
} // namespace vantrop
