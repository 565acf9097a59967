// A quick bubble's own questions, oldest first, and the gestures of its ask card; they move into the feed when the
// bubble becomes the sidebar.
#pragma once

#include "app/ask/AskCardActions.h"
#include "app/ask/AskEntry.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vantrop {

// Owned by the capture window's model; main thread only. asksChanged announces a real change only.
class CaptureAsks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    // The newest question (null when there is none) and the gestures of its card.
    Q_PROPERTY(vantrop::AskEntry* lastAsk READ lastAsk NOTIFY asksChanged FINAL)
    Q_PROPERTY(vantrop::AskCardActionsObject* askActions READ askActions CONSTANT FINAL)
public:
    explicit CaptureAsks(QObject* parent = nullptr);

    const QList<std::shared_ptr<AskEntry>>& entries() const { return m_entries; }
    // Adds the entry unless it is null or already there.
    void append(std::shared_ptr<AskEntry> entry);
    // Removes the entry (by identity); false when it is not one of the asks.
    bool remove(const std::shared_ptr<AskEntry>& entry);
    void clear();
    AskEntry* lastAsk() const { return m_entries.isEmpty() ? nullptr : m_entries.last().get(); }
    AskCardActionsObject* askActions() const { return m_askActions; }

Q_SIGNALS:
    void asksChanged();

private:
    QList<std::shared_ptr<AskEntry>> m_entries;
    AskCardActionsObject* m_askActions; // a child of this object
};

} // namespace vantrop
