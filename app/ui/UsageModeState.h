// The process-wide usage mode ("learning" or "work") that windows read to offer or hide the learning features.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vantrop {

// One instance for the process (shared()), also the QML singleton `UsageModeState`. Main thread only.
class UsageModeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged FINAL)
public:
    // Posted on the default notification centre after each change; user info {"mode": the new mode}.
    static inline const QString didChange = QStringLiteral("VantropUsageModeDidChange");

    static UsageModeState& shared();
    static UsageModeState* create(QQmlEngine*, QJSEngine*);

    // "learning" until set.
    QString mode() const { return m_mode; }
    bool isLearning() const;

    // "work" stays "work", anything else is "learning". An equal mode changes nothing; otherwise the mode is
    // assigned (modeChanged), then didChange is posted.
    void set(const QString& mode);

Q_SIGNALS:
    void modeChanged();

private:
    UsageModeState();

    QString m_mode;
};

} // namespace vantrop
