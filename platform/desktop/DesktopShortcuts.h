// The desktop's own keyboard shortcuts (window manager, shell, media keys), which a hot key of ours must not take.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace vantrop::platform {

// A key combination in the stored form: GestureModifier bits (platform/x11/KeyCodes.h) and a virtual key code.
struct KeyCombination {
    quint32 modifiers = 0;
    quint32 keyCode = 0;

    bool operator==(const KeyCombination&) const = default;
};

// One binding of a desktop action.
struct DesktopShortcut {
    QString action; // where it comes from: "<schema>/<key>" or "<kde component>/<action>"
    QString name;   // the action's readable name, as the desktop names it
    KeyCombination keys;

    bool operator==(const DesktopShortcut&) const = default;
};

// The enabled shortcuts of one desktop, read afresh on every call. Main thread only.
class DesktopShortcuts {
public:
    virtual ~DesktopShortcuts() = default;
    // Every binding in the desktop's order; bindings that are off, or use keys or modifiers outside the stored form
    // (Hyper, keypad keys, media keys), are left out.
    virtual QList<DesktopShortcut> enabledShortcuts() const = 0;
};

// The GSettings schemas GNOME keeps its bindings in, in the order they are read.
QStringList gnomeKeybindingSchemas();

// GNOME: the key-binding schemas through GSettings (the default backend and schema source), custom media-key
// bindings included. A schema that is not installed is skipped.
//   schemaDirectory: an extra folder of compiled schemas, looked up before the installed ones (tests)
//   keyfile: a keyfile backend over this file instead of the default backend (tests)
std::unique_ptr<DesktopShortcuts> makeGnomeShortcuts(const QString& schemaDirectory = {}, const QString& keyfile = {});
// KDE: kglobalshortcutsrc in $XDG_CONFIG_HOME (or configHome when given).
std::unique_ptr<DesktopShortcuts> makeKdeShortcuts(const QString& configHome = {});
// The reader for the running desktop, named by XDG_CURRENT_DESKTOP (or desktops when given): GNOME and the desktops
// that keep their bindings in its schemas (Budgie, Pantheon, GNOME Flashback), or KDE; a reader that finds nothing for
// any other desktop.
std::unique_ptr<DesktopShortcuts> makeDesktopShortcuts(const std::optional<QString>& desktops = std::nullopt);

// A GTK accelerator ("<Super>Left", "<Primary><Alt>t"); std::nullopt for an empty or unknown one, or one with a
// modifier outside Ctrl, Alt, Super and Shift.
std::optional<KeyCombination> parseGtkAccelerator(QStringView text);
// A Qt key sequence in portable text with one combination ("Meta+Shift+Left", "Ctrl+Alt+T"), as KDE writes them;
// std::nullopt otherwise.
std::optional<KeyCombination> parseQtKeySequence(QStringView text);

} // namespace vantrop::platform
