/*
 * Keeps the feed's entries in a list model and tells views about each real change. The list, m_log
 * and m_watchers go together by entry id: add, remove, clear and reset change all three, with
 * setEntries last, so a slot of entriesChanged finds the log and the watchers already up to date.
 * clear moves the three into m_stash, from where undoClear puts them back and dropUndo releases
 * them. Changes inside an entry take another path: a queued connection to raiseTick, which counts
 * them without touching the list.
 */
#include "app/ask/AskFeed.h"

#include "app/ask/SidebarState.h"
#include "core/foundation/Log.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace vantrop {

// ---- AskEntryList ----

AskEntryList::AskEntryList(QObject* parent) : QAbstractListModel(parent) {}

int AskEntryList::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which would be a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant AskEntryList::data(const QModelIndex& index, int role) const
{
    if (role != EntryRole || !index.isValid() || index.row() >= m_entries.size())
        return {};
    return QVariant::fromValue(m_entries.at(index.row()).get());
}

QHash<int, QByteArray> AskEntryList::roleNames() const
{
    return {{EntryRole, QByteArrayLiteral("entry")}};
}

AskEntry* AskEntryList::at(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).get() : nullptr;
}

void AskEntryList::assign(QList<std::shared_ptr<AskEntry>> entries)
{
    // Lists are compared by pointer and order; a change inside an entry is no change here.
    if (entries == m_entries)
        return;
    const qsizetype old = m_entries.size();
    // The old list must be an unchanged prefix: from [A, B] to [A, B, C, D], old is 2 and rows 2
    // to 3 are announced.
    const bool appended = entries.size() > old && std::equal(m_entries.begin(), m_entries.end(), entries.begin());
    // Rows removed from the old list, the rest in order: announced as removals.
    bool removedOnly = entries.size() < old;
    // j counts the new entries found in order in the old list. [A, B, C, D] to [A, D] ends with j
    // = 2, a pure removal; [D, A] stops at j = 1 and becomes a reset. An empty new list counts as
    // a removal of all rows.
    if (removedOnly) {
        qsizetype j = 0;
        for (qsizetype i = 0; i < old && j < entries.size(); ++i) {
            if (m_entries.at(i) == entries.at(j))
                ++j;
        }
        removedOnly = j == entries.size();
    }
    if (appended) {
        beginInsertRows({}, static_cast<int>(old), static_cast<int>(entries.size() - 1));
        m_entries = std::move(entries);
        endInsertRows();
    } else if (removedOnly) {
        // Each run of removed rows in one announcement.
        qsizetype j = 0;
        for (qsizetype i = 0; i < m_entries.size();) {
            if (j < entries.size() && m_entries.at(i) == entries.at(j)) {
                ++i;
                ++j;
                continue;
            }
            // Extends the run up to the next kept entry. From [A, B, C, D] to [A, D], i = 1 gives
            // end = 3, so rows 1 to 2 go at once; i stays at 1, where D now is.
            qsizetype end = i + 1;
            while (end < m_entries.size() && !(j < entries.size() && m_entries.at(end) == entries.at(j)))
                ++end;
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(end - 1));
            m_entries.remove(i, end - i);
            endRemoveRows();
        }
    } else {
        // Also the way of an add that drops one old entry: the size stays the same, so it is
        // neither an append nor a removal.
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    Q_EMIT countChanged();
}

// ---- AskFeed ----

namespace {

void scheduleWithTimer(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)
{
    // With a context object, Qt runs the work in that object's thread and skips it once the object
    // is destroyed.
    QTimer::singleShot(delay, context, std::move(work));
}

} // namespace

AskFeed::AskFeed(Schedule schedule, QObject* parent)
    : QObject(parent), m_schedule(schedule ? std::move(schedule) : Schedule(scheduleWithTimer)),
      m_list(new AskEntryList(this))
{}

AskFeed::~AskFeed()
{
    for (const QMetaObject::Connection& watcher : std::as_const(m_watchers))
        QObject::disconnect(watcher);
    if (m_stash) {
        for (const QMetaObject::Connection& watcher : std::as_const(m_stash->watchers))
            QObject::disconnect(watcher);
    }
}

QObject* AskFeed::undoOwner() const
{
    // Null both without an undo and when the owner has been destroyed meanwhile.
    return m_undo ? m_undo->owner.data() : nullptr;
}

bool AskFeed::contains(const AskEntry& entry) const
{
    return std::any_of(entries().begin(), entries().end(),
                       [&entry](const std::shared_ptr<AskEntry>& e) { return e.get() == &entry; });
}

std::shared_ptr<AskEntry> AskFeed::entry(const QUuid& id) const
{
    for (const std::shared_ptr<AskEntry>& e : entries()) {
        if (e->id() == id)
            return e;
    }
    return nullptr;
}

