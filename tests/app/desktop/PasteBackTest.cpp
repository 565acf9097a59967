// Paste-back over fakes: when the keys go out, to which window, and when the user's clipboard comes back.
#include "app/desktop/PasteBack.h"
#include "platform/x11/KeyCodes.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeKeyboard.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
namespace GestureModifier = platform::GestureModifier;

// The hooks treat every identity but "editor" as a terminal and "xterm" also as a selection
// terminal. `asked` plays the stored flag that the second hook reads and the third sets, and
// `notices` counts what the user was shown.
class PasteBackTest : public ::testing::Test {
protected:
    test::FakeClipboard clipboard;
    test::FakeKeyboard keyboard;
    test::FakeDesktopWindows windows;
    test::FakeFieldReader fields;
    bool asked = false;
    int notices = 0;
    PasteBack pasteBack{clipboard, keyboard, windows, fields,
                        PasteBack::Hooks{[](const QString& identity) { return identity != QStringLiteral("editor"); },
                                         [this] { return asked; }, [this] { asked = true; }, [this] { ++notices; },
                                         [](const QString& identity) { return identity == QStringLiteral("xterm"); }}};

    void SetUp() override
    {
        // Three windows cover the three ways to paste: 7 is an ordinary application, 8 pastes from
        // PRIMARY and 9 is a terminal that takes the shortcut with Shift.
        windows.apps[7] = {QStringLiteral("Editor"), QStringLiteral("editor"), 100, 7};
        windows.apps[8] = {QStringLiteral("XTerm"), QStringLiteral("xterm"), 200, 8};
        windows.apps[9] = {QStringLiteral("Konsole"), QStringLiteral("konsole"), 300, 9};
        windows.active = 7;
    }
};

TEST_F(PasteBackTest, PasteKeysFollowTheActiveApplication)
{
    struct Case {
        const char* name;
        quint32 active;
        quint32 target;
        bool posted;
        quint32 modifiers;
    };
    // Target 0 means that no window was named, and the active one is taken. A named target that is
    // no longer active gets nothing, since the keys would land in another window.
    for (const Case& c : {Case{"editor", 7, 7, true, GestureModifier::command},
                          Case{"terminal", 9, 9, true, GestureModifier::command | GestureModifier::shift},
                          Case{"no target given", 7, 0, true, GestureModifier::command},
                          Case{"target no longer active", 8, 7, false, 0}}) {
        SCOPED_TRACE(c.name);
        keyboard.posted.clear();
        windows.active = c.active;
        EXPECT_EQ(test::waitFor(pasteBack.paste(c.target)), c.posted);
        if (c.posted) {
            EXPECT_EQ(keyboard.posted, (std::vector<std::pair<quint32, quint32>>{{9, c.modifiers}}));
        } else {
            EXPECT_TRUE(keyboard.posted.empty());
        }
    }
}

