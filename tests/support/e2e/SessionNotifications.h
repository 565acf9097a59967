// The notifications the session's notification daemon (dunst, started by scripts/with-desktop.sh) received, read
// back with `dunstctl history`. dunst keeps a notification in its history once it is closed, so history() first
// closes the ones on screen (they count as dismissed by the user).
//
//     const qint64 before = test::SessionNotifications::newestId();
//     ...
//     const auto shown = test::SessionNotifications::waitFor(
//         [&](const auto& e) { return e.id > before && e.summary == u"Signed in"_s; }, 5s);
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vantrop::test {

class SessionNotifications {
public:
    struct Entry {
        qint64 id = 0;
        QString appName;
        QString summary;
        QString body;
        QJsonObject fields; // every field of the history entry: name -> value
    };

    // Whether dunst answers on the session bus.
    static bool available();
    // Closes what is shown, then answers the whole history, newest first; empty when dunstctl fails.
    static QList<Entry> history();
    // Polls history() until an entry matches.
    static std::optional<Entry> waitFor(const std::function<bool(const Entry&)>& matches,
                                        std::chrono::milliseconds timeout);
    // The highest id in the history so far (0 when empty): entries with a greater id came later.
    static qint64 newestId();
};

} // namespace vantrop::test
