/*
 * Queues posts, offers them to a send function and mirrors the queue to a file. enqueue adds an
 * item directly, while hold, followed by confirm or release, covers a post that is being made
 * right now. runFlush works on a snapshot and merges its outcome with what the list has become
 * during the waits, using the item ids and the generation counter. The state is shared with the
 * running flush, and the methods that change the list write the file through persist.
 */
#include "core/library/RetryQueue.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/Log.h"
#include "core/foundation/Timestamp.h"
#include "core/foundation/UUIDv7.h"

#include <QSet>

namespace vantrop {

namespace {

// What one send means for the flush: sent, dropped and retry move on to the next item; stop and
// fail end the loop, and fail also rethrows once the list is settled.
enum class Outcome { sent, dropped, retry, stop, fail };

} // namespace

RetryQueue::RetryQueue(QString file, WallClock now)
    : m_now(std::move(now)), m_state(std::make_shared<State>(std::move(file)))
{
    if (const std::optional<JSONValue> value = m_state->file.load()) {
        if (std::optional<QList<QueueItem>> items = decode(*value, utcDateTime(m_now())))
            m_state->items = std::move(*items);
        else
            m_state->file.refuse(QStringLiteral("not a list of queued posts"));
    }
}

QCoro::Task<> RetryQueue::settled()
{
    Q_ASSERT(isMainThread());
    if (!m_state->flushing)
        co_return;
    // A copy is awaited because runFlush puts a new completion in flushEnded for each flush.
    const SharedCompletion<> ended = m_state->flushEnded;
    co_await ended;
}

bool RetryQueue::enqueue(QString path, JSONValue body)
{
    Q_ASSERT(isMainThread());
    const QDateTime idTime = utcDateTime(m_now());
    QueueItem item{makeUUIDv7(idTime), std::move(path), std::move(body), utcDateTime(m_now()), 0};
    m_state->items.append(std::move(item));
    cap(m_state->items);
    const bool written = persist(*m_state);
    m_state->changed.emit();
    return written;
}

void RetryQueue::clear()
{
    Q_ASSERT(isMainThread());
    m_state->items.clear();
    m_state->held.clear();
    // Tells a running flush that its snapshot is out of date; without it the flush would write the
    // cleared items back.
    ++m_state->generation;
    persist(*m_state, true);
    m_state->changed.emit();
}

RetryQueue::Held RetryQueue::hold(QString path, JSONValue body)
{
    Q_ASSERT(isMainThread());
    const QDateTime idTime = utcDateTime(m_now());
    Held held{QueueItem{makeUUIDv7(idTime), std::move(path), std::move(body), idTime, 0}, false};
    m_state->held.append(held.item);
    held.stored = persist(*m_state);
    return held;
}

void RetryQueue::confirm(const Held& held)
{
    Q_ASSERT(isMainThread());
    // Writes only when the post was still held, so a second confirm, or one after clear(), leaves
    // the file alone. items() is unaffected, hence no changed event.
    if (m_state->held.removeIf([&](const QueueItem& item) { return item.id == held.item.id; }) > 0)
        persist(*m_state);
}

bool RetryQueue::release(const Held& held)
{
    Q_ASSERT(isMainThread());
    m_state->held.removeIf([&](const QueueItem& item) { return item.id == held.item.id; });
    m_state->items.append(held.item);
    cap(m_state->items);
    // When this write fails, the one made by hold() can still stand for the post; only if that
    // failed too is the item taken out again.
    if (!persist(*m_state) && !held.stored) {
        m_state->items.removeIf([&](const QueueItem& item) { return item.id == held.item.id; });
        return false;
    }
    m_state->changed.emit();
    return true;
}

QCoro::Task<FlushResult> RetryQueue::flush(Send send)
{
    Q_ASSERT(isMainThread());
    if (m_state->flushing)
        co_return FlushResult{0, 0, count()}; // coalesced into the flush under way
    // The coroutine owns a share of the state, so the queue may be destroyed while a send is
    // awaited.
    std::shared_ptr<State> state = m_state;
    co_return co_await runFlush(std::move(state), std::move(send));
}

QCoro::Task<FlushResult> RetryQueue::runFlush(std::shared_ptr<State> state, Send send)
{
    state->flushing = true;
    state->flushEnded = SharedCompletion<>();
    const QList<QueueItem> snapshot = state->items;
    const quint64 generation = state->generation;

    QList<QueueItem> kept;
    FlushResult result;
    std::exception_ptr failure;
    qsizetype position = 0;
    for (; position < snapshot.size(); ++position) {
        QueueItem item = snapshot[position];
        Outcome outcome = Outcome::sent;
        try {
            QCoro::Task<> sending = send(item);
            co_await sending;
        } catch (const NeedLoginError&) {
            outcome = Outcome::stop;
        } catch (const CancellationError&) {
            outcome = Outcome::stop;
        } catch (const ApiError& error) {
            outcome = error.isPermanent() ? Outcome::dropped : Outcome::retry;
        } catch (const CoreError& error) {
            // The post cannot be made as it stands; sending it again would fail the same way.
            Log::warn(QStringLiteral("queue.drop"), CoreError::kindName(error.kind()));
            outcome = Outcome::dropped;
        } catch (...) {
            failure = std::current_exception();
            outcome = Outcome::fail;
        }
        // Breaking skips ++position, so the item that ended the loop stays in the remainder: if B
        // of A, B, C stops the flush, position is 1 and B and C are kept with their attempts
        // unchanged. After a full pass position equals the size and the remainder is empty.
        if (outcome == Outcome::stop || outcome == Outcome::fail)
            break;
        if (outcome == Outcome::sent) {
            ++result.sent;
        } else if (outcome == Outcome::dropped) {
            ++result.dropped;
        } else {
            // item is a copy, so the new count reaches the list only through kept.
            ++item.attempts;
            kept.append(std::move(item));
        }
    }
    kept.append(snapshot.sliced(position)); // the items not offered, unchanged

    if (state->generation == generation) {
        // Items enqueued meanwhile are the ones whose ids the snapshot does not hold; the cap may have pushed
        // snapshot items out of the list, but never one of them.
        QSet<QUuid> offered;
        for (const QueueItem& item : snapshot)
            offered.insert(item.id);
        for (const QueueItem& item : std::as_const(state->items)) {
            if (!offered.contains(item.id))
                kept.append(item);
        }
        // Two new items behind 300 kept ones make 302, so the first two, the oldest, go.
        cap(kept);
        state->items = std::move(kept);
        persist(*state);
    }
    state->changed.emit();
    result.remaining = int(state->items.size());
    // Reset before the completion is set, so that a waiter resumed by it finds the queue idle, and
    // before the rethrow, since a flag left up would turn every later flush away.
    state->flushing = false;
    state->flushEnded.setValue();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

void RetryQueue::cap(QList<QueueItem>& items)
{
    if (items.size() > maxItems)
        items.remove(0, items.size() - maxItems);
}

bool RetryQueue::persist(State& state, bool cleared)
{
    try {
        // The file does not mark held posts: two items and one held post make three elements, and
        // the next start loads all three as items.
        const JSONValue content = encode(state.items + state.held);
        if (cleared)
            state.file.writeCleared(content);
        else
            state.file.write(content);
        return true;
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("queue.persist"), error);
        return false;
    }
}

JSONValue RetryQueue::encode(const QList<QueueItem>& items)
{
    JSONArray elements;
    elements.reserve(size_t(items.size()));
    for (const QueueItem& item : items) {
        elements.push_back(JSONValue::object({{QStringLiteral("id"), JSONValue::fromUUID(item.id)},
                                              {QStringLiteral("path"), item.path},
                                              {QStringLiteral("body"), item.body},
                                              {QStringLiteral("createdAt"), formatTimestamp(item.createdAt)},
                                              {QStringLiteral("attempts"), item.attempts}}));
    }
    return JSONValue(std::move(elements));
}

std::optional<QList<QueueItem>> RetryQueue::decode(const JSONValue& value, const QDateTime& loadTime)
{
    const OptionalRef<JSONArray> elements = value.arrayValue();
    if (!elements)
        return std::nullopt;
    QList<QueueItem> items;
    items.reserve(qsizetype(elements->size()));
    for (const JSONValue& element : *elements) {
        const OptionalRef<JSONValue> path = element.member("path");
        const OptionalRef<JSONValue> body = element.member("body");
        if (!element.isObject() || !path || !path->isString() || !body)
            return std::nullopt;
        QueueItem item;
        item.path = *path->stringValue();
        item.body = *body;
        const OptionalRef<JSONValue> id = element.member("id");
        // path and body are indispensable, so their lack rejects the list; id, createdAt and
        // attempts have fallbacks and cost no post.
        item.id = (id ? id->uuidValue() : std::nullopt).value_or(zeroUUID());
        const OptionalRef<JSONValue> createdAt = element.member("createdAt");
        const OptionalRef<QString> createdText = createdAt ? createdAt->stringValue() : OptionalRef<QString>();
        item.createdAt = (createdText ? parseTimestamp(*createdText) : std::nullopt).value_or(loadTime);
        const OptionalRef<JSONValue> attempts = element.member("attempts");
        item.attempts = (attempts ? attempts->int32Value() : std::nullopt).value_or(0);
        items.append(std::move(item));
    }
    return items;
}

} // namespace vantrop
