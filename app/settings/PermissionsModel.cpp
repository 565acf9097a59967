/*
 * Mirrors what the host reports about permissions and passes the user's requests on to it. The
 * quick answers are read together in update(), while the notification state needs an asynchronous
 * question and changes through checkNotifications() alone.
 */
#include "app/settings/PermissionsModel.h"

#include "core/foundation/Assign.h"
#include "core/foundation/Async.h"

#include <QPointer>

namespace vantrop {

PermissionsModel::PermissionsModel(SettingsHost& host, std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_host(host), m_refresh(std::move(refresh))
{}

void PermissionsModel::update()
{
    // Each |= still evaluates its right side, so all three values are refreshed and at most one
    // signal is sent.
    bool permissions = assign(m_accessibility, m_host.accessibilityEnabled());
    permissions |= assign(m_screenRecording, m_host.screenRecordingAllowed());
    permissions |= assign(m_notificationSettings, m_host.canOpenNotificationSettings());
    if (permissions)
        Q_EMIT permissionsChanged();
}

void PermissionsModel::checkNotifications()
{
    QPointer<PermissionsModel> self(this);
    spawnOnMain(this, [self] { return self->runNotifications(); });
}

QCoro::Task<> PermissionsModel::runNotifications()
{
    QPointer<PermissionsModel> self(this);
    QCoro::Task<bool> asked = m_host.notificationsAvailable();
    const bool available = co_await std::move(asked);
    // The section may be gone after the wait, so the pointer is tested before the member is
    // assigned.
    if (self && assign(self->m_notifications, available))
        Q_EMIT self->permissionsChanged();
}

void PermissionsModel::enableAccessibility()
{
    m_host.enableAccessibility();
    m_refresh();
}

void PermissionsModel::showPermissionGuide()
{
    m_host.showPermissionGuide();
}

void PermissionsModel::openNotificationSettings()
{
    // Relies on the value from the last update(); before the first one it is false and the call
    // does nothing.
    if (m_notificationSettings)
        m_host.openNotificationSettings();
}

} // namespace vantrop
