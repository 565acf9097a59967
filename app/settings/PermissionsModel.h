// The permissions section of the settings window: accessibility, screen capture and notifications, and the ways to
// grant them.
#pragma once

#include "app/settings/SettingsHost.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vantrop {

// Main thread only.
class PermissionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    Q_PROPERTY(bool accessibility READ accessibility NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool screenRecording READ screenRecording NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool notifications READ notifications NOTIFY permissionsChanged FINAL)
    // The desktop's notification settings can be opened from here.
    Q_PROPERTY(bool notificationSettings READ notificationSettings NOTIFY permissionsChanged FINAL)
public:
    // refresh reads the settings again after a change. The host must outlive the section.
    PermissionsModel(SettingsHost& host, std::function<void()> refresh, QObject* parent);

    bool accessibility() const { return m_accessibility; }
    bool screenRecording() const { return m_screenRecording; }
    bool notifications() const { return m_notifications; }
    bool notificationSettings() const { return m_notificationSettings; }

    // Reads what the host allows; checkNotifications asks whether notifications can be shown.
    void update();
    void checkNotifications();

    Q_INVOKABLE void enableAccessibility();
    Q_INVOKABLE void showPermissionGuide();
    Q_INVOKABLE void openNotificationSettings();

Q_SIGNALS:
    void permissionsChanged();

private:
    QCoro::Task<> runNotifications();

    SettingsHost& m_host;
    std::function<void()> m_refresh;
    bool m_accessibility = false;
    bool m_screenRecording = false;
    bool m_notifications = false;
    bool m_notificationSettings = false;
};

} // namespace vantrop