TEST_F(PasteBackTest, SelectionTerminalsPasteThePrimarySelectionWithShiftInsert)
{
    // xterm satisfies both terminal hooks, so this also shows that the selection terminal's way of
    // pasting wins over the shortcut with Shift.
    windows.active = 8;
    clipboard.setText(QStringLiteral("corrected text"));
    EXPECT_TRUE(test::waitFor(pasteBack.paste(8)));
    EXPECT_EQ(keyboard.posted,
              (std::vector<std::pair<quint32, quint32>>{{platform::VirtualKey::insert, GestureModifier::shift}}));
    // Shift+Insert makes such a terminal read PRIMARY, so the text has to be there as well as on
    // the clipboard.
    EXPECT_EQ(clipboard.primary, QStringLiteral("corrected text"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("corrected text")); // the clipboard still goes back as usual
}

TEST_F(PasteBackTest, PasteWaitsForModifiersAtMostItsBound)
{
    keyboard.modifiers = true;
    // Released while the wait is running: the paste goes out soon after 150 ms, and the limit of
    // 600 ms tells this apart from a wait that simply ran out.
    QTimer::singleShot(150ms, [this] { keyboard.modifiers = false; });
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(test::waitFor(pasteBack.paste()));
    EXPECT_GE(elapsed.elapsed(), 190);
    EXPECT_LT(elapsed.elapsed(), 600);

    keyboard.modifiers = true; // never released: posted anyway once the wait ran out
    elapsed.restart();
    EXPECT_TRUE(test::waitFor(pasteBack.paste()));
    EXPECT_GE(elapsed.elapsed(), 600); // Qt may fire coarse timers a little early
    EXPECT_EQ(keyboard.posted.size(), 2u);
}

TEST_F(PasteBackTest, RestoreWaitsUntilThePasteWasRead)
{
    clipboard.give({{QStringLiteral("text/plain"), QByteArray("old")}, {QStringLiteral("text/html"), "<i>old</i>"}});
    // Holds both formats, which the comparison with `saved->content` at the end relies on.
    const std::optional<PasteBack::Snapshot> saved = pasteBack.capture();
    ASSERT_TRUE(saved);
    clipboard.setText(QStringLiteral("pasted"));
    // The change count after our own write; the restore goes ahead only while it still holds.
    const qint64 count = clipboard.count;
    int noted = 0;
    // the target reads only after 700 ms, later than any fixed restore delay would have waited
    QTimer::singleShot(700ms, [this] { clipboard.requests = 1; });
    // Looks at the clipboard 100 ms before the target reads it: a restore by then would have the
    // target paste the old text.
    QTimer::singleShot(600ms, [this] { EXPECT_EQ(clipboard.text(), QStringLiteral("pasted")); });
    QElapsedTimer elapsed;
    elapsed.start();
    // No target window is passed here, so any read of the clipboard ends the wait.
    EXPECT_TRUE(test::waitFor(pasteBack.restoreLater(*saved, count, [&] { ++noted; })));
    // A little under 700 because timers may fire slightly early.
    EXPECT_GE(elapsed.elapsed(), 680);
    EXPECT_EQ(clipboard.content, saved->content);
    EXPECT_EQ(noted, 1);
}

// A clipboard manager (another client) reads every new clipboard at once; only the target's client counts, and the
// clipboard never goes back before restoreFloor.
TEST_F(PasteBackTest, RestoreWaitsForTheTargetsOwnRead)
{
    // X gives each client its own range of ids. 0x00400007 and 0x0040002a fall in the same range
    // although the windows differ, and 0x00600001 falls in another, so a reader is matched by its
    // client and not by its exact window.
    constexpr quint32 target = 0x00400007;          // a window of the target's client
    constexpr quint32 targetRequestor = 0x0040002a; // the window its toolkit reads the clipboard with
    constexpr quint32 manager = 0x00600001;
    struct Case {
        const char* name;
        int targetReadsAfter; // ms after the restore began; -1: never
        int restoredAfterAtLeast;
        int restoredBefore;
    };
    // Reads at 0, 100 and 300 ms all end in the same span from 490 to 700 ms, since the floor
    // holds the restore back. A read at 800 ms is past the floor, and the restore follows shortly
    // after it. Without any read the wait ends at about two seconds.
    for (const Case& c : {Case{"target reads after 100 ms", 100, 490, 700}, Case{"after 300 ms", 300, 490, 700},
                          Case{"after 800 ms", 800, 840, 1100}, Case{"at once", 0, 490, 700},
                          Case{"never: the bound", -1, 1990, 2300}}) {
        SCOPED_TRACE(c.name);
        clipboard.give({{QStringLiteral("text/plain"), QByteArray("old")}});
        const PasteBack::Snapshot saved = *pasteBack.capture();
        clipboard.setText(QStringLiteral("pasted"));
        const qint64 count = clipboard.count;
        // The manager has read the paste before the wait even begins; if its read counted, the
        // rows at 800 ms and "never" would restore far too early.
        clipboard.requestors.append(manager);
        QObject round; // a read still pending when the case ends dies with it
        // Even a delay of 0 goes through the event loop, so the read comes after `restoreLater`
        // has started. In the "never" row no timer is set.
        if (c.targetReadsAfter >= 0)
            QTimer::singleShot(std::chrono::milliseconds(c.targetReadsAfter), &round,
                               [this] { clipboard.requestors.append(targetRequestor); });
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_TRUE(test::waitFor(pasteBack.restoreLater(saved, count, {}, target)));
        EXPECT_GE(elapsed.elapsed(), c.restoredAfterAtLeast);
        EXPECT_LT(elapsed.elapsed(), c.restoredBefore);
        EXPECT_EQ(clipboard.text(), QStringLiteral("old"));
    }
}

// Putting the old content back over something the user has just copied would lose it. The changed
// count ends the wait with false, and the callback stays silent because nothing was written.
TEST_F(PasteBackTest, NoRestoreAfterANewerCopy)
{
    clipboard.give({{QStringLiteral("text/plain"), QByteArray("old")}});
    const PasteBack::Snapshot saved = *pasteBack.capture();
    clipboard.setText(QStringLiteral("pasted"));
    const qint64 count = clipboard.count;
    QTimer::singleShot(50ms, [this] { clipboard.give({{QStringLiteral("text/plain"), QByteArray("newer")}}); });
    int noted = 0;
    EXPECT_FALSE(test::waitFor(pasteBack.restoreLater(saved, count, [&] { ++noted; })));
    EXPECT_EQ(clipboard.text(), QStringLiteral("newer"));
    EXPECT_EQ(noted, 0);
}

TEST_F(PasteBackTest, RestoreGivesUpWaitingAfterItsBound)
{
    clipboard.give({{QStringLiteral("text/plain"), QByteArray("old")}});
    const PasteBack::Snapshot saved = *pasteBack.capture();
    clipboard.setText(QStringLiteral("pasted"));
    QElapsedTimer elapsed;
    elapsed.start();
    // Nothing ever reads the paste here. Giving up still restores and still reports true, so a
    // target that ignores the keys does not cost the user the clipboard.
    EXPECT_TRUE(test::waitFor(pasteBack.restoreLater(saved, clipboard.count, {})));
    EXPECT_GE(elapsed.elapsed(), 1900);
    EXPECT_EQ(clipboard.text(), QStringLiteral("old"));
}

// Each marker stands beside the same readable text, so the type list alone must decide. The last
// row has the text by itself and shows that nothing else gets it refused.
TEST_F(PasteBackTest, ConcealedContentIsNeverCaptured)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> formats;
        bool captured;
    };
    const auto text = std::pair{QStringLiteral("text/plain"), QByteArray("hunter2")};
    for (const Case& c :
         {Case{"concealed marker", {text, {QStringLiteral("org.nspasteboard.ConcealedType"), {}}}, false},
          Case{"transient marker", {text, {QStringLiteral("org.nspasteboard.TransientType"), {}}}, false},
          Case{"password manager hint", {text, {QStringLiteral("x-kde-passwordManagerHint"), "secret"}}, false},
          Case{"plain text", {text}, true}}) {
        SCOPED_TRACE(c.name);
        clipboard.give(c.formats);
        // Emptied after the content is set, so that only reads made by `capture` are looked at.
        clipboard.dataReads.clear();
        EXPECT_EQ(pasteBack.capture().has_value(), c.captured);
        if (!c.captured) {
            // Refusing the result is not enough: the text must not even be fetched, so the types
            // have to be checked before any data is read.
            EXPECT_FALSE(clipboard.dataReads.contains(QStringLiteral("text/plain")));
        }
    }
}

TEST_F(PasteBackTest, AccessibilityNoticeAtMostOnce)
{
    // With accessibility off, the first call shows the notice and sets the flag, and the second
    // finds the flag set and stays silent.
    fields.enabled = false;
    pasteBack.askAccessibilityOnce();
    pasteBack.askAccessibilityOnce();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(asked);

    // Clears the flag as if the user had never been asked, so that only the enabled state can hold
    // back the notice.
    asked = false;
    fields.enabled = true; // already on: nothing to tell, and the flag is still spent
    pasteBack.askAccessibilityOnce();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(asked);
}

} // namespace
} // namespace vantrop
