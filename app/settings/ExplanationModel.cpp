/*
 * Holds the detail level and the visible dimensions for QML and carries changes to the host. Both
 * setters change a member, signal it and meet in saveExplanation(), which starts runExplanation()
 * as a task; that stores the two values together, awaits the push and replaces the syncing note
 * with the outcome. update() works the other way, taking over stored values without saving them
 * again.
 */
#include "app/settings/ExplanationModel.h"

#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/SettingsStore.h"

#include <QPointer>

namespace vantrop {

namespace {

// The label keys of the explanation dimensions: the prefix and the identifier.
const QString dimensionPrefix = QStringLiteral("dim.");

} // namespace

ExplanationModel::ExplanationModel(SettingsHost& host, QObject* parent) : QObject(parent), m_host(host) {}

void ExplanationModel::update(const AppSettings& s)
{
    QStringList dimensions;
    for (const QString& key : dimensionKeys()) {
        // Walking the fixed keys puts the result in display order and drops stored keys that are
        // not known, so the comparison below sees real differences only. "meaning" goes in even
        // when the stored list lacks it.
        if (key == QLatin1String("meaning") || s.visibleDimensions.contains(key))
            dimensions.append(key);
    }
    const bool explanation = m_detail != s.explainDetailLevel || m_dimensions != dimensions;
    m_detail = s.explainDetailLevel;
    m_dimensions = dimensions;
    if (explanation)
        Q_EMIT explanationChanged();
}

const QStringList& ExplanationModel::dimensionKeys()
{
    static const QStringList keys{QStringLiteral("meaning"),      QStringLiteral("etymology"),
                                  QStringLiteral("evolution"),    QStringLiteral("collocations"),
                                  QStringLiteral("domain_usage"), QStringLiteral("synonyms"),
                                  QStringLiteral("antonyms")};
    return keys;
}

QVariantList ExplanationModel::explainDimensions() const
{
    QVariantList rows;
    for (const QString& key : dimensionKeys())
        rows.append(
            QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), L::text(dimensionPrefix + key)}});
    return rows;
}

void ExplanationModel::setDetail(const QString& level)
{
    if (level == m_detail)
        return;
    m_detail = level;
    Q_EMIT explanationChanged();
    saveExplanation();
}

void ExplanationModel::setDimension(const QString& key, bool on)
{
    // An unknown key is ignored, and so is switching "meaning" off.
    if (!dimensionKeys().contains(key) || (key == QLatin1String("meaning") && !on))
        return;
    if (m_dimensions.contains(key) == on)
        return;
    QStringList dimensions;
    for (const QString& k : dimensionKeys()) {
        // The changed key follows the switch, the others stay as they were: etymology switched on
        // with meaning and synonyms visible gives meaning, etymology, synonyms.
        if (k == key ? on : m_dimensions.contains(k))
            dimensions.append(k);
    }
    m_dimensions = dimensions;
    Q_EMIT explanationChanged();
    saveExplanation();
}

void ExplanationModel::saveExplanation()
{
    m_syncNote = [] { return L::text(QStringLiteral("settings.syncing")); };
    Q_EMIT explanationChanged();
    QPointer<ExplanationModel> self(this);
    spawnOnMain(this, [self] { return self->runExplanation(); });
}

QCoro::Task<> ExplanationModel::runExplanation()
{
    // The model can be destroyed while the push is awaited, so this pointer is checked before a
    // member is touched again.
    QPointer<ExplanationModel> self(this);
    QStringList dims;
    for (const QString& key : dimensionKeys()) {
        if (m_dimensions.contains(key))
            dims.append(key);
    }
    // A copy taken before setExplanation(), because saveSettings() is handed the state from before
    // the change.
    const AppSettings before = m_host.settings().settings();
    m_host.setExplanation(m_detail, dims);
    m_host.saveSettings(before);
    m_host.sendPanelSettings();
    QCoro::Task<bool> push = m_host.pushPreferences();
    const bool pushed = co_await std::move(push);
    if (!self)
        co_return;
    m_syncNote = [key = pushed ? QStringLiteral("settings.synced") : QStringLiteral("settings.syncFailed")] {
        return L::text(key);
    };
    Q_EMIT explanationChanged();
}

} // namespace vantrop
