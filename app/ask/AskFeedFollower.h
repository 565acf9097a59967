// The following rules of the feed list: when to scroll to the end, when to raise the new-result notice, where a
// scroll target goes, and what a finished user scroll means. The list view does the scrolling it asks for.
#pragma once

#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class AskFeedFollower : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::AskFeed* feed READ feed WRITE setFeed NOTIFY feedChanged FINAL)
    Q_PROPERTY(vantrop::SidebarState* state READ state WRITE setState NOTIFY stateChanged FINAL)
public:
    // A finished scroll that ends closer to the end than this sticks to the end.
    static constexpr qreal stickDistance = 40;

    explicit AskFeedFollower(QObject* parent = nullptr);

    AskFeed* feed() const { return m_feed; }
    void setFeed(AskFeed* feed);
    SidebarState* state() const { return m_state; }
    void setState(SidebarState* state);

    // The user ended a scroll `distance` points above the end: stick when it is less than stickDistance, and then
    // drop the notice.
    Q_INVOKABLE void report(qreal distance);
    // The new-result notice was pressed: stick, drop the notice and scroll to the end.
    Q_INVOKABLE void showNewResult();
    // The row of the feed's entry whose id is the target or is named in it (an anchor inside the entry, such as a
    // change question's box, whatever the case of its letters); -1 when there is none.
    Q_INVOKABLE int rowOf(const QString& target) const;

Q_SIGNALS:
    void feedChanged();
    void stateChanged();
    // One loop turn after the change that asks for it.
    void scrollToBottom();
    // One loop turn after the target is set: `atBottom` when it is the id of an entry of the feed (aligned at the
    // bottom), false for any other anchor (centred). The state's target is reset right after.
    void scrollToTarget(const QString& target, bool atBottom);

private:
    void watchFeed();
    void watchState();
    void lastEntryMayHaveChanged();
    void targetChanged();
    void bottomLater();
    QString lastId() const;

    QPointer<AskFeed> m_feed;
    QPointer<SidebarState> m_state;
    QList<QMetaObject::Connection> m_feedWatch;
    QList<QMetaObject::Connection> m_stateWatch;
    QString m_lastId;
    int m_scrollRequest = 0;
    bool m_bottomPending = false;
};

} // namespace vantrop
