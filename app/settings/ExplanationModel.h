// The explanation section of the settings window: the detail level and the visible dimensions, stored and pushed
// together.
#pragma once

#include "app/settings/FormWords.h"
#include "app/settings/SettingsHost.h"
#include "core/foundation/AppSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only.
class ExplanationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    // "low", "medium" or "high" (as stored).
    Q_PROPERTY(QString detail READ detail NOTIFY explanationChanged FINAL)
    // The visible dimensions; "meaning" always among them.
    Q_PROPERTY(QStringList dimensions READ dimensions NOTIFY explanationChanged FINAL)
    // [{key, label}] in display order.
    Q_PROPERTY(QVariantList explainDimensions READ explainDimensions NOTIFY languagesChanged FINAL)
    // The explanation options' push state; empty before the first change.
    Q_PROPERTY(QString syncNote READ syncNote NOTIFY explanationChanged FINAL)
public:
    // The host must outlive the section.
    ExplanationModel(SettingsHost& host, QObject* parent);

    QString detail() const { return m_detail; }
    QStringList dimensions() const { return m_dimensions; }
    QVariantList explainDimensions() const;
    QString syncNote() const { return settings::told(m_syncNote); }

    // The explanation dimensions' keys in display order.
    static const QStringList& dimensionKeys();

    // Mirrors the stored options.
    void update(const AppSettings& s);

    // The detail level or one dimension changed: stores both and pushes them.
    Q_INVOKABLE void setDetail(const QString& level);
    Q_INVOKABLE void setDimension(const QString& key, bool on);

Q_SIGNALS:
    void explanationChanged();
    void languagesChanged();

private:
    void saveExplanation();
    QCoro::Task<> runExplanation();

    SettingsHost& m_host;
    QString m_detail = QStringLiteral("medium");
    QStringList m_dimensions;
    settings::Words m_syncNote;
};

} // namespace vantrop
