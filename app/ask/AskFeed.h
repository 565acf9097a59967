// The application's one ask feed: its entries in display order, at most 50, cleared with a 5-second undo, and the
// change counter that lets views follow changes inside entries.
#pragma once

#include "app/ask/AskEntry.h"
#include "core/language/AskLog.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrop {

class SidebarState;

// The feed's entries as a list model for the views: one row per entry, role "entry" (an AskEntry*, C++-owned).
class AskEntryList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the entries of an ask feed")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    explicit AskEntryList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_entries.size()); }
    Q_INVOKABLE vantrop::AskEntry* at(int row) const;

    const QList<std::shared_ptr<AskEntry>>& entries() const { return m_entries; }
    // Announces the smallest change: an append, a removal of rows, or a reset.
    void assign(QList<std::shared_ptr<AskEntry>> entries);

Q_SIGNALS:
    void countChanged();

private:
    QList<std::shared_ptr<AskEntry>> m_entries;
};

// Main thread only. The application delegate owns the one feed; capture windows reach it through their host.
class AskFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application")
    Q_PROPERTY(vantrop::AskEntryList* entries READ entryList CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged FINAL)
    Q_PROPERTY(int tick READ tick NOTIFY tickChanged FINAL)
    Q_PROPERTY(bool hasUndo READ hasUndo NOTIFY undoChanged FINAL)
    // The state of the window whose clear can be undone; null when none.
    Q_PROPERTY(QObject* undoOwner READ undoOwner NOTIFY undoChanged FINAL)
public:
    static constexpr std::chrono::milliseconds undoTime{5000};

    // Runs `work` after `delay` on the main thread, unless `context` is gone by then.
    using Schedule = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)>;

    // A clear that can be undone, by the window (its sidebar state) that cleared.
    struct Undo {
        QPointer<SidebarState> owner;

        bool operator==(const Undo& other) const { return owner.data() == other.owner.data(); }
    };

    // What windowClosed needs to know of the closed window and the others.
    struct ClosedWindow {
        const SidebarState* state = nullptr; // the closed window's sidebar state
        bool wasSidebar = false;             // it was in sidebar mode
        bool otherSidebar = false;           // another window of the list is in sidebar mode
        bool handingOver = false;            // it closed only to hand its content to another window
    };

    // `schedule` runs the undo expiry; by default a single-shot timer.
    explicit AskFeed(Schedule schedule = {}, QObject* parent = nullptr);
    ~AskFeed() override;

    const QList<std::shared_ptr<AskEntry>>& entries() const { return m_list->entries(); }
    AskEntryList* entryList() const { return m_list; }
    int count() const { return m_list->count(); }
    int tick() const { return m_tick; }
    const std::optional<Undo>& undo() const { return m_undo; }
    bool hasUndo() const { return m_undo.has_value(); }
    QObject* undoOwner() const;
    const AskLog<QUuid>& log() const { return m_log; }
    bool contains(const AskEntry& entry) const;
    // The entry with this id, or none.
    std::shared_ptr<AskEntry> entry(const QUuid& id) const;

    // Appends an entry (already in the feed: nothing at all); ends a pending undo; beyond 50 entries drops the
    // oldest.
    void add(const std::shared_ptr<AskEntry>& entry);
    // Removes an entry from the feed and from a pending undo's stash; an entry in neither is ignored. tick stays.
    void remove(const AskEntry& entry);
    // Empties the feed with a 5-second undo owned by `owner`; an empty feed offers no undo.
    void clear(SidebarState* owner);
    // Restores what the last clear removed while its undo lasts; tick + 1.
    Q_INVOKABLE void undoClear();
    // Ends the undo possibility; the stashed entries are released.
    Q_INVOKABLE void dropUndo();
    // Empties the feed without undo (sign-out, another server).
    void reset();
    // A capture window was forgotten: ends its pending undo, and empties the feed when it was the last sidebar and
    // did not hand over.
    void windowClosed(const ClosedWindow& closed);

Q_SIGNALS:
    void entriesChanged();
    void tickChanged();
    void undoChanged();

private:
    struct Stash {
        QList<std::shared_ptr<AskEntry>> entries;
        AskLog<QUuid> log;
        QHash<QUuid, QMetaObject::Connection> watchers;
    };

    void watch(const std::shared_ptr<AskEntry>& entry);
    void unwatch(const QUuid& id);
    void setEntries(QList<std::shared_ptr<AskEntry>> entries);
    void setUndo(std::optional<Undo> undo);
    void raiseTick();

    Schedule m_schedule;
    AskEntryList* m_list;
    int m_tick = 0;
    std::optional<Undo> m_undo;
    AskLog<QUuid> m_log;
    QHash<QUuid, QMetaObject::Connection> m_watchers;
    std::optional<Stash> m_stash;
    std::optional<int> m_expiry; // the number of the scheduled expiry; a cancelled one finds it changed
    int m_expiryNumber = 0;
};

} // namespace vantrop
