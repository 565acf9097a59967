// The auto pop-up card of the settings window: the mode, the kinds of text and the application list with its search.
#pragma once

#include "app/settings/SettingsHost.h"
#include "core/foundation/AppSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

namespace vantrop {

// Main thread only. The application rows: [{id, name, on, nativeToo, readable (null while not known)}].
class AutoPopModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    // The mode (AutoPop).
    Q_PROPERTY(int autoPop READ autoPop NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(bool autoNative READ autoNative NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(bool autoMixed READ autoMixed NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(bool autoEnglish READ autoEnglish NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(QVariantList autoApps READ autoApps NOTIFY autoAppsChanged FINAL)
    Q_PROPERTY(int autoFound READ autoFound NOTIFY autoAppsChanged FINAL)
    Q_PROPERTY(int autoOn READ autoOn NOTIFY autoAppsChanged FINAL)
    Q_PROPERTY(QString autoAppSearch READ autoAppSearch WRITE setAutoAppSearch NOTIFY autoAppsChanged FINAL)
    // The note under the list; empty for none.
    Q_PROPERTY(QString autoAppsNote READ autoAppsNote NOTIFY autoAppsChanged FINAL)
public:
    enum class AutoPop { Off, All, Chosen };
    Q_ENUM(AutoPop)

    // refresh reads the settings again after a change. The host must outlive the card.
    AutoPopModel(SettingsHost& host, std::function<void()> refresh, QObject* parent);

    int autoPop() const { return static_cast<int>(m_autoPop); }
    bool autoNative() const { return m_autoNative; }
    bool autoMixed() const { return m_autoMixed; }
    bool autoEnglish() const { return m_autoEnglish; }
    QVariantList autoApps() const { return m_autoApps; }
    int autoFound() const { return m_autoFound; }
    int autoOn() const { return m_autoOn; }
    QString autoAppSearch() const { return m_autoAppSearch; }
    void setAutoAppSearch(const QString& search);
    QString autoAppsNote() const;

    // Mirrors the stored settings.
    void update(const AppSettings& s);

    Q_INVOKABLE void setAutoPop(int mode);
    Q_INVOKABLE void setAutoPopKinds(bool native, bool mixed, bool english);
    Q_INVOKABLE void setAutoPopApp(const QString& id, bool enabled, bool nativeToo);

Q_SIGNALS:
    void autoPopChanged();
    void autoAppsChanged();

private:
    void updateAutoApps();

    SettingsHost& m_host;
    std::function<void()> m_refresh;
    AutoPopMode m_autoPop = AutoPopMode::off;
    bool m_autoNative = false;
    bool m_autoMixed = true;
    bool m_autoEnglish = true;
    QStringList m_autoAppRows;
    QVariantList m_autoApps;
    int m_autoFound = 0;
    int m_autoOn = 0;
    QString m_autoAppSearch;
    AppSettings m_autoSettings;
    std::optional<std::pair<QString, AutoPopMode>> m_autoAppsFor;
};

} // namespace vantrop
