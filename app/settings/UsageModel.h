// The usage section of the settings window: learning or work mode and the writing statistics.
#pragma once

#include "app/settings/SettingsHost.h"
#include "core/foundation/AppSettings.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vantrop {

// Main thread only.
class UsageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    // "learning" or "work".
    Q_PROPERTY(QString usageMode READ usageMode NOTIFY usageModeChanged FINAL)
    Q_PROPERTY(bool writingStats READ writingStats NOTIFY writingStatsChanged FINAL)
    Q_PROPERTY(bool usageNotSynced READ usageNotSynced NOTIFY usageModeChanged FINAL)
public:
    // refresh reads the settings again after a change. The host must outlive the section.
    UsageModel(SettingsHost& host, std::function<void()> refresh, QObject* parent);

    QString usageMode() const { return m_usageMode; }
    bool writingStats() const { return m_writingStats; }
    bool usageNotSynced() const { return m_usageNotSynced; }

    // Mirrors the stored settings.
    void update(const AppSettings& s);

    Q_INVOKABLE void setUsageMode(const QString& mode);
    Q_INVOKABLE void setWritingStats(bool on);

Q_SIGNALS:
    void usageModeChanged();
    void writingStatsChanged();

private:
    QCoro::Task<> runUsageMode(QString mode);

    SettingsHost& m_host;
    std::function<void()> m_refresh;
    QString m_usageMode = UsageModes::learning;
    bool m_writingStats = true;
    bool m_usageNotSynced = false;
};

} // namespace vantrop
