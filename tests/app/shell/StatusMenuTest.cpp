/*
 * Turns a StatusMenuState into the tree of menu entries and compares it with expected lines of
 * text and lists of commands. The tests start from signedIn(), change some fields, pass the state
 * to StatusMenu::entries() and flatten the result with describe() for what is shown or commands()
 * for what a choice would do. Cut titles, type labels and tooltips are checked by calling their
 * functions directly. Everything is a plain value, so no display is needed and the tests don't
 * depend on their order.
 */
#include "app/shell/StatusMenu.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

using Kind = StatusCommand::Kind;

// One line per entry: submenu children indented by two spaces, "---" for separators, "[x] " or "[ ] " for entries
// with an on state, " (disabled)" for disabled entries, the hot key after a tab, the tooltip after " ~ ".
void describe(const StatusMenuEntry& e, int depth, QStringList& out)
{
    QString line = QString(depth * 2, QLatin1Char(' '));
    // A separator ends here, so any text or state it carried would not show in the line.
    if (e.kind == StatusMenuEntry::Kind::separator) {
        out.append(line + QStringLiteral("---"));
        return;
    }
    // The entry's own indent is separate from its depth in the tree and is written as ">" signs,
    // so an unexpected one makes the comparison fail and can't pass for a submenu level.
    line += QString(e.indent, QLatin1Char('>'));
    // An entry without an on state gets no box at all, which differs from one that is off: "Help"
    // against "[ ] Off".
    if (e.checked)
        line += *e.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
    line += e.text;
    if (!e.hotkey.isEmpty())
        line += QLatin1Char('\t') + e.hotkey;
    if (!e.enabled)
        line += QStringLiteral(" (disabled)");
    if (!e.toolTip.isEmpty())
        line += QStringLiteral(" ~ ") + e.toolTip;
    out.append(line);
    // Children come straight after their parent. The tests rely on this order when they take the
    // lines that follow "Off" in the auto pop-up submenu.
    for (const StatusMenuEntry& child : e.children)
        describe(child, depth + 1, out);
}

QStringList describe(const QList<StatusMenuEntry>& entries)
{
    QStringList out;
    for (const StatusMenuEntry& e : entries)
        describe(e, 0, out);
    return out;
}

// The commands of the entries, depth first.
QList<StatusCommand> commands(const QList<StatusMenuEntry>& entries)
{
    QList<StatusCommand> out;
    // A std::function and not a plain lambda, because the walk has to call itself by name.
    std::function<void(const StatusMenuEntry&)> walk = [&](const StatusMenuEntry& e) {
        // Submenu titles, separators and lines that only inform have no command and leave no gap
        // in the list.
        if (e.command)
            out.append(*e.command);
        for (const StatusMenuEntry& child : e.children)
            walk(child);
    };
    for (const StatusMenuEntry& e : entries)
        walk(e);
    return out;
}

// The common starting point: signed in, with three hot keys and the rest at its defaults. Those
// defaults matter: the auto pop-up mode is off, no front application is known, nothing waits and
// the recent saves are not shown. A changed default would move lines in several tests.
StatusMenuState signedIn()
{
    StatusMenuState state;
    state.email = QStringLiteral("reader@example.org");
    state.screenshotHotkey = HotkeyGesture::parse(QStringLiteral("⇧⌘1"));
    state.clipboardHotkey = HotkeyGesture::parse(QStringLiteral("⌃⌥C")); // Super and Alt on Linux
    state.writeBoxHotkey = HotkeyGesture::parse(QStringLiteral("⌘F5"));
    return state;
}