void AskFeed::add(const std::shared_ptr<AskEntry>& entry)
{
    if (!entry || contains(*entry))
        return;
    // undoClear replaces the whole list, so an undo left open here would throw away the entry
    // added now.
    dropUndo();
    // The log decides which entries are too old and returns their ids; list and watchers follow it
    // below.
    const QList<QUuid> dropped = m_log.append(entry->id());
    QList<std::shared_ptr<AskEntry>> list = entries();
    list.append(entry);
    if (!dropped.isEmpty()) {
        list.removeIf([&dropped](const std::shared_ptr<AskEntry>& e) { return dropped.contains(e->id()); });
        for (const QUuid& id : dropped)
            unwatch(id);
    }
    watch(entry);
    setEntries(std::move(list));
}

void AskFeed::remove(const AskEntry& entry)
{
    // Copied first: setEntries may release the last shared pointer to the entry, and the id is
    // still needed for the stash.
    const QUuid id = entry.id();
    const auto same = [&entry](const std::shared_ptr<AskEntry>& e) { return e.get() == &entry; };
    if (contains(entry)) {
        QList<std::shared_ptr<AskEntry>> list = entries();
        list.removeIf(same);
        m_log.removeAll([&id](const QUuid& logged) { return logged == id; });
        unwatch(id);
        setEntries(std::move(list));
    }
    // A removed entry never comes back with an undo.
    if (m_stash && std::any_of(m_stash->entries.begin(), m_stash->entries.end(), same)) {
        m_stash->entries.removeIf(same);
        m_stash->log.removeAll([&id](const QUuid& logged) { return logged == id; });
        QObject::disconnect(m_stash->watchers.take(id));
    }
}

void AskFeed::clear(SidebarState* owner)
{
    if (entries().isEmpty())
        return;
    dropUndo();
    // The connections are moved, not cut, so a stashed entry that changes still raises the tick
    // and needs no new watcher after an undo.
    m_stash = Stash{entries(), m_log, std::exchange(m_watchers, {})};
    m_log.clear();
    setEntries({});
    // A scheduled expiry can't be called back, so it carries a number. If clear 1 is undone and
    // clear 2 follows after 3 seconds, the first timer finds 2 in m_expiry at 5 seconds and does
    // nothing; the second undo lasts until 8.
    const int number = ++m_expiryNumber;
    m_expiry = number;
    setUndo(Undo{owner});
    // A schedule passed to the constructor may ignore the context; the pointer then keeps late
    // work from touching a deleted feed.
    QPointer<AskFeed> self(this);
    m_schedule(undoTime, this, [self, number] {
        if (self && self->m_expiry == number)
            self->dropUndo();
    });
}

void AskFeed::undoClear()
{
    if (!m_stash)
        return;
    // Taken out before the signals below, so a slot that calls undoClear again finds no stash.
    Stash stash = std::move(*m_stash);
    m_stash.reset();
    m_expiry.reset();
    setUndo(std::nullopt);
    m_log = std::move(stash.log);
    m_watchers = std::move(stash.watchers);
    setEntries(std::move(stash.entries));
    raiseTick();
}

void AskFeed::dropUndo()
{
    // Makes a timer still running find no number and do nothing.
    m_expiry.reset();
    if (m_stash) {
        for (const QMetaObject::Connection& watcher : std::as_const(m_stash->watchers))
            QObject::disconnect(watcher);
        m_stash.reset();
    }
    setUndo(std::nullopt);
}

void AskFeed::reset()
{
    dropUndo();
    for (const QMetaObject::Connection& watcher : std::as_const(m_watchers))
        QObject::disconnect(watcher);
    m_watchers.clear();
    m_log.clear();
    setEntries({});
}

void AskFeed::windowClosed(const ClosedWindow& closed)
{
    // Without the test of closed.state, an undo whose owner is already gone would match a closed
    // window that has no state.
    if (m_undo && closed.state && m_undo->owner.data() == closed.state)
        dropUndo();
    if (closed.otherSidebar)
        return;
    if (closed.wasSidebar && !closed.handingOver) {
        // Counted before reset empties the list. reset runs for an empty feed too, since it also
        // ends an undo that belongs to another window.
        const qsizetype n = entries().size();
        reset();
        if (n >= 1)
            Log::info(QStringLiteral("ask.cleared"), QStringLiteral("closed ") + QString::number(n));
    }
}

void AskFeed::watch(const std::shared_ptr<AskEntry>& entry)
{
    // One increment per change, a loop turn later; nothing once the feed is gone.
    m_watchers.insert(entry->id(),
                      connect(entry.get(), &AskEntry::changed, this, &AskFeed::raiseTick, Qt::QueuedConnection));
}

void AskFeed::unwatch(const QUuid& id)
{
    QObject::disconnect(m_watchers.take(id));
}

void AskFeed::setEntries(QList<std::shared_ptr<AskEntry>> entries)
{
    if (entries == this->entries())
        return;
    m_list->assign(std::move(entries));
    Q_EMIT entriesChanged();
}

void AskFeed::setUndo(std::optional<Undo> undo)
{
    // Nothing is sent when both are empty or both have the same owner, so dropUndo can be called
    // at any time without a needless undoChanged.
    if (m_undo.has_value() == undo.has_value() && (!undo || *m_undo == *undo))
        return;
    m_undo = std::move(undo);
    Q_EMIT undoChanged();
}

void AskFeed::raiseTick()
{
    ++m_tick;
    Q_EMIT tickChanged();
}

} // namespace vantrop
