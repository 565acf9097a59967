#include "app/bubble/CaptureAsks.h"

namespace vantrop {

CaptureAsks::CaptureAsks(QObject* parent) : QObject(parent), m_askActions(new AskCardActionsObject(this)) {}

void CaptureAsks::append(std::shared_ptr<AskEntry> entry)
{
    if (!entry || m_entries.contains(entry)) {
        return;
    }
    m_entries.append(std::move(entry));
    Q_EMIT asksChanged();
}

bool CaptureAsks::remove(const std::shared_ptr<AskEntry>& entry)
{
    if (!m_entries.removeOne(entry)) {
        return false;
    }
    Q_EMIT asksChanged();
    return true;
}

void CaptureAsks::clear()
{
    if (!m_entries.isEmpty()) {
        m_entries.clear();
        Q_EMIT asksChanged();
    }
}

} // namespace vantrop
