/*
 * Mirrors the reading voice, start at login, the sidebar's place and the theme for QML, and passes
 * changes to the host. update() takes over the current values and signals only differences. The
 * setters change their member first and then tell the host, except setLaunchAtLogin(), which asks
 * the host first and reads the state back.
 */
#include "app/settings/GeneralModel.h"

#include "core/foundation/Assign.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/SpeechVoices.h"

namespace vantrop {

namespace {

// The label keys of the voices: the prefix and the identifier.
const QString voicePrefix = QStringLiteral("settings.voice.");

} // namespace

GeneralModel::GeneralModel(SettingsHost& host, QObject* parent) : QObject(parent), m_host(host) {}

void GeneralModel::update(const AppSettings& s)
{
    if (assign(m_speechVoice, SpeechVoices::normalize(s.speechVoice)))
        Q_EMIT speechVoiceChanged();
    bool switches = assign(m_launchAtLogin, m_host.launchAtLogin());
    // "|=" runs each assignment even when an earlier value changed; a short-circuiting "||" would
    // leave the later members old.
    switches |= assign(m_sidebarOnTop, s.sidebarOnTop);
    switches |= assign(m_theme, s.theme);
    if (switches)
        Q_EMIT switchesChanged();
}

QVariantList GeneralModel::voices() const
{
    QVariantList rows;
    for (const QString& voice : SpeechVoices::choices())
        rows.append(
            QVariantMap{{QStringLiteral("id"), voice}, {QStringLiteral("label"), L::text(voicePrefix + voice)}});
    return rows;
}

void GeneralModel::setSpeechVoice(const QString& voice)
{
    if (assign(m_speechVoice, voice))
        Q_EMIT speechVoiceChanged();
    // The host is told even when the value is the same; only the signal depends on a difference.
    m_host.setSpeechVoice(voice);
    Log::info(QStringLiteral("speech.voice"), SpeechVoices::normalize(voice));
}

void GeneralModel::setLaunchAtLogin(bool on)
{
    const bool worked = m_host.setLaunchAtLogin(on);
    // The state the system reports, whatever was asked.
    m_launchAtLogin = m_host.launchAtLogin();
    m_launchAtLoginProblem =
        worked ? settings::Words() : [] { return L::text(QStringLiteral("settings.launchAtLogin.failed")); };
    // Signalled even when the state stayed the same, since the problem text may have come or gone.
    Q_EMIT switchesChanged();
}

void GeneralModel::setSidebarOnTop(bool on)
{
    if (assign(m_sidebarOnTop, on))
        Q_EMIT switchesChanged();
    m_host.setSidebarOnTop(on);
}

void GeneralModel::setTheme(int theme)
{
    // QML passes a plain int, so the range is checked before the cast; -1 or 3 changes nothing and
    // does not reach the host.
    if (theme < 0 || theme > static_cast<int>(ThemeChoice::dark))
        return;
    if (assign(m_theme, static_cast<ThemeChoice>(theme)))
        Q_EMIT switchesChanged();
    m_host.setTheme(m_theme);
}

} // namespace vantrop
