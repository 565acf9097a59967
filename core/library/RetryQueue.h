// Library posts that could not reach the server, kept in queue.json and sent again later.
#pragma once

#include "core/foundation/Async.h"
#include "core/foundation/Clock.h"
#include "core/foundation/EventSource.h"
#include "core/foundation/JSONValue.h"
#include "core/library/LocalFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantrop {

// One queued post.
struct QueueItem {
    QUuid id; // version 7, from the enqueue time
    QString path;
    JSONValue body;
    QDateTime createdAt;
    int attempts = 0; // sends that failed with a retryable error

    bool operator==(const QueueItem&) const = default;
};

// What one flush did, and how many items were left.
struct FlushResult {
    int sent = 0;
    int dropped = 0;
    int remaining = 0;

    bool operator==(const FlushResult&) const = default;
};

// Confined to the main thread. Holds at most maxItems items (the newest), mirrors every change to its file (a
// failed write is logged as ERROR "queue.persist" and the change stays in memory) and fires changed() after it.
// Posts under way are held in the file beside the items, so that a post the process never saw through is sent again
// at the next start; in memory they are no items until released.
class RetryQueue {
public:
    // Sends one item; returns on success, else throws what the API client threw.
    using Send = std::function<QCoro::Task<>(QueueItem)>;

    static constexpr int maxItems = 300;

    // Loads the file whole or not at all: a missing file gives an empty queue; a damaged one is logged, gives an
    // empty queue and is kept as queue.json.bad when the next change is written.
    explicit RetryQueue(QString file, WallClock now = systemWallClock());
    RetryQueue(const RetryQueue&) = delete;
    RetryQueue& operator=(const RetryQueue&) = delete;

    int count() const { return int(m_state->items.size()); }
    const QList<QueueItem>& items() const { return m_state->items; }
    bool isFlushing() const { return m_state->flushing; }

    // Returns once no flush is running (at once when idle).
    QCoro::Task<> settled();
    // Appends a new item, dropping the oldest beyond maxItems; true when the file was written.
    bool enqueue(QString path, JSONValue body);
    // Removes every item and every held post; a flush under way then leaves the list alone.
    void clear();

    // A post about to be made, kept in the file until it is confirmed or released.
    struct Held {
        QueueItem item;
        bool stored = false; // the file was written with it
    };
    // Keeps a new post in the file (not in items(), not offered to a flush) and returns it.
    Held hold(QString path, JSONValue body);
    // The post reached the server, or was refused for good: it leaves the file.
    void confirm(const Held& held);
    // The post failed for a passing reason: it becomes the newest item, as enqueue() makes one. True when the file
    // holds it (written now or when held); otherwise it is removed again, and nothing of it is kept.
    bool release(const Held& held);

    // Offers every item once, in order, to `send`, one at a time. Success removes the item; an ApiError of 400 to
    // 499 other than 429 drops it; any other ApiError keeps it with one more attempt; NeedLoginError or
    // CancellationError keeps it and every later item unchanged and stops; a CoreError (a post that cannot be
    // made) drops it, logged without its text. Items enqueued meanwhile are kept after the others, then the
    // maxItems cap drops the oldest. Any other error stops the flush: what was sent or dropped is removed, the
    // rest stays, and the error is rethrown. While a flush runs, another returns {0, 0, count()} at once.
    QCoro::Task<FlushResult> flush(Send send);

    // Fired after every change of the list.
    EventSource<>& changed() { return m_state->changed; }

    // The file's JSON form: an array of {"id", "path", "body", "createdAt", "attempts"} objects.
    static JSONValue encode(const QList<QueueItem>& items);
    // Every element must be an object with a string "path" and a "body"; a bad "id" gives the all-zero UUID, a bad
    // "createdAt" `loadTime`, a bad "attempts" 0. None when any element is unreadable or the value is no array.
    static std::optional<QList<QueueItem>> decode(const JSONValue& value, const QDateTime& loadTime);

private:
    struct State {
        explicit State(QString file) : file(std::move(file), QStringLiteral("queue")) {}
        LocalFile file;
        QList<QueueItem> items;
        QList<QueueItem> held;  // posts under way, written after the items
        quint64 generation = 0; // advanced by clear()
        bool flushing = false;
        SharedCompletion<> flushEnded; // set when the running flush ends
        EventSource<> changed;
    };

    static QCoro::Task<FlushResult> runFlush(std::shared_ptr<State> state, Send send);
    // `cleared`: the items were cleared, and the temporary files of earlier saves go too.
    static bool persist(State& state, bool cleared = false);
    static void cap(QList<QueueItem>& items);

    WallClock m_now;
    std::shared_ptr<State> m_state;
};

} // namespace vantrop
