/*
 * Reads the notification daemon's history by running dunstctl as a child process and parsing the
 * JSON it prints. history() does the work; waitFor() repeats it until an entry matches, and
 * newestId() takes a mark from it to tell old entries from new. Both therefore close the
 * notifications on screen as well.
 */
#include "support/e2e/SessionNotifications.h"

#include "support/Spin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>

namespace vantrop::test {
namespace {

// Blocks for up to 5 seconds. A dunstctl that cannot be started, takes too long, crashes or exits
// with an error gives nullopt; a command that succeeds without printing gives an empty array,
// which still counts as an answer.
std::optional<QByteArray> dunstctl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("dunstctl"), arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

bool SessionNotifications::available()
{
    return dunstctl({QStringLiteral("is-paused")}).has_value();
}

QList<SessionNotifications::Entry> SessionNotifications::history()
{
    dunstctl({QStringLiteral("close-all")});
    const std::optional<QByteArray> json = dunstctl({QStringLiteral("history")});
    if (!json)
        return {};
    // {"type": "aa{sv}", "data": [[{"summary": {"type": "s", "data": "..."}, ...}, ...]]}
    const QJsonArray entries =
        QJsonDocument::fromJson(*json).object().value(QStringLiteral("data")).toArray().at(0).toArray();
    // The Qt JSON conversions give empty values for a wrong type or a missing index, so output of
    // another shape leaves this list empty.
    QList<Entry> list;
    for (const QJsonValue& value : entries) {
        Entry entry;
        const QJsonObject object = value.toObject();
        // Each field comes wrapped with its D-Bus type; only the data is kept, so {"type": "s",
        // "data": "Hi"} is stored as "Hi". A field that is absent later reads as 0 or an empty
        // string.
        for (auto it = object.begin(); it != object.end(); ++it)
            entry.fields.insert(it.key(), it.value().toObject().value(QStringLiteral("data")));
        entry.id = entry.fields.value(QStringLiteral("id")).toInteger();
        entry.appName = entry.fields.value(QStringLiteral("appname")).toString();
        entry.summary = entry.fields.value(QStringLiteral("summary")).toString();
        entry.body = entry.fields.value(QStringLiteral("body")).toString();
        list.append(entry);
    }
    return list;
}

std::optional<SessionNotifications::Entry>
SessionNotifications::waitFor(const std::function<bool(const Entry&)>& matches, std::chrono::milliseconds timeout)
{
    std::optional<Entry> found;
    spinUntil(
        [&] {
            // Entries from before the call are tested too, so a caller who wants a new one must
            // compare ids with an earlier newestId().
            for (const Entry& entry : history()) {
                if (matches(entry)) {
                    found = entry;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

qint64 SessionNotifications::newestId()
{
    qint64 newest = 0;
    for (const Entry& entry : history())
        newest = std::max(newest, entry.id);
    return newest;
}

} // namespace vantrop::test
