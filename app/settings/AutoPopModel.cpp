/*
 * Mirrors the stored auto pop-up settings for QML and passes edits on to the host. update() brings
 * settings in, keeps a copy and rebuilds the application rows from it; the search text rebuilds
 * the rows from the same copy without going to the host. Setting the mode or an application ends
 * with the refresh callback, while setting the kinds does not.
 */
#include "app/settings/AutoPopModel.h"

#include "core/foundation/Assign.h"
#include "core/foundation/L.h"
#include "core/language/AutoPopAppList.h"

namespace vantrop {

AutoPopModel::AutoPopModel(SettingsHost& host, std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_host(host), m_refresh(std::move(refresh))
{}

void AutoPopModel::update(const AppSettings& s)
{
    // Joined with |= rather than ||, so each field is assigned even after an earlier one has
    // changed, and one signal covers all four.
    bool autoPop = assign(m_autoPop, s.autoPop);
    autoPop |= assign(m_autoNative, s.autoPopNative);
    autoPop |= assign(m_autoMixed, s.autoPopMixed);
    autoPop |= assign(m_autoEnglish, s.autoPopEnglish);
    if (autoPop)
        Q_EMIT autoPopChanged();
    // Stored before the rebuild, because updateAutoApps() reads the rows, counts and mode from
    // this copy.
    m_autoSettings = s;
    updateAutoApps();
}

void AutoPopModel::setAutoPop(int mode)
{
    if (mode < 0 || mode > static_cast<int>(AutoPopMode::chosen))
        return;
    // The host may settle on another mode than the one asked for; its answer is what the card
    // shows.
    const AutoPopMode set = m_host.confirmAutoPop(static_cast<AutoPopMode>(mode));
    if (assign(m_autoPop, set))
        Q_EMIT autoPopChanged();
    m_refresh();
}

void AutoPopModel::setAutoPopKinds(bool native, bool mixed, bool english)
{
    bool changed = assign(m_autoNative, native);
    changed |= assign(m_autoMixed, mixed);
    changed |= assign(m_autoEnglish, english);
    if (changed)
        Q_EMIT autoPopChanged();
    m_host.setAutoPopKinds(native, mixed, english);
}

void AutoPopModel::setAutoPopApp(const QString& id, bool enabled, bool nativeToo)
{
    const auto found = m_autoSettings.autoPopApps.constFind(id);
    if (found == m_autoSettings.autoPopApps.cend())
        return;
    // The name comes from the stored entry. The iterator points into m_autoSettings, which
    // update() replaces, so it must not be used after the refresh.
    m_host.setAutoPopApp(id, found->name, enabled, nativeToo);
    m_refresh();
}

void AutoPopModel::setAutoAppSearch(const QString& search)
{
    if (search == m_autoAppSearch)
        return;
    m_autoAppSearch = search;
    updateAutoApps();
}

void AutoPopModel::updateAutoApps()
{
    const QString query = m_autoAppSearch.trimmed();
    // The counts take no query, so searching does not change them.
    const auto [found, on] = AutoPopAppList::counts(m_autoSettings);
    QStringList rows = AutoPopAppList::rows(m_autoSettings, query);
    // While the query and mode stay the same, the previous rows are passed in as well; a change of
    // either, or the first call, starts from fresh rows. Typing "no" and then "no " counts as the
    // same query, since it is trimmed.
    if (m_autoAppsFor && m_autoAppsFor->first == query && m_autoAppsFor->second == m_autoSettings.autoPop)
        rows = AutoPopAppList::rows(m_autoAppRows, rows, m_autoSettings);
    m_autoAppRows = rows;
    m_autoAppsFor = std::make_pair(query, m_autoSettings.autoPop);
    QVariantList apps;
    for (const QString& id : rows) {
        const auto app = m_autoSettings.autoPopApps.constFind(id);
        if (app == m_autoSettings.autoPopApps.cend())
            continue;
        apps.append(QVariantMap{{QStringLiteral("id"), id},
                                {QStringLiteral("name"), app->name},
                                {QStringLiteral("on"), m_autoSettings.autoPopEnabled(id)},
                                {QStringLiteral("nativeToo"), app->nativeToo},
                                {QStringLiteral("readable"), app->readable ? QVariant(*app->readable) : QVariant()}});
    }
    m_autoFound = found;
    m_autoOn = on;
    m_autoApps = apps;
    Q_EMIT autoAppsChanged();
}

QString AutoPopModel::autoAppsNote() const
{
    // A search takes precedence over the other notes and speaks only when nothing matches. Without
    // one, no applications found means no note; otherwise the mode and whether rows are shown pick
    // the text.
    const QString query = m_autoAppSearch.trimmed();
    if (!query.isEmpty()) {
        if (m_autoApps.isEmpty())
            return L::text(QStringLiteral("writeBox.auto.apps.noMatch"), {{QStringLiteral("query"), query}});
        return {};
    }
    if (m_autoFound == 0)
        return {};
    if (m_autoSettings.autoPop == AutoPopMode::chosen)
        return L::text(m_autoApps.isEmpty() ? QStringLiteral("writeBox.auto.apps.none.chosen")
                                            : QStringLiteral("writeBox.auto.apps.chosen"));
    return L::text(m_autoApps.isEmpty() ? QStringLiteral("writeBox.auto.apps.none.all")
                                        : QStringLiteral("writeBox.auto.apps.changed"));
}

} // namespace vantrop