TEST(StatusMenu, EveryEntryInOrderSignedIn)
{
    StatusMenuState state = signedIn();
    // This flag brings in the "Recent saves" submenu. Without it the entry is missing altogether,
    // even though signed in.
    state.keepsLibrary = true;
    state.recent = {{QStringLiteral("serendipity"), QStringLiteral("word")},
                    {QStringLiteral("a cup of tea"), QStringLiteral("phrase")}};
    // Waiting saves add the "Send 2 waiting saves now" entry below the pause entry.
    state.pending = 2;
    state.autoPop.mode = AutoPopMode::chosen;
    EXPECT_EQ(describe(StatusMenu::entries(state)), (QStringList{
                                                        "Open Vantrop",
                                                        "Quick translate",
                                                        "Screenshot translation\tCtrl+Shift+1",
                                                        "Clipboard translation\tSuper+Alt+C",
                                                        "Check grammar…",
                                                        "Writing box\tCtrl+F5",
                                                        "Auto pop-up",
                                                        "  [ ] In every application",
                                                        "  [x] In chosen applications",
                                                        "  [ ] Off",
                                                        "Recent saves",
                                                        "  serendipity · word",
                                                        "  a cup of tea · phrase",
                                                        "---",
                                                        "Pause double copy",
                                                        "Send 2 waiting saves now",
                                                        "---",
                                                        "Help",
                                                        "Settings…\tCtrl+,",
                                                        "reader@example.org",
                                                        "  Sign out",
                                                        "Quit Vantrop\tCtrl+Q",
                                                    }));
    // One command for each line above that can be chosen: 22 lines less two separators and the
    // three submenu titles (auto pop-up, recent saves and the account) leaves 17. The order is
    // that of the lines, so a command attached to the wrong entry shows up here.
    const QList<StatusCommand> expected = {
        StatusCommand::simple(Kind::manualInput),
        StatusCommand::simple(Kind::quickTranslate),
        StatusCommand::simple(Kind::screenshot),
        StatusCommand::simple(Kind::translateClipboard),
        StatusCommand::simple(Kind::grammar),
        StatusCommand::simple(Kind::writeBox),
        StatusCommand::autoPopMode(AutoPopMode::all),
        StatusCommand::autoPopMode(AutoPopMode::chosen),
        StatusCommand::autoPopMode(AutoPopMode::off),
        StatusCommand::openRecent(QStringLiteral("serendipity"), QStringLiteral("word")),
        StatusCommand::openRecent(QStringLiteral("a cup of tea"), QStringLiteral("phrase")),
        StatusCommand::simple(Kind::togglePause),
        StatusCommand::simple(Kind::syncNow),
        StatusCommand::simple(Kind::help),
        StatusCommand::simple(Kind::settings),
        StatusCommand::simple(Kind::logout),
        StatusCommand::simple(Kind::quit),
    };
    EXPECT_EQ(commands(StatusMenu::entries(state)), expected);
}

