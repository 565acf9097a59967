/*
 * Turns the state of a follow-up model into plain values that a view can bind to, and tells the
 * view when to read them again. refresh() builds a Snapshot from the model, compares it with the
 * stored one and emits viewChanged only when they differ. The turns and the pending question are
 * read from that stored copy, while the limit and the offers ask the model, its hooks or its
 * actions at each read.
 */
#include "app/cards/FollowupThreadState.h"

#include "app/cards/FollowupModel.h"
#include "app/ui/LanguageWatch.h"

#include <algorithm>
#include <optional>

namespace vantrop {

// Everything the follow-up view reads that is derived from the threads, the input and the owner's closures.
struct FollowupThreadState::Snapshot {
    std::optional<FollowupThread> thread;
    bool limitReached = false;
    std::optional<QString> suggestion;
    bool canSend = false;
    std::optional<FollowupStatusLine> status;
    bool canReplace = false;
    bool showsOrganize = false;
    bool showsStandalone = false;

    // refresh() relies on this comparison. It covers the whole thread, so a changed source or next
    // counts as a difference too. A value that a getter shows but that is not held here could
    // change without viewChanged.
    bool operator==(const Snapshot&) const = default;
};

// m_shown starts as an empty Snapshot and not as null, because getters dereference it without a
// check, even before the first refresh().
FollowupThreadState::FollowupThreadState(FollowupModel& model)
    : QObject(&model), m_model(model), m_shown(std::make_unique<Snapshot>())
{
    // The status line is built in the interface language.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &FollowupThreadState::viewChanged);
}

// Defined here because unique_ptr needs the complete Snapshot to delete it, and the header only
// declares that type.
FollowupThreadState::~FollowupThreadState() = default;

bool FollowupThreadState::hasThread() const
{
    return m_shown->thread.has_value();
}

QVariantList FollowupThreadState::turnItems() const
{
    QVariantList items;
    if (!m_shown->thread)
        return items;
    // Items keep the order of the thread, so an item's position is the index that takeTurn() of
    // the model expects. With two turns, index 2 means the pending question.
    for (const FollowupTurn& turn : m_shown->thread->turns)
        items.append(QVariant::fromValue(
            FollowupTurnItem{turn.question, turn.answer, turn.english, turn.rewrite, turn.fromMain}));
    return items;
}

int FollowupThreadState::turnCount() const
{
    return m_shown->thread ? int(m_shown->thread->turns.size()) : 0;
}

bool FollowupThreadState::hasPending() const
{
    return m_shown->thread && m_shown->thread->pending;
}

QString FollowupThreadState::pendingText() const
{
    return m_shown->thread ? m_shown->thread->pending.value_or(QString()) : QString();
}

bool FollowupThreadState::pendingFromMain() const
{
    return m_shown->thread && m_shown->thread->pendingFromMain;
}

bool FollowupThreadState::limitReached() const
{
    return m_model.limitReached();
}

QString FollowupThreadState::suggestionText() const
{
    return m_model.suggestion().value_or(QString());
}

bool FollowupThreadState::canSend() const
{
    return m_model.canSend();
}

bool FollowupThreadState::hasStatus() const
{
    return m_model.statusLine().has_value();
}

QString FollowupThreadState::statusText() const
{
    return m_shown->status ? m_shown->status->text : QString();
}

bool FollowupThreadState::statusIsError() const
{
    return m_shown->status && m_shown->status->isError;
}

bool FollowupThreadState::canReplace() const
{
    const FollowupHooks& hooks = m_model.hooks();
    // Calling an empty std::function throws, so the hook is tested first; without one the answer
    // is false.
    return hooks.canReplace && hooks.canReplace();
}

bool FollowupThreadState::showsOrganize() const
{
    if (!m_model.actions().organize)
        return false;
    const std::optional<FollowupThread> thread = m_model.currentThread();
    if (!thread || thread->pending)
        return false;
    // One answer with text is enough: answers "" and "Yes" pass, two empty ones do not. The
    // canOrganize hook is asked last, only once the other conditions hold.
    const bool answered = std::any_of(thread->turns.cbegin(), thread->turns.cend(),
                                      [](const FollowupTurn& turn) { return !turn.answer.isEmpty(); });
    const FollowupHooks& hooks = m_model.hooks();
    return answered && hooks.canOrganize && hooks.canOrganize();
}

bool FollowupThreadState::showsStandalone() const
{
    return static_cast<bool>(m_model.actions().standalone);
}

FollowupThreadState::Snapshot FollowupThreadState::snapshot() const
{
    return {.thread = m_model.currentThread(),
            .limitReached = limitReached(),
            .suggestion = m_model.suggestion(),
            .canSend = canSend(),
            .status = m_model.statusLine(),
            .canReplace = canReplace(),
            .showsOrganize = showsOrganize(),
            .showsStandalone = showsStandalone()};
}

void FollowupThreadState::refresh()
{
    Snapshot now = snapshot();
    if (now == *m_shown)
        return;
    *m_shown = std::move(now);
    // The new snapshot is already stored here, so a handler that reads the turns gets the new
    // ones, and a refresh() called from a handler compares against them.
    Q_EMIT viewChanged();
}

} // namespace vantrop
