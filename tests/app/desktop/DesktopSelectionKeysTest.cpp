// The selection copy's desktop steps over fakes.
#include "app/desktop/DesktopSelectionKeys.h"
#include "platform/x11/KeyCodes.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeKeyboard.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

namespace GestureModifier = platform::GestureModifier;

class DesktopSelectionKeysTest : public ::testing::Test {
protected:
    test::FakeClipboard clipboard;
    test::FakeKeyboard keyboard;
    test::FakeDesktopWindows windows;
    test::FakeFieldReader fields;
    PasteBack pasteBack{clipboard, keyboard, windows, fields, {}};
};

TEST_F(DesktopSelectionKeysTest, HeldKeys)
{
    DesktopSelectionKeys keys(18, false, keyboard, clipboard, pasteBack);
    DesktopSelectionKeys noKey(std::nullopt, false, keyboard, clipboard, pasteBack);
    EXPECT_FALSE(keys.keysHeld());
    keyboard.held.insert(18); // the hot key's "1", modifiers already up
    EXPECT_TRUE(keys.keysHeld());
    EXPECT_FALSE(noKey.keysHeld());
    keyboard.held.clear();
    keyboard.modifiers = true;
    EXPECT_TRUE(noKey.keysHeld());
}

TEST_F(DesktopSelectionKeysTest, TerminalsGetCtrlShiftC)
{
    DesktopSelectionKeys editor(std::nullopt, false, keyboard, clipboard, pasteBack);
    DesktopSelectionKeys terminal(std::nullopt, true, keyboard, clipboard, pasteBack);
    EXPECT_TRUE(editor.postCopy());
    EXPECT_TRUE(terminal.postCopy());
    EXPECT_EQ(keyboard.posted,
              (std::vector<std::pair<quint32, quint32>>{{8, GestureModifier::command},
                                                        {8, GestureModifier::command | GestureModifier::shift}}));
    keyboard.canPost = false;
    EXPECT_FALSE(editor.postCopy());
}

TEST_F(DesktopSelectionKeysTest, SnapshotAndRestore)
{
    DesktopSelectionKeys keys(std::nullopt, false, keyboard, clipboard, pasteBack);
    EXPECT_FALSE(keys.snapshot().has_value()); // empty clipboard: nothing to keep

    const QList<std::pair<QString, QByteArray>> old{{QStringLiteral("text/plain"), "old"},
                                                    {QStringLiteral("text/html"), "<b>old</b>"},
                                                    {QStringLiteral("application/x-app"), QByteArray("\0\1", 2)}};
    clipboard.give(old);
    const std::any saved = keys.snapshot();
    ASSERT_TRUE(saved.has_value());
    clipboard.give({{QStringLiteral("text/plain"), "selection"}});
    keys.restore(std::any(42)); // not a snapshot: ignored
    EXPECT_EQ(clipboard.text(), QStringLiteral("selection"));
    keys.restore(saved);
    EXPECT_EQ(clipboard.content.formats, old);

    clipboard.give({{QStringLiteral("text/plain"), "pw"}, {QStringLiteral("org.nspasteboard.ConcealedType"), {}}});
    EXPECT_FALSE(keys.snapshot().has_value());
}

} // namespace
} // namespace vantrop
