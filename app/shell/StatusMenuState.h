// The snapshot the status menu is built from, and its auto pop-up part.
#pragma once

#include "capture/HotkeyGesture.h"
#include "core/foundation/AppSettings.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrop {

struct AutoPopMenu {
    // The front application (never this one).
    struct App {
        QString id;   // its identity (WM_CLASS class name in lower case)
        QString name; // its readable name
        bool on = false;
        bool nativeToo = false;
        std::optional<bool> readable; // std::nullopt while never determined

        bool operator==(const App&) const = default;
    };

    AutoPopMode mode = AutoPopMode::off;
    QString nativeName;             // display name of the native language the auto pop-up uses
    std::optional<QString> problem; // the auto pop-up controller's last failure message
    std::optional<App> app;

    bool operator==(const AutoPopMenu&) const = default;
};

struct StatusMenuState {
    struct Recent {
        QString text;
        QString type;

        bool operator==(const Recent&) const = default;
    };

    std::optional<HotkeyGesture> screenshotHotkey;
    std::optional<HotkeyGesture> clipboardHotkey;
    std::optional<HotkeyGesture> writeBoxHotkey;
    std::optional<HotkeyGesture> quickTranslateHotkey;
    QList<Recent> recent; // newest first
    bool paused = false;
    int pending = 0;
    std::optional<QString> email; // the signed-in account; std::nullopt when signed out
    AutoPopMenu autoPop;
    bool keepsLibrary = false;
    bool updates = false; // no updater on Linux: stays false

    // Whether the window behind a command exists in this build: an entry whose window is missing is shown
    // disabled. Every one is available unless the application says otherwise.
    bool canManualInput = true;
    bool canQuickTranslate = true;
    bool canScreenshot = true;
    bool canTranslateClipboard = true;
    bool canGrammar = true;
    bool canWriteBox = true;
    bool canOpenRecent = true;
    bool canAutoPop = true;
    bool canSettings = true;
    bool canHelp = true;
    bool canLogin = true;

    bool operator==(const StatusMenuState&) const = default;
};

} // namespace vantrop
