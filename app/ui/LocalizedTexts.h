// The interface texts for QML: the backend of the `L` singleton (L.qml).
#pragma once

#include "core/foundation/EventSource.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vantrop {

// Resolves dotted keys through the process's language packs. `language` notifies after every switch of the
// interface language, so bindings that read it (L.qml's text() does) are evaluated again. Main thread only.
class LocalizedTexts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LocalizedTexts)
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged FINAL)
public:
    // The one instance every engine shares.
    static LocalizedTexts* create(QQmlEngine*, QJSEngine*);
    ~LocalizedTexts() override;

    QString language() const { return m_language; }

    // The text of the key with its named placeholders filled from args (values turned into text; whole numbers
    // without a fraction); the key itself when no pack has it.
    Q_INVOKABLE QString text(const QString& key, const QVariantMap& args = {}) const;
    // The user text of a server error code (empty: the generic failure text).
    Q_INVOKABLE QString errorText(const QString& code) const;

Q_SIGNALS:
    void languageChanged();

private:
    LocalizedTexts();

    QString m_language;
    EventSubscription m_subscription;
};

} // namespace vantrop
