/*
 * Turns a StatusMenuState snapshot into the ordered rows of the status menu, and words the tooltip
 * and the titles of recent saves. entries() appends rows from top to bottom through small
 * builders; the auto pop-up and recent parts are first gathered as child rows and then wrapped in
 * a submenu. A chosen row acts through the StatusCommand stored in it, so values in that command
 * are the ones from the time of building. Nothing is kept between calls, and StatusItemController
 * compares the new list with the old to decide whether to rebuild.
 */
#include "app/shell/StatusMenu.h"

#include "core/foundation/L.h"
#include "core/writing/Graphemes.h"

#include <QStringList>

#include <iterator>

namespace vantrop {
namespace {

using Kind = StatusCommand::Kind;

// Takes a text key and looks it up here, while label() and submenu() take finished text. The kind
// stays at its default, Kind::command. Without a gesture the hotkey stays empty, and the
// controller then adds no shortcut column to the row.
StatusMenuEntry command(const QString& key, StatusCommand cmd, bool enabled = true,
                        const std::optional<HotkeyGesture>& hotkey = std::nullopt)
{
    StatusMenuEntry e;
    e.text = L::text(key);
    e.command = std::move(cmd);
    e.enabled = enabled;
    if (hotkey)
        e.hotkey = hotkey->label();
    return e;
}

// A label has no command and is disabled, so it informs but cannot be chosen.
StatusMenuEntry label(QString text, QString toolTip = {})
{
    StatusMenuEntry e;
    e.kind = StatusMenuEntry::Kind::label;
    e.text = std::move(text);
    e.toolTip = std::move(toolTip);
    e.enabled = false;
    return e;
}

StatusMenuEntry separator()
{
    StatusMenuEntry e;
    e.kind = StatusMenuEntry::Kind::separator;
    e.enabled = false;
    return e;
}

// The title is finished text because the account submenu uses the email address itself.
StatusMenuEntry submenu(const QString& text, std::vector<StatusMenuEntry> children)
{
    StatusMenuEntry e;
    e.kind = StatusMenuEntry::Kind::submenu;
    e.text = text;
    e.children = std::move(children);
    return e;
}

QString count(int n)
{
    return QString::number(n);
}

// The rows of the front application: its switch, then while it is on the native-language switch, whether its text
// can be read and the problem; none without a front application.
std::vector<StatusMenuEntry> frontAppRows(const StatusMenuState& state)
{
    const AutoPopMenu& autoPop = state.autoPop;
    std::vector<StatusMenuEntry> rows;
    if (!autoPop.app)
        return rows;
    const AutoPopMenu::App& app = *autoPop.app;
    StatusMenuEntry appEntry;
    appEntry.text = L::text(QStringLiteral("writeBox.auto.menu.app"), {{QStringLiteral("app"), app.name}});
    // The last argument is the opposite of the current value: with app.on true the row hands over
    // false. It is fixed when the row is built, so the menu has to be refreshed after the switch
    // changes, or the row would ask for the same value again.
    appEntry.command = StatusCommand::autoPopApp(app.id, app.name, !app.on);
    appEntry.enabled = state.canAutoPop;
    appEntry.checked = app.on;
    rows.push_back(appEntry);
    if (!app.on)
        return rows;
    StatusMenuEntry native;
    native.text =
        L::text(QStringLiteral("writeBox.auto.menu.nativeToo"), {{QStringLiteral("native"), autoPop.nativeName}});
    native.command = StatusCommand::autoPopNativeToo(app.id, app.name, !app.nativeToo);
    native.enabled = state.canAutoPop;
    native.checked = app.nativeToo;
    rows.push_back(native);
    QString readable;
    // Three cases: not determined yet, readable, unreadable. The empty optional has to be ruled
    // out first, because the next test dereferences it.
    if (!app.readable) {
        readable = L::text(QStringLiteral("writeBox.auto.menu.unknown"));
    } else if (*app.readable) {
        readable = L::text(QStringLiteral("writeBox.auto.menu.readable"));
    } else {
        // The unreadable text names the write box hot key; when none is set, a fallback wording
        // takes its place in the sentence.
        const QString hotkey = state.writeBoxHotkey ? state.writeBoxHotkey->label()
                                                    : L::text(QStringLiteral("writeBox.auto.hotkeyFallback"));
        readable = L::text(QStringLiteral("writeBox.auto.menu.unreadable"), {{QStringLiteral("hotkey"), hotkey}});
    }
    rows.push_back(label(readable));
    // Reached only while the application is switched on, so a problem is not shown for one that is
    // off or when no application is in front.
    if (autoPop.problem) {
        rows.push_back(label(
            L::text(QStringLiteral("writeBox.auto.menu.problem"), {{QStringLiteral("problem"), *autoPop.problem}})));
    }
    return rows;
}

// The auto pop-up submenu: the modes, then the front application's rows, inside it so that the main menu's rows
// stay in place whichever application is in front.
void addAutoPop(QList<StatusMenuEntry>& menu, const StatusMenuState& state)
{
    std::vector<StatusMenuEntry> items;
    for (const auto& [mode, key] : {std::pair{AutoPopMode::all, "writeBox.auto.mode.all"},
                                    std::pair{AutoPopMode::chosen, "writeBox.auto.mode.chosen"},
                                    std::pair{AutoPopMode::off, "writeBox.auto.mode.off"}}) {
        StatusMenuEntry e = command(QString::fromLatin1(key), StatusCommand::autoPopMode(mode), state.canAutoPop);
        // Set for each mode, even when false: the controller makes a row checkable when the
        // optional holds a value, whatever that value is. With the mode at chosen, the three rows
        // get false, true, false.
        e.checked = state.autoPop.mode == mode;
        // The controller puts exclusive rows of one menu into a shared action group, so one mode
        // is ticked at a time. The front application's switches stay out of it and can be ticked
        // independently.
        e.exclusive = true;
        items.push_back(e);
    }
    std::vector<StatusMenuEntry> rows = frontAppRows(state);
    // The separator is added only when rows follow, so the submenu never ends in one.
    if (!rows.empty()) {
        items.push_back(separator());
        std::move(rows.begin(), rows.end(), std::back_inserter(items));
    }
    menu.append(submenu(L::text(QStringLiteral("writeBox.auto.menu")), std::move(items)));
}

void addRecent(QList<StatusMenuEntry>& menu, const StatusMenuState& state)
{
    std::vector<StatusMenuEntry> items;
    for (const StatusMenuState::Recent& save : state.recent) {
        StatusMenuEntry e;
        e.text = StatusMenu::recentTitle(save.text, save.type);
        // The command carries the whole text, while the title above may be cut and have its line
        // breaks replaced.
        e.command = StatusCommand::openRecent(save.text, save.type);
        e.enabled = state.canOpenRecent;
        items.push_back(e);
    }
    // Without saves the submenu gets a disabled placeholder with a tooltip, so it never opens
    // empty.
    if (items.empty())
        items.push_back(
            label(L::text(QStringLiteral("tray.recent.empty")), L::text(QStringLiteral("tray.recent.empty.tip"))));
    menu.append(submenu(L::text(QStringLiteral("tray.recent")), items));
}

} // namespace

namespace StatusMenu {

QList<StatusMenuEntry> entries(const StatusMenuState& state)
{
    QList<StatusMenuEntry> menu;
    // A row whose can… flag is false stays in its place, disabled, so the rows below do not move.
    // The auto pop-up flag disables the rows inside the submenu, and the submenu itself can still
    // be opened.
    menu.append(command(QStringLiteral("tray.open"), StatusCommand::simple(Kind::manualInput), state.canManualInput));
    menu.append(command(QStringLiteral("tray.quickTranslate"), StatusCommand::simple(Kind::quickTranslate),
                        state.canQuickTranslate, state.quickTranslateHotkey));
    menu.append(command(QStringLiteral("feature.screenshot"), StatusCommand::simple(Kind::screenshot),
                        state.canScreenshot, state.screenshotHotkey));
    menu.append(command(QStringLiteral("feature.clipboard"), StatusCommand::simple(Kind::translateClipboard),
                        state.canTranslateClipboard, state.clipboardHotkey));
    menu.append(command(QStringLiteral("tray.grammar"), StatusCommand::simple(Kind::grammar), state.canGrammar));
    menu.append(command(QStringLiteral("tray.writeBox"), StatusCommand::simple(Kind::writeBox), state.canWriteBox,
                        state.writeBoxHotkey));
    addAutoPop(menu, state);
    if (state.keepsLibrary)
        addRecent(menu, state);
    menu.append(separator());
    // Both wordings send the same toggle command; only the text depends on the paused state.
    menu.append(command(state.paused ? QStringLiteral("tray.resume") : QStringLiteral("tray.pause"),
                        StatusCommand::simple(Kind::togglePause)));
    // With 3 saves waiting, a signed-in user gets a row that starts the sync, and a signed-out one
    // gets a disabled label with a tooltip. At zero there is no row.
    if (state.pending > 0) {
        const L::Args args{{QStringLiteral("count"), count(state.pending)}};
        if (state.email) {
            StatusMenuEntry sync;
            sync.text = L::text(QStringLiteral("tray.pending.syncNow"), args);
            sync.command = StatusCommand::simple(Kind::syncNow);
            menu.append(sync);
        } else {
            menu.append(
                label(L::text(QStringLiteral("tray.pending"), args), L::text(QStringLiteral("tray.pending.loginTip"))));
        }
    }
    menu.append(separator());
    menu.append(command(QStringLiteral("help.menu"), StatusCommand::simple(Kind::help), state.canHelp));
    StatusMenuEntry settings =
        command(QStringLiteral("tray.settings"), StatusCommand::simple(Kind::settings), state.canSettings);
    settings.hotkey = HotkeyGesture(HotkeyModifiers::command, 43).label(); // Ctrl+,
    menu.append(settings);
    if (state.updates)
        menu.append(command(QStringLiteral("menu.checkForUpdates"), StatusCommand::simple(Kind::checkForUpdates)));
    // Signed in, the email titles a submenu that holds the logout; signed out, a login row stands
    // in the same place. An ampersand in the address needs no care here, since the controller
    // doubles it when it makes the menu text.
    if (state.email) {
        menu.append(
            submenu(*state.email, {command(QStringLiteral("account.logout"), StatusCommand::simple(Kind::logout))}));
    } else {
        menu.append(command(QStringLiteral("account.login"), StatusCommand::simple(Kind::login), state.canLogin));
    }
    StatusMenuEntry quit = command(QStringLiteral("tray.exit"), StatusCommand::simple(Kind::quit));
    quit.hotkey = HotkeyGesture(HotkeyModifiers::command, 12).label(); // Ctrl+Q
    menu.append(quit);
    return menu;
}

QString typeLabel(const QString& type)
{
    if (type == u"word")
        return L::text(QStringLiteral("tray.type.word"));
    if (type == u"phrase")
        return L::text(QStringLiteral("tray.type.phrase"));
    if (type == u"sentence")
        return L::text(QStringLiteral("tray.type.sentence"));
    if (type == u"note")
        return L::text(QStringLiteral("tray.type.note"));
    return type;
}

QString recentTitle(const QString& text, const QString& type)
{
    QString line = text;
    // Pairs go first, so a "\r\n" becomes one space; the loop alone would turn it into two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    // The cut is detected by comparing lengths: a shorter prefix means that text was left over. A
    // line of 40 characters stays whole, while one of 41 keeps 39 and gets the ellipsis, so both
    // take 40 places before the type is added.
    if (firstGraphemes(line, recentTitleLimit).size() < line.size())
        line = firstGraphemes(line, recentTitleLimit - 1) + QChar(0x2026);
    return line + QStringLiteral(" · ") + typeLabel(type);
}

QString toolTip(bool signedIn, bool paused, int pending, const QString& hint)
{
    QStringList lines{QStringLiteral("Vantrop")};
    // Being signed out hides the pause: only one of the two is named.
    if (!signedIn)
        lines.append(L::text(QStringLiteral("account.loggedOut")));
    else if (paused)
        lines.append(L::text(QStringLiteral("tray.status.paused")));
    if (pending > 0)
        lines.append(L::text(QStringLiteral("tray.status.pending"), {{QStringLiteral("count"), count(pending)}}));
    // One line means that only the name is there, so the hint appears when signed in, not paused
    // and with nothing waiting. Signed out with 2 saves waiting gives three parts and no hint.
    if (lines.size() == 1)
        lines.append(L::text(QStringLiteral("tray.status.hint"), {{QStringLiteral("hotkey"), hint}}));
    return lines.join(QStringLiteral(" · "));
}

} // namespace StatusMenu

} // namespace vantrop
