// The text fields of the sign-in pages.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only. Every edit goes through the setters; the code keeps only its first six ASCII digits. `edited`
// follows each change of the e-mail, a password or the code (the model clears its error then).
class LoginFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the sign-in pages' model")
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged FINAL)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged FINAL)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged FINAL)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged FINAL)
public:
    explicit LoginFields(QString email, QObject* parent = nullptr);

    QString displayName() const { return m_displayName; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString newPassword() const { return m_newPassword; }
    QString code() const { return m_code; }

    void setDisplayName(const QString& name);
    void setEmail(const QString& email);
    void setPassword(const QString& password);
    void setNewPassword(const QString& password);
    void setCode(const QString& code);

Q_SIGNALS:
    void displayNameChanged();
    void emailChanged();
    void passwordChanged();
    void newPasswordChanged();
    void codeChanged();
    void edited();

private:
    QString m_displayName;
    QString m_email;
    QString m_password;
    QString m_newPassword;
    QString m_code;
};

} // namespace vantrop
