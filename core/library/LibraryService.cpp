/*
 * Turns saves, links and listen marks into authorised POSTs that outlast a lost connection or an
 * ended process. The saving operations check and normalize their text, build a body whose id is
 * made on this side, and pass it to postWith(), which holds the post in the retry queue, sends it,
 * and then confirms or releases it. An operation with several posts awaits each one before
 * starting the next, so they are also held in that order. flush() works from the other end: it
 * takes items already in the queue and gives them to sendQueued(), which sends them without
 * holding them again.
 */
#include "core/library/LibraryService.h"
#include "core/library/LibraryWire.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/UUIDv7.h"
#include "core/language/TermTypes.h"
#include "core/library/LocalDataOwner.h"

namespace vantrop {

using namespace libraryWire;

namespace {

const QString entriesPath = QStringLiteral("/entries");

QString lowerId(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

[[noreturn]] void throwEmpty(const char* parameter)
{
    throw CoreError::invalidArgument(QStringLiteral("Empty text (Parameter '%1')").arg(QLatin1String(parameter)));
}

} // namespace

LibraryService::LibraryService(ApiClient& api, RetryQueue& queue, RecentSaves& recent, WallClock now)
    : m_context{&api, &queue, &recent, std::move(now), std::make_shared<EventSource<int>>()}
{}

// The id is made before anything is sent, so a body that waits in the queue already carries the id
// its entry will be known by, and saveRelated() can link entries while offline.
QUuid LibraryService::newEntryId(const Context& context)
{
    return makeUUIDv7(utcDateTime(context.now()));
}

QCoro::Task<LibraryService::Posted> LibraryService::post(QString path, JSONValue body)
{
    return postWith(m_context, std::move(path), std::move(body));
}

QCoro::Task<LibraryService::Posted> LibraryService::postWith(Context context, QString path, JSONValue body)
{
    Q_ASSERT(isMainThread());
    // In the queue's file from now on: a process that ends before the reply sends it again at its next start.
    const RetryQueue::Held held = context.queue->hold(path, body);
    // Set by the handlers for passing failures and acted on after them: the held post is then
    // released to wait in the queue instead of being confirmed.
    bool queue = false;
    try {
        QCoro::Task<JSONValue> sending = context.api->send(HTTPMethod::post, path, body, true);
        JSONValue data = co_await sending;
        // The reply has arrived, so the held copy has to go; left in the file it would be sent a
        // second time at the next start.
        context.queue->confirm(held);
        co_return Posted{false, std::move(data)};
    } catch (const ApiError& error) {
        // A 404 is permanent: the post is given up and the error reaches the caller. A 429 or a
        // 503 is not, and falls through to the queue.
        if (error.isPermanent()) {
            context.queue->confirm(held);
            throw;
        }
        queue = true;
    } catch (const NeedLoginError&) {
        queue = true;
    } catch (...) {
        // The post is given up before the exception travels on, so an operation that was reported
        // as failed does not go out later by itself.
        context.queue->confirm(held);
        throw;
    }
    Q_ASSERT(queue);
    if (!context.queue->release(held))
        throw CoreError::invalidOperation(L::text(QStringLiteral("snack.saveNotKept")));
    // There is no reply to hand back, so callers that need an entry id have to take it from the
    // body they posted.
    co_return Posted{true, std::nullopt};
}

QCoro::Task<SaveResult> LibraryService::save(QString text, std::optional<QString> translation,
                                             std::optional<QString> type)
{
    return plainSave(m_context, std::move(text), std::move(translation), std::move(type));
}

QCoro::Task<SaveResult> LibraryService::plainSave(Context context, QString text, std::optional<QString> translation,
                                                  std::optional<QString> type)
{
    const QString normalized = normalizeText(text);
    if (normalized.isEmpty())
        throwEmpty("text");
    // The length is taken after normalization, in UTF-16 units, so collapsed white space does not
    // count: "a", five spaces and "b" measure 3, not 7.
    if (normalized.size() > TermTypes::maxTermLength)
        throw CoreError::invalidOperation(L::text(QStringLiteral("bubble.tooLong")));
    // The type is settled once and used for both the posted body and the recent saves, so the two
    // agree.
    const QString kind = TermTypes::normalize(normalized, type);
    const JSONObject body = entryBody(newEntryId(context), kind, normalized, translation);
    QCoro::Task<Posted> posting = postWith(context, entriesPath, body);
    const Posted posted = co_await posting;
    // Reached for a sent post and for a queued one alike, since both count as saved for the user;
    // a post that threw has already left the coroutine.
    context.recent->add(normalized, kind);
    co_return saveResult({{posted, normalized}});
}

QCoro::Task<SaveResult> LibraryService::quickSave(QString text)
{
    const Context context = m_context;
    const QString normalized = normalizeText(text);
    if (normalized.isEmpty())
        throwEmpty("text");
    if (normalized.size() > TermTypes::maxNoteLength)
        throw CoreError::invalidOperation(L::text(QStringLiteral("bubble.quickSave.tooLong")));
    const JSONObject body = entryBody(newEntryId(context), TermTypes::note, normalized, std::nullopt);
    QCoro::Task<Posted> posting = postWith(context, entriesPath, body);
    const Posted posted = co_await posting;
    context.recent->add(normalized, TermTypes::note);
    co_return saveResult({{posted, normalized}});
}

// Posts the parent, the child and then the link, each awaited in turn, because the link names both
// entries. A refusal at the parent means the child is never sent; a refusal at the link leaves
// both entries posted or queued but nothing in the recent saves.
QCoro::Task<bool> LibraryService::saveRelated(QString parentTerm, QString parentType, QString childText,
                                              QString childType)
{
    const Context context = m_context;
    const QString parent = normalizeText(parentTerm);
    const QString child = normalizeText(childText);
    if (parent.isEmpty())
        throwEmpty("parentTerm");
    if (child.isEmpty())
        throwEmpty("childText");

    const JSONObject parentBody = entryBody(newEntryId(context), parentType, parent, std::nullopt);
    QCoro::Task<Posted> parentPosting = postWith(context, entriesPath, parentBody);
    const Posted parentPosted = co_await parentPosting;

    const JSONObject childBody = entryBody(newEntryId(context), childType, child, std::nullopt);
    QCoro::Task<Posted> childPosting = postWith(context, entriesPath, childBody);
    const Posted childPosted = co_await childPosting;

    // The ids are read only now because a reply may name another id than the one posted, and the
    // link must use the server's. A queued post has no reply, so its own id is used and the link
    // can still be built.
    const QUuid parentId = savedEntryId(parentPosted.data, parentBody);
    const QUuid childId = savedEntryId(childPosted.data, childBody);
    const QString linkPath = QStringLiteral("/entries/") + lowerId(parentId) + QStringLiteral("/links");
    const JSONValue link = JSONArray{JSONValue::object(
        {{QStringLiteral("childId"), JSONValue::fromUUID(childId)}, {QStringLiteral("relation"), "related"}})};
    QCoro::Task<Posted> linkPosting = postWith(context, linkPath, link);
    const Posted linked = co_await linkPosting;

    // Only the child is recorded as a recent save; the parent is not.
    context.recent->add(child, childType);
    co_return parentPosted.queued || childPosted.queued || linked.queued;
}

QCoro::Task<bool> LibraryService::markListen(QStringList texts)
{
    const Context context = m_context;
    JSONArray kept;
    for (const QString& text : std::as_const(texts)) {
        // The limit counts kept texts, not examined ones: of ten texts whose first two are blank,
        // the other eight are all sent.
        if (kept.size() >= size_t(maxListenTexts))
            break;
        QString cut = trimmed(text);
        if (!cut.isEmpty())
            kept.push_back(JSONValue(std::move(cut)));
    }
    if (kept.empty())
        co_return false;
    const JSONValue body = JSONValue::object({{QStringLiteral("texts"), std::move(kept)}});
    QCoro::Task<Posted> posting = postWith(context, QStringLiteral("/entries/listen"), body);
    const Posted posted = co_await posting;
    co_return posted.queued;
}

QCoro::Task<FlushResult> LibraryService::flush(std::optional<QString> owner)
{
    Q_ASSERT(isMainThread());
    RetryQueue* queue = m_context.queue;
    if (!owner || owner->isEmpty())
        co_return FlushResult{0, 0, queue->count()}; // nobody to send for: a flush would reach whoever is signed in
    // The callback carries the API pointer and its own copy of the owner, so it does not depend on
    // the service or on this function's parameter.
    ApiClient* api = m_context.api;
    QCoro::Task<FlushResult> flushing =
        queue->flush([api, owner = *owner](QueueItem item) { return sendQueued(api, owner, std::move(item)); });
    co_return co_await flushing;
}

// Checked before every item, so a change of account stops the flush at the next item.
QCoro::Task<> LibraryService::sendQueued(ApiClient* api, QString owner, QueueItem item)
{
    if (const std::optional<Session> session = api->sessions().load()) {
        // A session whose user has no key is treated like a different account, since it cannot be
        // shown to be the owner.
        const std::optional<QString> key = ownerKey(session->user);
        if (!key || *key != owner)
            throw CancellationError();
    }
    // Goes straight to the API: postWith() would hold a second copy of an item that is already in
    // the queue.
    QCoro::Task<JSONValue> sending = api->send(HTTPMethod::post, item.path, item.body, true);
    co_await sending;
}

} // namespace vantrop
