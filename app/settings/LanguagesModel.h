// The language section of the settings window: the interface language and the native language with the lists they
// are chosen from.
#pragma once

#include "app/settings/FormWords.h"
#include "app/settings/SettingsHost.h"
#include "core/foundation/AppSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only.
class LanguagesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    // "auto" follows the system.
    Q_PROPERTY(QString uiLanguage READ uiLanguage NOTIFY languagesChanged FINAL)
    Q_PROPERTY(QString nativeLanguage READ nativeLanguage NOTIFY languagesChanged FINAL)
    // Interface languages: [{tag, name}], "auto" first.
    Q_PROPERTY(QVariantList uiLanguages READ uiLanguages NOTIFY languagesChanged FINAL)
    // The server's languages: [{tag, name}].
    Q_PROPERTY(QVariantList natives READ natives NOTIFY languagesChanged FINAL)
    // What the native-language picker offers: the stored language first when the server's list lacks it.
    Q_PROPERTY(QVariantList nativeChoices READ nativeChoices NOTIFY languagesChanged FINAL)
    // The confirmation after a native-language change; empty before.
    Q_PROPERTY(QString nativeChanged READ nativeChanged NOTIFY languagesChanged FINAL)
public:
    // The host must outlive the section.
    LanguagesModel(SettingsHost& host, QObject* parent);

    QString uiLanguage() const { return m_uiLanguage; }
    QString nativeLanguage() const { return m_nativeLanguage; }
    QVariantList uiLanguages() const;
    QVariantList natives() const;
    QVariantList nativeChoices() const;
    QString nativeChanged() const { return settings::told(m_nativeChanged); }

    // Mirrors the stored languages.
    void update(const AppSettings& s);
    // Loads the server's languages.
    void load();

    Q_INVOKABLE void setUILanguage(const QString& tag);
    Q_INVOKABLE void setNativeLanguage(const QString& tag);

Q_SIGNALS:
    void languagesChanged();

private:
    struct LanguageOptionRow {
        QString tag;
        QString name;
    };

    QCoro::Task<> loadLanguages();
    QCoro::Task<> runNative(QString tag);
    QCoro::Task<> runUILanguage(QString tag);

    SettingsHost& m_host;
    QString m_uiLanguage = QStringLiteral("auto");
    QString m_nativeLanguage;
    QList<LanguageOptionRow> m_natives;
    settings::Words m_nativeChanged;
};

} // namespace vantrop
