// The account's deletion box of the settings window: how the account confirms, the entered password or code, the
// e-mailed code's resend wait, the browser confirmation and the deletion itself.
#pragma once

#include "app/settings/FormWords.h"
#include "app/settings/SettingsHost.h"
#include "core/foundation/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <stop_token>

namespace vantrop {

// Main thread only.
class DeleteAccountModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    Q_PROPERTY(bool deleteOpen READ deleteOpen NOTIFY deleteChanged FINAL)
    Q_PROPERTY(DeleteWay deleteWay READ deleteWay NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QStringList deleteProviders READ deleteProviders NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QString deleteCodeLabel READ deleteCodeLabel NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QString deletePassword READ deletePassword WRITE setDeletePassword NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QString deleteCode READ deleteCode WRITE setDeleteCode NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QDateTime codeResendAt READ codeResendAt NOTIFY deleteChanged FINAL)
    // Empty for none.
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool canConfirmDelete READ canConfirmDelete NOTIFY deleteChanged FINAL)
    // The send-code button, read again every second while a wait runs.
    Q_PROPERTY(QString sendCodeLabel READ sendCodeLabel NOTIFY sendCodeChanged FINAL)
    Q_PROPERTY(bool sendCodeEnabled READ sendCodeEnabled NOTIFY sendCodeChanged FINAL)
    // Cancel of the box: disabled while deleting, except while the browser is awaited.
    Q_PROPERTY(bool cancelDeleteEnabled READ cancelDeleteEnabled NOTIFY deleteChanged FINAL)
public:
    enum class DeleteWay { None, Password, Provider, Code };
    Q_ENUM(DeleteWay)

    struct Hooks {
        // The wall clock of the code's resend wait.
        WallClock clock;
        // The browser confirmation's end brings the window forward.
        std::function<void()> bringForward;
        // The account was deleted (after the box closed).
        std::function<void()> deleted;
    };

    // The host must outlive the box.
    DeleteAccountModel(SettingsHost& host, Hooks hooks, QObject* parent);
    ~DeleteAccountModel() override;

    bool deleteOpen() const { return m_deleteOpen; }
    DeleteWay deleteWay() const { return m_deleteWay; }
    QStringList deleteProviders() const { return m_deleteProviders; }
    QString deleteCodeLabel() const { return settings::told(m_deleteCodeLabel); }
    QString deletePassword() const { return m_deletePassword; }
    void setDeletePassword(const QString& password);
    QString deleteCode() const { return m_deleteCode; }
    void setDeleteCode(const QString& code);
    bool deleting() const { return m_deleting; }
    bool sendingCode() const { return m_sendingCode; }
    bool codeSent() const { return m_codeSent; }
    QDateTime codeResendAt() const { return m_codeResendAt; }
    QString deleteError() const { return settings::told(m_deleteError); }
    bool waitingForBrowser() const { return m_waitingForBrowser; }
    bool canConfirmDelete() const;
    QString sendCodeLabel() const;
    bool sendCodeEnabled() const;
    bool cancelDeleteEnabled() const { return !m_deleting || m_waitingForBrowser; }

    Q_INVOKABLE void openDeleteBox();
    Q_INVOKABLE void resetDeleteBox();
    Q_INVOKABLE void sendDeleteCode();
    Q_INVOKABLE bool confirmDelete();
    Q_INVOKABLE void deleteWithProvider(const QString& provider);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void forgotPassword();

Q_SIGNALS:
    void deleteChanged();
    void sendCodeChanged();

private:
    QCoro::Task<> runOpenDelete(int opening);
    QCoro::Task<> runDelete(AccountDeletion deletion);
    QCoro::Task<> runProvider(QString provider, std::stop_token stop);
    QCoro::Task<> runSendCode();
    void codeEdited();
    void updateSendCodeTimer();
    std::chrono::system_clock::time_point now() const { return m_hooks.clock(); }

    SettingsHost& m_host;
    Hooks m_hooks;
    bool m_deleteOpen = false;
    DeleteWay m_deleteWay = DeleteWay::None;
    QStringList m_deleteProviders;
    settings::Words m_deleteCodeLabel;
    QString m_deletePassword;
    QString m_deleteCode;
    bool m_deleting = false;
    bool m_sendingCode = false;
    bool m_codeSent = false;
    QDateTime m_codeResendAt; // invalid: the distant past
    settings::Words m_deleteError;
    bool m_waitingForBrowser = false;
    int m_deleteOpening = 0;
    std::unique_ptr<std::stop_source> m_browser; // the running provider confirmation
    QTimer m_sendCodeTick;
};

} // namespace vantrop