// Each case changes one fresh signed-in state and lists the rest of the menu after the auto pop-up
// submenu. The part before it is the same for all of them and is checked in full in the test
// above.
TEST(StatusMenu, SignedOutPausedAndWorkModeVariants)
{
    struct Case {
        const char* name;
        std::function<void(StatusMenuState&)> change;
        QStringList tail; // the entries after the auto pop-up submenu
    };
    const Case cases[] = {
        {"signed out with 3 waiting: a disabled line with the sign-in tip",
         [](StatusMenuState& s) {
             // With no email the waiting saves can't be sent, so the line is disabled, has no
             // "Send" wording and explains itself in its tooltip. The pause entry still works and
             // offers to resume.
             s.email.reset();
             s.pending = 3;
             s.paused = true;
         },
         {"---", "Resume double copy", "3 saves waiting (disabled) ~ Sign in to send the saves that are waiting.",
          "---", "Help", "Settings…\tCtrl+,", "Sign in…", "Quit Vantrop\tCtrl+Q"}},
        {"one waiting, singular",
         [](StatusMenuState& s) { s.pending = 1; },
         {"---", "Pause double copy", "Send 1 waiting save now", "---", "Help", "Settings…\tCtrl+,",
          "reader@example.org", "  Sign out", "Quit Vantrop\tCtrl+Q"}},
        {"learning mode without saves: the empty entry",
         [](StatusMenuState& s) { s.keepsLibrary = true; },
         {"Recent saves", "  No recent saves (disabled) ~ Words and sentences you save appear here.", "---",
          "Pause double copy", "---", "Help", "Settings…\tCtrl+,", "reader@example.org", "  Sign out",
          "Quit Vantrop\tCtrl+Q"}},
        {"windows not built yet are shown disabled",
         [](StatusMenuState& s) {
             // The entries stay in their places when their windows are not available, only
             // disabled. Settings even keeps its key label, so the line reads "Settings…\tCtrl+,
             // (disabled)".
             s.email.reset();
             s.canSettings = false;
             s.canHelp = false;
             s.canLogin = false;
         },
         {"---", "Pause double copy", "---", "Help (disabled)", "Settings…\tCtrl+, (disabled)", "Sign in… (disabled)",
          "Quit Vantrop\tCtrl+Q"}},
        {"an updater adds its entry",
         [](StatusMenuState& s) { s.updates = true; },
         {"---", "Pause double copy", "---", "Help", "Settings…\tCtrl+,", "Check for updates…", "reader@example.org",
          "  Sign out", "Quit Vantrop\tCtrl+Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that a change such as a cleared email doesn't reach the next
        // one.
        StatusMenuState state = signedIn();
        c.change(state);
        const QStringList all = describe(StatusMenu::entries(state));
        // "Off" is ticked because the mode is off by default, and it is the last line of the
        // submenu while no front application is known. If either changed, the search would give -1
        // or the tail would begin with other lines; the assertion catches the first.
        const qsizetype off = all.indexOf(QStringLiteral("  [x] Off"));
        ASSERT_GE(off, 0);
        EXPECT_EQ(all.mid(off + 1), c.tail);
        EXPECT_EQ(all.first(), QStringLiteral("Open Vantrop"));
    }
}

// Checks the rows added to the auto pop-up submenu for the application in front, the commands they
// carry, and that the main menu is not disturbed by them.
TEST(StatusMenu, FrontApplicationEntries)
{
    using App = AutoPopMenu::App;
    struct Case {
        const char* name;
        App app;
        std::optional<QString> problem;
        // When false, the hot key is removed from the state, so the hint has to name it in words
        // instead of showing "Ctrl+F5".
        bool writeBoxHotkey;
        QStringList lines;
        QList<StatusCommand> commands;
    };
    const QString id = QStringLiteral("org.example.editor");
    // The ampersand stays single in these entries; it is doubled only where the text goes into a
    // QMenu.
    const QString name = QStringLiteral("Editor & Co");
    // After the id and name come whether the pop-up is on, whether it also covers text in the
    // user's own language, and whether the text can be read, where nullopt means not known yet. A
    // switch carries the value it would set, so one shown as "[x]" has a command with false. With
    // the pop-up off, only the switch itself appears and the other rows are left out.
    const Case cases[] = {
        {"off for the application",
         {id, name, false, false, std::nullopt},
         std::nullopt,
         true,
         {"  ---", "  [ ] Auto pop-up in Editor & Co"},
         {StatusCommand::autoPopApp(id, name, true)}},
        {"on, readability unknown, with a problem",
         {id, name, true, false, std::nullopt},
         QStringLiteral("Accessibility is off"),
         true,
         {"  ---", "  [x] Auto pop-up in Editor & Co", "  [ ] Also for text in Japanese",
          "  Not known yet whether Vantrop can read the text here (disabled)",
          "  Auto pop-up problem: Accessibility is off (disabled)"},
         {StatusCommand::autoPopApp(id, name, false), StatusCommand::autoPopNativeToo(id, name, true)}},
        {"readable, native too",
         {id, name, true, true, true},
         std::nullopt,
         true,
         {"  ---", "  [x] Auto pop-up in Editor & Co", "  [x] Also for text in Japanese",
          "  Vantrop can read the text you type here (disabled)"},
         {StatusCommand::autoPopApp(id, name, false), StatusCommand::autoPopNativeToo(id, name, false)}},
        {"unreadable: the writing box hot key's label",
         {id, name, true, false, false},
         std::nullopt,
         true,
         {"  ---", "  [x] Auto pop-up in Editor & Co", "  [ ] Also for text in Japanese",
          "  Vantrop cannot read the text here: use Ctrl+F5 to open the writing box (disabled)"},
         {StatusCommand::autoPopApp(id, name, false), StatusCommand::autoPopNativeToo(id, name, true)}},
        {"unreadable without a writing box hot key",
         {id, name, true, false, false},
         std::nullopt,
         false,
         {"  ---", "  [x] Auto pop-up in Editor & Co", "  [ ] Also for text in Japanese",
          "  Vantrop cannot read the text here: use the writing box hot key to open the writing box (disabled)"},
         {StatusCommand::autoPopApp(id, name, false), StatusCommand::autoPopNativeToo(id, name, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusMenuState state = signedIn();
        // Makes "Recent saves" the first main row after the submenu, which gives the check for the
        // submenu's end a line to look at.
        state.keepsLibrary = true;
        state.autoPop.nativeName = QStringLiteral("Japanese");
        state.autoPop.app = c.app;
        state.autoPop.problem = c.problem;
        if (!c.writeBoxHotkey)
            state.writeBoxHotkey.reset();
        const QList<StatusMenuEntry> entries = StatusMenu::entries(state);
        const QStringList all = describe(entries);
        const qsizetype off = all.indexOf(QStringLiteral("  [x] Off"));
        ASSERT_GE(off, 0);
        // Takes just as many lines as the case lists, since the main menu goes on after them.
        EXPECT_EQ(all.mid(off + 1, c.lines.size()), c.lines);
        // Lines inside a submenu begin with two spaces. With four expected lines, the one at off +
        // 5 must begin without a space, or the submenu has a row the case doesn't know.
        EXPECT_FALSE(all.at(off + 1 + c.lines.size()).startsWith(u' ')); // the submenu ends with them
        // The main menu's own rows are those of a menu without a front application, in the same places.
        StatusMenuState none = state;
        none.autoPop.app.reset();
        // Only the texts of the top level are gathered here, without children, so the added
        // submenu rows don't count.
        QStringList rows, rowsWithout;
        for (const StatusMenuEntry& e : entries)
            rows.append(e.text);
        for (const StatusMenuEntry& e : StatusMenu::entries(none))
            rowsWithout.append(e.text);
        // Knowing the front application must not add, drop or move a row of the main menu, as the
        // same entries should be found in the same places whichever application is in front.
        EXPECT_EQ(rows, rowsWithout);
        // The other commands of the menu are left out, so a case lists only those of the
        // application's own switches, in the order they are shown.
        QList<StatusCommand> appCommands;
        for (const StatusCommand& command : commands(entries)) {
            if (command.kind == Kind::autoPopApp || command.kind == Kind::autoPopNativeToo)
                appCommands.append(command);
        }
        EXPECT_EQ(appCommands, c.commands);
    }
}

// A title holds at most 40 characters as a reader counts them, not UTF-16 units. A longer text
// keeps its first 39 and gets an ellipsis, which makes 40 again. The type label follows and is not
// part of the count.
TEST(StatusMenu, RecentTitlesCutAtWholeCharacters)
{
    struct Case {
        const char* name;
        QString text;
        QString title;
    };
    const QString forty(40, QLatin1Char('a'));
    const QString flag = QStringLiteral("🇯🇵");          // two code points, four UTF-16 units, one character
    const QString accented = QStringLiteral("e\u0301"); // e and a combining accent
    // In the flag case 38 letters and three flags make 41 characters, so 38 letters and one flag
    // remain; counted in UTF-16 units the text would be 50 long and a cut could split a flag.
    // Forty flags are 160 units but still fit. A return with a line feed after it gives one space,
    // not two.
    const Case cases[] = {
        {"forty shown whole", forty, forty + QStringLiteral(" · word")},
        {"forty-one cut to thirty-nine", forty + QLatin1Char('b'),
         QString(39, QLatin1Char('a')) + QStringLiteral("… · word")},
        {"line feeds and returns become spaces", QStringLiteral("one\ntwo\r\nthree\rfour"),
         QStringLiteral("one two three four · word")},
        {"flags count once and are never split", QString(38, QLatin1Char('x')) + flag + flag + flag,
         QString(38, QLatin1Char('x')) + flag + QStringLiteral("… · word")},
        {"forty flags fit", flag.repeated(40), flag.repeated(40) + QStringLiteral(" · word")},
        {"combining marks stay with their letter", accented.repeated(41),
         accented.repeated(39) + QStringLiteral("… · word")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusMenu::recentTitle(c.text, QStringLiteral("word")), c.title);
    }
    // These types are shown under their own names.
    EXPECT_EQ(StatusMenu::typeLabel(QStringLiteral("sentence")), QStringLiteral("sentence"));
    EXPECT_EQ(StatusMenu::typeLabel(QStringLiteral("note")), QStringLiteral("note"));
    EXPECT_EQ(StatusMenu::typeLabel(QStringLiteral("idiom")), QStringLiteral("idiom"));
}

// Covers which parts the tooltip joins after the name, and which of them wins when several apply.
TEST(StatusMenu, ToolTipLines)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool paused;
        int pending;
        QString tip;
    };
    // Not being signed in hides the paused state, while waiting saves are added after it. The hint
    // with the hot key comes only when there is nothing to report.
    const Case cases[] = {
        {"all well: the hint", true, false, 0, "Vantrop · Press Ctrl+Shift+1 to translate a part of the screen"},
        {"signed out with 3 waiting", false, false, 3, "Vantrop · Not signed in · 3 saves waiting to be sent"},
        {"signed out and paused: the sign-in state wins", false, true, 0, "Vantrop · Not signed in"},
        {"paused", true, true, 0, "Vantrop · Double copy paused"},
        {"one waiting", true, false, 1, "Vantrop · 1 save waiting to be sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hot key is passed in every case, so the rows without it show that the hint is left
        // out by choice and not for lack of a key.
        EXPECT_EQ(StatusMenu::toolTip(c.signedIn, c.paused, c.pending, QStringLiteral("Ctrl+Shift+1")), c.tip);
    }
}

} // namespace
