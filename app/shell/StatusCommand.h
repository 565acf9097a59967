// What an entry of the status menu asks the application to do.
#pragma once

#include "core/foundation/AppSettings.h"

#include <QString>

namespace vantrop {

struct StatusCommand {
    enum class Kind {
        openRecent,       // recentText, recentType: the save itself, never an index into a list that may change
        autoPopMode,      // mode
        autoPopApp,       // appId, appName, on (the value to set)
        autoPopNativeToo, // appId, appName, on (the value to set)
        manualInput,
        quickTranslate,
        screenshot,
        translateClipboard,
        grammar,
        writeBox,
        togglePause,
        syncNow,
        settings,
        help,
        checkForUpdates,
        login,
        logout,
        quit,
    };

    Kind kind = Kind::manualInput;
    QString recentText;
    QString recentType;
    AutoPopMode mode = AutoPopMode::off;
    QString appId;
    QString appName;
    bool on = false;

    static StatusCommand simple(Kind kind)
    {
        StatusCommand c;
        c.kind = kind;
        return c;
    }
    static StatusCommand openRecent(QString text, QString type)
    {
        StatusCommand c = simple(Kind::openRecent);
        c.recentText = std::move(text);
        c.recentType = std::move(type);
        return c;
    }
    static StatusCommand autoPopMode(AutoPopMode mode)
    {
        StatusCommand c = simple(Kind::autoPopMode);
        c.mode = mode;
        return c;
    }
    static StatusCommand autoPopApp(QString id, QString name, bool on)
    {
        return app(Kind::autoPopApp, std::move(id), std::move(name), on);
    }
    static StatusCommand autoPopNativeToo(QString id, QString name, bool on)
    {
        return app(Kind::autoPopNativeToo, std::move(id), std::move(name), on);
    }

    bool operator==(const StatusCommand&) const = default;

private:
    static StatusCommand app(Kind kind, QString id, QString name, bool on)
    {
        StatusCommand c = simple(kind);
        c.appId = std::move(id);
        c.appName = std::move(name);
        c.on = on;
        return c;
    }
};

} // namespace vantrop
