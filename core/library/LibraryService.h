// The client of the user's library on the server: saves, related saves, the listen list, saves with AI analyses,
// and the replay of the retry queue.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/Clock.h"
#include "core/foundation/EventSource.h"
#include "core/foundation/JSONValue.h"
#include "core/library/LibraryRecords.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

namespace vantrop {

// Every library request is an authorised POST, held in the retry queue's file while it is under way. One that fails
// for a passing reason (no network, 429, a status outside 400 to 499, no session) waits in the retry queue and the
// save reports itself queued, unless the queue's file cannot keep it: then CoreError::invalidOperation
// ("snack.saveNotKept"). A refusal (400 to 499 but 429) and any other error are thrown; a save stops at the post
// that threw, with nothing added to the recent saves. Holds no state of its own; each operation runs in the caller's
// task on the main thread. The API client, queue and recent saves must outlive every operation.
class LibraryService {
public:
    // The outcome of one post.
    struct Posted {
        bool queued = false;
        std::optional<JSONValue> data; // the reply envelope's data; none when queued

        bool operator==(const Posted&) const = default;
    };

    static constexpr int maxListenTexts = 8;
    static constexpr int maxExpressionLength = 300;

    LibraryService(ApiClient& api, RetryQueue& queue, RecentSaves& recent, WallClock now = systemWallClock());
    LibraryService(const LibraryService&) = delete;
    LibraryService& operator=(const LibraryService&) = delete;

    // A word, phrase or sentence, its white space collapsed. Throws CoreError::invalidArgument for an empty text
    // and CoreError::invalidOperation ("bubble.tooLong") beyond 600 units; no request is made then.
    QCoro::Task<SaveResult> save(QString text, std::optional<QString> translation, std::optional<QString> type);
    // A free note; CoreError as save(), "bubble.quickSave.tooLong" beyond 1000 units.
    QCoro::Task<SaveResult> quickSave(QString text);
    // A term and a related term, linked; true when any of the three posts was queued.
    QCoro::Task<bool> saveRelated(QString parentTerm, QString parentType, QString childText, QString childType);
    // Puts the first 8 non-blank texts on the listen list; true when the post was queued, false also when nothing
    // was sent.
    QCoro::Task<bool> markListen(QStringList texts);
    // Sends the queued posts again, as long as the stored session's user is the owner of the local data: another
    // or an unknown user stops the flush with every item still queued. Without an owner nothing is sent and every
    // item counts as remaining. Throws what RetryQueue::flush rethrows.
    QCoro::Task<FlushResult> flush(std::optional<QString> owner);

    // An answer kept as an expression, with its analysis pushed.
    QCoro::Task<SaveResult> saveExpression(ExpressionSave expression);
    // Terms marked in a sentence, each an entry, with one push of the analyses of those not yet in the library.
    // Without marks, a plain save of the sentence.
    QCoro::Task<SaveResult> saveMarks(QString sentence, QString citation, QList<MarkItem> marks,
                                      std::optional<QString> translation, std::optional<QString> termType);
    // Distilled terms, each an entry, with one push of all their analyses.
    QCoro::Task<SaveResult> saveDistilled(QList<DistillItem> items, std::optional<QString> citation);
    // POST "/sync/push" of the analysis records; fires pushSkipped() with a positive "skipped"; true when queued.
    QCoro::Task<bool> pushAnalyses(JSONArray records);

    // The number of analyses the server skipped. Handlers run in the saving task.
    EventSource<int>& pushSkipped() { return *m_context.pushSkipped; }

    // One POST with the offline fallback.
    QCoro::Task<Posted> post(QString path, JSONValue body);

private:
    // What the operations need, copied into each coroutine frame so none of them touches the service after a wait.
    struct Context {
        ApiClient* api;
        RetryQueue* queue;
        RecentSaves* recent;
        WallClock now;
        std::shared_ptr<EventSource<int>> pushSkipped;
    };

    static QCoro::Task<Posted> postWith(Context context, QString path, JSONValue body);
    static QCoro::Task<bool> pushWith(Context context, JSONArray records);
    static QCoro::Task<SaveResult> plainSave(Context context, QString text, std::optional<QString> translation,
                                             std::optional<QString> type);
    static QCoro::Task<> sendQueued(ApiClient* api, QString owner, QueueItem item);
    static QUuid newEntryId(const Context& context);

    Context m_context;
};

} // namespace vantrop
