/*
 * Turns changes of the feed and of the sidebar state into scroll signals for the view. The state's
 * stick flag decides: with it, a new last entry or a tick leads to bottomLater; without it, a new
 * last entry only raises the notice and a tick does nothing. The view reports finished scrolls
 * back through report, which sets that flag again. Feed and state can be set in either order, and
 * each can be null.
 */
#include "app/ask/AskFeedFollower.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"

#include <QTimer>

#include <algorithm>

namespace vantrop {

AskFeedFollower::AskFeedFollower(QObject* parent) : QObject(parent) {}

void AskFeedFollower::setFeed(AskFeed* feed)
{
    if (m_feed == feed)
        return;
    m_feed = feed;
    watchFeed();
    Q_EMIT feedChanged();
}

void AskFeedFollower::setState(SidebarState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    watchState();
    Q_EMIT stateChanged();
}

QString AskFeedFollower::lastId() const
{
    if (!m_feed || m_feed->entries().empty())
        return {};
    return m_feed->entries().back()->idText();
}

void AskFeedFollower::watchFeed()
{
    for (const QMetaObject::Connection& c : std::as_const(m_feedWatch))
        disconnect(c);
    m_feedWatch.clear();
    // Taken at once, so entries already in the feed are not reported as new.
    m_lastId = lastId();
    if (!m_feed)
        return;
    m_feedWatch.append(connect(m_feed, &AskFeed::entriesChanged, this, &AskFeedFollower::lastEntryMayHaveChanged));
    m_feedWatch.append(connect(m_feed, &AskFeed::tickChanged, this, [this] {
        if (m_state && m_state->feedScroll()->stick())
            bottomLater();
    }));
}

void AskFeedFollower::watchState()
{
    for (const QMetaObject::Connection& c : std::as_const(m_stateWatch))
        disconnect(c);
    m_stateWatch.clear();
    if (!m_state)
        return;
    // Starts from the current number, so a request made before this state was set is not carried
    // out again.
    m_scrollRequest = m_state->feedScroll()->scrollRequest();
    m_stateWatch.append(connect(m_state->feedScroll(), &SidebarFeedScroll::scrollRequestChanged, this, [this] {
        if (!m_state || m_state->feedScroll()->scrollRequest() == m_scrollRequest)
            return;
        m_scrollRequest = m_state->feedScroll()->scrollRequest();
        bottomLater();
    }));
    m_stateWatch.append(connect(m_state->feedScroll(), &SidebarFeedScroll::scrollTargetChanged, this,
                                &AskFeedFollower::targetChanged, Qt::QueuedConnection));
}

void AskFeedFollower::lastEntryMayHaveChanged()
{
    const QString id = lastId();
    // Only the last id counts: removing an entry above it neither scrolls nor raises the notice.
    if (id == m_lastId)
        return;
    // Kept up to date without a state too, so a state set later is not told of an old change.
    m_lastId = id;
    if (!m_state)
        return;
    if (m_state->feedScroll()->stick())
        bottomLater();
    else
        m_state->feedScroll()->setNewResult(true);
}

void AskFeedFollower::targetChanged()
{
    if (!m_state)
        return;
    // Read when the queued call arrives, so of two targets set in one turn the later one is used.
    const std::optional<QString> target = m_state->feedScroll()->scrollTarget();
    if (!target)
        return;
    const bool entry =
        m_feed && std::any_of(m_feed->entries().cbegin(), m_feed->entries().cend(),
                              [&target](const std::shared_ptr<AskEntry>& e) { return e->idText() == *target; });
    Q_EMIT scrollToTarget(*target, entry);
    m_state->feedScroll()->setScrollTarget(std::nullopt);
}

void AskFeedFollower::bottomLater()
{
    // Joins the requests of one turn: a new entry and three ticks give one scrollToBottom.
    if (m_bottomPending)
        return;
    m_bottomPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a request made by a slot gets its own turn instead of
        // being lost.
        m_bottomPending = false;
        Q_EMIT scrollToBottom();
    });
}

void AskFeedFollower::report(qreal distance)
{
    if (!m_state)
        return;
    // 39.5 sticks, 40 does not. Further up, the notice is left as it is.
    const bool atBottom = distance < stickDistance;
    m_state->feedScroll()->setStick(atBottom);
    if (atBottom)
        m_state->feedScroll()->setNewResult(false);
}

int AskFeedFollower::rowOf(const QString& target) const
{
    if (!m_feed || target.isEmpty())
        return -1;
    const QList<std::shared_ptr<AskEntry>>& entries = m_feed->entries();
    for (qsizetype row = 0; row < entries.size(); ++row) {
        // The first match from the top wins. An id "ab12" is found in the target "q-AB12-3", which
        // targetChanged, comparing exactly, reports as no entry.
        if (target.contains(entries[row]->idText(), Qt::CaseInsensitive))
            return static_cast<int>(row);
    }
    return -1;
}

void AskFeedFollower::showNewResult()
{
    if (!m_state)
        return;
    // Set before the scroll is asked for, so changes that arrive meanwhile keep following the end.
    m_state->feedScroll()->setStick(true);
    m_state->feedScroll()->setNewResult(false);
    m_state->feedScroll()->requestScroll();
}

} // namespace vantrop
