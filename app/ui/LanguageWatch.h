// The process-wide interface language, for windows that must redraw their texts when it changes.
#pragma once

#include "core/foundation/NotificationCenter.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vantrop {

// One instance for the process (shared()), also the QML singleton `LanguageWatch`. `language` is re-read from the
// localiser after every "VantropLanguageDidChange" (never from the notification's own user info) and notifies only
// on a real change. Main thread only.
class LanguageWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged FINAL)
public:
    static LanguageWatch& shared();
    static LanguageWatch* create(QQmlEngine*, QJSEngine*);

    QString language() const { return m_language; }

Q_SIGNALS:
    void languageChanged();

private:
    LanguageWatch();

    void reread();

    QString m_language;
    NotificationCenter::ObserverId m_observer = 0; // kept for the process's life
};

} // namespace vantrop
