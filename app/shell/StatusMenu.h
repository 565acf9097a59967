// The entries of the status menu and the status item's tooltip, as plain values built from a StatusMenuState.
#pragma once

#include "app/shell/StatusCommand.h"
#include "app/shell/StatusMenuState.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vantrop {

struct StatusMenuEntry {
    enum class Kind { command, label, separator, submenu };

    Kind kind = Kind::command;
    QString text;
    QString hotkey; // the key's label shown beside the text ("Ctrl+Shift+1"); shown only, never a shortcut
    QString toolTip;
    std::optional<StatusCommand> command; // commands only
    bool enabled = true;
    std::optional<bool> checked; // entries with an on state
    bool exclusive = false;      // one of a choice (the auto pop-up modes)
    int indent = 0;
    std::vector<StatusMenuEntry> children; // submenus only (a QList of its own type cannot compare)

    bool operator==(const StatusMenuEntry&) const = default;
};

namespace StatusMenu {

// Titles of recent saves are cut after this many user-perceived characters (with an ellipsis after one fewer).
inline constexpr int recentTitleLimit = 40;

// Every entry of the menu, in order, texts in the current interface language.
QList<StatusMenuEntry> entries(const StatusMenuState& state);

// A recent save's title: line breaks as spaces, cut to recentTitleLimit characters, " · " and the type label.
QString recentTitle(const QString& text, const QString& type);
// "word", "phrase", "sentence" and "note" in the interface language; any other type unchanged.
QString typeLabel(const QString& type);
// The tooltip lines of the status item joined by " · ": the name, then the sign-in or pause state, the waiting saves,
// or, when there is nothing else to say, the hint with the screenshot hot key.
QString toolTip(bool signedIn, bool paused, int pending, const QString& hint);

} // namespace StatusMenu

} // namespace vantrop
