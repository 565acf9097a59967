/*
 * Offers the interface and native languages and applies the user's choice. A setter changes the
 * mirrored value and signals at once, so the pickers follow without waiting; a coroutine then
 * stores the choice through the host, saves it and pushes the preferences. The server's list
 * arrives separately through load(), and until then the native picker can offer just the stored
 * language. One signal covers all the lists and values.
 */
#include "app/settings/LanguagesModel.h"

#include "core/api/ApiClient.h"
#include "core/api/LanguageOption.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/SettingsStore.h"

#include <QPointer>

#include <algorithm>

namespace vantrop {

LanguagesModel::LanguagesModel(SettingsHost& host, QObject* parent) : QObject(parent), m_host(host) {}

void LanguagesModel::update(const AppSettings& s)
{
    // Compared before the assignments below overwrite the old values.
    bool languages = m_uiLanguage != s.uiLanguage || m_nativeLanguage != s.nativeLanguage;
    m_uiLanguage = s.uiLanguage;
    m_nativeLanguage = s.nativeLanguage;
    if (languages)
        Q_EMIT languagesChanged();
}

void LanguagesModel::load()
{
    QPointer<LanguagesModel> self(this);
    spawnOnMain(this, [self] { return self->loadLanguages(); });
}

QCoro::Task<> LanguagesModel::loadLanguages()
{
    QPointer<LanguagesModel> self(this);
    QCoro::Task<QList<LanguageOption>> fetch = LanguageOption::fetchAll(m_host.api());
    const QList<LanguageOption> options = co_await std::move(fetch);
    // The section may have been destroyed during the fetch. The pointer lives in the coroutine's
    // frame, so it can be tested where touching a member directly could not.
    if (!self)
        co_return;
    QList<LanguageOptionRow> rows;
    for (const LanguageOption& option : options)
        rows.append({option.tag, option.nativeName});
    self->m_natives = rows;
    Q_EMIT self->languagesChanged();
}

QVariantList LanguagesModel::uiLanguages() const
{
    QStringList tags{QStringLiteral("auto")};
    tags += L::availableLanguages();
    // The pseudo language is added last, and just once even if the available list already holds
    // it.
    if (L::allowPseudo() && !tags.contains(L::pseudoTag))
        tags.append(L::pseudoTag);
    QVariantList rows;
    for (const QString& tag : tags) {
        // The "auto" row names the language the system currently resolves to, so the user sees
        // what the choice means.
        const QString name = tag == QLatin1String("auto")
                                 ? L::text(QStringLiteral("settings.language.ui.auto"),
                                           {{QStringLiteral("lang"), L::nativeName(L::systemLanguage())}})
                                 : L::nativeName(tag);
        rows.append(QVariantMap{{QStringLiteral("tag"), tag}, {QStringLiteral("name"), name}});
    }
    return rows;
}

QVariantList LanguagesModel::natives() const
{
    QVariantList rows;
    for (const LanguageOptionRow& row : m_natives)
        rows.append(QVariantMap{{QStringLiteral("tag"), row.tag}, {QStringLiteral("name"), row.name}});
    return rows;
}

QVariantList LanguagesModel::nativeChoices() const
{
    // With "de" stored and a server list of "en" and "fr", the rows are "de", "en", "fr". Once the
    // server lists "de" too, its own row is used and nothing is put in front. An empty stored
    // language adds no row.
    const bool listed = std::any_of(m_natives.cbegin(), m_natives.cend(),
                                    [this](const LanguageOptionRow& row) { return row.tag == m_nativeLanguage; });
    QVariantList rows;
    if (!listed && !m_nativeLanguage.isEmpty())
        rows.append(QVariantMap{{QStringLiteral("tag"), m_nativeLanguage},
                                {QStringLiteral("name"), L::nativeName(m_nativeLanguage)}});
    rows += natives();
    return rows;
}

void LanguagesModel::setNativeLanguage(const QString& tag)
{
    // Choosing the current language again neither saves nor shows a confirmation.
    if (tag == m_nativeLanguage)
        return;
    QString name;
    for (const QVariant& row : nativeChoices()) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("tag")).toString() == tag) {
            name = map.value(QStringLiteral("name")).toString();
            break;
        }
    }
    // A tag the picker does not list gets its name from the language table instead.
    if (name.isEmpty())
        name = L::nativeName(tag);
    m_nativeLanguage = tag;
    m_nativeChanged = [name] {
        return L::text(QStringLiteral("settings.language.native.changed"), {{QStringLiteral("lang"), name}});
    };
    Q_EMIT languagesChanged();
    QPointer<LanguagesModel> self(this);
    spawnOnMain(this, [self, tag] { return self->runNative(tag); });
}

QCoro::Task<> LanguagesModel::runNative(QString tag)
{
    // A copy taken before setLanguages(), since saveSettings() is given the earlier state.
    const AppSettings before = m_host.settings().settings();
    // The service caches are dropped just when the host answers true. runUILanguage() leaves them
    // alone.
    if (m_host.setLanguages(std::nullopt, tag))
        m_host.clearServiceCaches();
    m_host.saveSettings(before);
    QCoro::Task<bool> push = m_host.pushPreferences();
    // Nothing of this object is used after the wait, so no check for its destruction is needed
    // here.
    co_await std::move(push);
}

void LanguagesModel::setUILanguage(const QString& tag)
{
    if (tag == m_uiLanguage)
        return;
    // Set before the signal, so a picker that writes the same value back while reacting ends at
    // the check above.
    m_uiLanguage = tag;
    Q_EMIT languagesChanged();
    QPointer<LanguagesModel> self(this);
    spawnOnMain(this, [self, tag] { return self->runUILanguage(tag); });
}

QCoro::Task<> LanguagesModel::runUILanguage(QString tag)
{
    const AppSettings before = m_host.settings().settings();
    m_host.setLanguages(tag, std::nullopt);
    m_host.saveSettings(before);
    QCoro::Task<bool> push = m_host.pushPreferences();
    co_await std::move(push);
}

} // namespace vantrop
