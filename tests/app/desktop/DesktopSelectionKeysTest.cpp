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
using Front = DesktopSelectionKeys::Front;

// The fakes hold what the desktop would report, and each test changes them directly. `pasteBack`
// refers to all four and so comes last; its hooks are empty because the keys object is told by its
// `Front` what to do.
class DesktopSelectionKeysTest : public ::testing::Test {
protected:
    test::FakeClipboard clipboard;
    test::FakeKeyboard keyboard;
    test::FakeDesktopWindows windows;
    test::FakeFieldReader fields;
    PasteBack pasteBack{clipboard, keyboard, windows, fields, {}};
};

// Copying while keys are still down would mix them into the shortcut, so `keysHeld` is true for
// the hot key's own key and for any modifier. Without a hot key only modifiers count, which is why
// `noKey` ignores key 18.
TEST_F(DesktopSelectionKeysTest, HeldKeys)
{
    DesktopSelectionKeys keys(18, Front::application, keyboard, clipboard, pasteBack);
    DesktopSelectionKeys noKey(std::nullopt, Front::application, keyboard, clipboard, pasteBack);
    EXPECT_FALSE(keys.keysHeld());
    keyboard.held.insert(18); // the hot key's "1", modifiers already up
    EXPECT_TRUE(keys.keysHeld());
    EXPECT_FALSE(noKey.keysHeld());
    keyboard.held.clear();
    keyboard.modifiers = true;
    EXPECT_TRUE(noKey.keysHeld());
}

// Ordinary applications get key 8 with the command modifier, and terminals get Shift as well,
// because there the plain shortcut interrupts the program. Terminals that copy by selecting get no
// key at all, yet `postCopy` still reports success.
TEST_F(DesktopSelectionKeysTest, CopyFollowsWhatTheFrontApplicationBinds)
{
    struct Case {
        const char* identity;
        Front front;
        std::vector<std::pair<quint32, quint32>> posted;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"gedit", Front::application, {{8, GestureModifier::command}}},
             {"gnome-terminal-server", Front::terminal, {{8, GestureModifier::command | GestureModifier::shift}}},
             {"Konsole", Front::terminal, {{8, GestureModifier::command | GestureModifier::shift}}},
             {"kitty", Front::terminal, {{8, GestureModifier::command | GestureModifier::shift}}},
             {"XTerm", Front::selectionTerminal, {}},
             {"UXTerm", Front::selectionTerminal, {}},
             {"URxvt", Front::selectionTerminal, {}},
             {"st-256color", Front::selectionTerminal, {}},
         }) {
        SCOPED_TRACE(c.identity);
        // The keyboard is shared by all rows, so keys of the previous row must go before the list
        // is compared.
        keyboard.posted.clear();
        // Set for every row, so that only the front kind decides whether PRIMARY is used.
        clipboard.primary = QStringLiteral("selected in the terminal");
        const Front front = DesktopSelectionKeys::frontOf(QString::fromLatin1(c.identity));
        EXPECT_EQ(front, c.front);
        DesktopSelectionKeys keys(std::nullopt, front, keyboard, clipboard, pasteBack);
        EXPECT_TRUE(keys.postCopy());
        EXPECT_EQ(keyboard.posted, c.posted);
        if (front == Front::selectionTerminal) { // the PRIMARY selection is the copy: no ^C reaches the program
            EXPECT_EQ(clipboard.text(), QStringLiteral("selected in the terminal"));
        }
    }
    DesktopSelectionKeys xterm(std::nullopt, Front::selectionTerminal, keyboard, clipboard, pasteBack);
    // Nothing selected: no selection, an empty one, or white space alone; the clipboard keeps its text.
    for (const std::optional<QString>& primary :
         {std::optional<QString>(), std::optional<QString>(u""_qs), std::optional<QString>(u"  \n\t"_qs)}) {
        SCOPED_TRACE(primary.value_or(u"(none)"_qs).toStdString());
        // Written anew for each row, so that the check after it shows this call left the clipboard
        // alone. Replacing it with blank text would lose the user's content for nothing.
        clipboard.setText(u"the user's clipboard"_qs);
        clipboard.primary = primary;
        EXPECT_FALSE(xterm.postCopy());
        EXPECT_EQ(clipboard.text(), u"the user's clipboard"_qs);
    }
    // When no keys can be posted, an ordinary application cannot be made to copy, and `postCopy`
    // says so.
    keyboard.canPost = false;
    DesktopSelectionKeys editor(std::nullopt, Front::application, keyboard, clipboard, pasteBack);
    EXPECT_FALSE(editor.postCopy());
}

TEST_F(DesktopSelectionKeysTest, SnapshotAndRestore)
{
    DesktopSelectionKeys keys(std::nullopt, Front::application, keyboard, clipboard, pasteBack);
    EXPECT_FALSE(keys.snapshot().has_value()); // empty clipboard: nothing to keep

    // The explicit length 2 matters: the first byte is zero, and a length taken from the C string
    // would be 0.
    const QList<std::pair<QString, QByteArray>> old{{QStringLiteral("text/plain"), "old"},
                                                    {QStringLiteral("text/html"), "<b>old</b>"},
                                                    {QStringLiteral("application/x-app"), QByteArray("\0\1", 2)}};
    clipboard.give(old);
    const std::optional<platform::ClipboardSnapshot> saved = keys.snapshot();
    ASSERT_TRUE(saved.has_value());
    // Replaces all three formats with one, as a copy would, so the markup and the private type can
    // only come back from the snapshot.
    clipboard.give({{QStringLiteral("text/plain"), "selection"}});
    keys.restore(*saved);
    EXPECT_EQ(clipboard.content.formats, old);

    // The marker has no data of its own; its presence among the types is enough to refuse the
    // snapshot.
    clipboard.give({{QStringLiteral("text/plain"), "pw"}, {QStringLiteral("org.nspasteboard.ConcealedType"), {}}});
    EXPECT_FALSE(keys.snapshot().has_value());
}

} // namespace
} // namespace vantrop
