// The state of the sign-in pages' running request and its outcome: busy, the progress text and the error.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace vantrop {

// Main thread only.
class LoginStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the sign-in pages' model")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString pending READ pendingKey NOTIFY pendingChanged FINAL)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool offerSetPassword READ offerSetPassword NOTIFY offerSetPasswordChanged FINAL)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY waitingForBrowserChanged FINAL)
public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    // The localisation key of the running request's progress text; empty when none.
    QString pendingKey() const { return m_pending.value_or(QString()); }
    std::optional<QString> pending() const { return m_pending; }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool offerSetPassword() const { return m_offerSetPassword; }
    bool waitingForBrowser() const { return m_waitingForBrowser; }

    void setBusy(bool busy);
    void setPending(std::optional<QString> key);
    void setError(std::optional<QString> error);
    void setOfferSetPassword(bool offer);
    void setWaitingForBrowser(bool waiting);

    void clearError();
    // A local check refused the input: nothing is sent.
    void refuse(const QString& message);
    // A request started on the sign-in page (`onLogin`) or another failed: its message, and the request is over.
    void fail(std::exception_ptr error, bool registering, bool onLogin);

Q_SIGNALS:
    void busyChanged();
    void pendingChanged();
    void errorChanged();
    void offerSetPasswordChanged();
    void waitingForBrowserChanged();

private:
    bool m_busy = false;
    std::optional<QString> m_pending;
    std::optional<QString> m_error;
    bool m_offerSetPassword = false;
    bool m_waitingForBrowser = false;
};

} // namespace vantrop
