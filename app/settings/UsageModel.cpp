/*
 * Shows a new usage mode or statistics switch at once and then passes it to the host. The mode is
 * pushed in a coroutine, whose failure stays visible as a flag until the next choice.
 */
#include "app/settings/UsageModel.h"

#include "core/api/ApiClient.h"
#include "core/foundation/Assign.h"
#include "core/foundation/Async.h"

#include <QPointer>

namespace vantrop {

UsageModel::UsageModel(SettingsHost& host, std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_host(host), m_refresh(std::move(refresh))
{}

void UsageModel::update(const AppSettings& s)
{
    // Any stored value that isLearning() does not accept is shown as work.
    const QString mode = UsageModes::isLearning(s.usageMode) ? UsageModes::learning : UsageModes::work;
    if (assign(m_usageMode, mode))
        Q_EMIT usageModeChanged();
    if (assign(m_writingStats, s.writingStats))
        Q_EMIT writingStatsChanged();
}

void UsageModel::setUsageMode(const QString& mode)
{
    if (mode == m_usageMode)
        return;
    m_usageMode = mode;
    // The failure belonged to the previous choice; usageModeChanged announces both properties.
    m_usageNotSynced = false;
    Q_EMIT usageModeChanged();
    QPointer<UsageModel> self(this);
    spawnOnMain(this, [self, mode] { return self->runUsageMode(mode); });
}

QCoro::Task<> UsageModel::runUsageMode(QString mode)
{
    QPointer<UsageModel> self(this);
    QCoro::Task<bool> set = m_host.setUsageMode(mode);
    const bool pushed = co_await std::move(set);
    if (!self)
        co_return;
    // Without a session a failed push is expected, so it is not reported.
    if (!pushed && m_host.api().currentSession()) {
        m_usageNotSynced = true;
        Q_EMIT usageModeChanged();
    }
    m_refresh();
}

void UsageModel::setWritingStats(bool on)
{
    if (assign(m_writingStats, on))
        Q_EMIT writingStatsChanged();
    m_host.setWritingStats(on);
}

} // namespace vantrop
