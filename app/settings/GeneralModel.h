// The general section of the settings window: the reading voice, start at login, the sidebar's place and the theme.
#pragma once

#include "app/settings/FormWords.h"
#include "app/settings/SettingsHost.h"
#include "core/foundation/AppSettings.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only. Enumerations reach QML as ints in their declared order.
class GeneralModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    Q_PROPERTY(QString speechVoice READ speechVoice NOTIFY speechVoiceChanged FINAL)
    // [{id, label}] in the order offered.
    Q_PROPERTY(QVariantList voices READ voices CONSTANT FINAL)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY switchesChanged FINAL)
    // The last start-at-login change failed: the text saying so; empty otherwise.
    Q_PROPERTY(QString launchAtLoginProblem READ launchAtLoginProblem NOTIFY switchesChanged FINAL)
    Q_PROPERTY(bool sidebarOnTop READ sidebarOnTop NOTIFY switchesChanged FINAL)
    // Theme: 0 system, 1 light, 2 dark.
    Q_PROPERTY(int theme READ theme NOTIFY switchesChanged FINAL)
public:
    enum class Theme { System, Light, Dark };
    Q_ENUM(Theme)

    // The host must outlive the section.
    GeneralModel(SettingsHost& host, QObject* parent);

    QString speechVoice() const { return m_speechVoice; }
    QVariantList voices() const;
    bool launchAtLogin() const { return m_launchAtLogin; }
    QString launchAtLoginProblem() const { return settings::told(m_launchAtLoginProblem); }
    bool sidebarOnTop() const { return m_sidebarOnTop; }
    int theme() const { return static_cast<int>(m_theme); }

    // Mirrors the stored settings and the system's start at login.
    void update(const AppSettings& s);

    Q_INVOKABLE void setSpeechVoice(const QString& voice);
    Q_INVOKABLE void setLaunchAtLogin(bool on);
    Q_INVOKABLE void setSidebarOnTop(bool on);
    Q_INVOKABLE void setTheme(int theme);

Q_SIGNALS:
    void speechVoiceChanged();
    void switchesChanged();

private:
    SettingsHost& m_host;
    QString m_speechVoice = QStringLiteral("female-us-ava");
    bool m_launchAtLogin = false;
    settings::Words m_launchAtLoginProblem;
    bool m_sidebarOnTop = false;
    ThemeChoice m_theme = ThemeChoice::system;
};

} // namespace vantrop
