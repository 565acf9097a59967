// The state and the account requests of the sign-in pages: sign-in, registration and password reset with an
// e-mailed code, and the browser sign-in.
#pragma once

#include "app/signin/LoginHost.h"
#include "core/account/ExternalProof.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Servers.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

namespace vantrop {

// What the model takes from its surroundings besides the host.
struct LoginSetup {
    // The browser sign-in providers offered, in button order ("apple", "google"); empty hides browser sign-in.
    QStringList providers;
    // The clock of the resend countdown.
    MonotonicClock clock = systemMonotonicClock();
    // Opens the terms and privacy pages in the user's browser.
    std::function<void(const QUrl&)> openUrl;
    // The server the account requests go to (the sign-in window's model; a model made directly takes its own).
    ServerChoice server = ServerChoice::prod;

    // The build's providers, the system clock and QDesktopServices::openUrl.
    static LoginSetup standard();
};

// Main thread only. Fields, pages and requests as the pages see them: every edit goes through the setters, which
// clear the error (e-mail, passwords, code) and keep only the code's first six ASCII digits. A request is running
// while `busy`; the gestures do nothing then, so nothing is ever submitted twice.
class LoginModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in window")
    Q_PROPERTY(Page page READ page NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged FINAL)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged FINAL)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged FINAL)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString pending READ pendingKey NOTIFY pendingChanged FINAL)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool offerSetPassword READ offerSetPassword NOTIFY offerSetPasswordChanged FINAL)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY waitingForBrowserChanged FINAL)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY resendSecondsChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString codeStepText READ codeStepText NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool offersApple READ offersApple CONSTANT FINAL)
    Q_PROPERTY(bool offersGoogle READ offersGoogle CONSTANT FINAL)
public:
    enum class Page { Login, Register, RegisterCode, Reset, ResetCode };
    Q_ENUM(Page)
    // The text fields, for the focus of the first empty one.
    enum class Field { Name, Email, Password, Code, NewPassword };
    Q_ENUM(Field)

    // `done` runs when the pages are finished (signed in, or closed from the reset page opened for an e-mail).
    LoginModel(LoginHost& host, QString email, ServerChoice server, std::function<void()> done,
               LoginSetup setup = LoginSetup::standard(), QObject* parent = nullptr);
    ~LoginModel() override;

    Page page() const { return m_page; }
    QString displayName() const { return m_displayName; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString newPassword() const { return m_newPassword; }
    QString code() const { return m_code; }
    ServerChoice server() const { return m_server; }
    bool busy() const { return m_busy; }
    // The localisation key of the running request's progress text; empty when none.
    QString pendingKey() const { return m_pending.value_or(QString()); }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool offerSetPassword() const { return m_offerSetPassword; }
    bool waitingForBrowser() const { return m_waitingForBrowser; }
    bool backCloses() const { return m_backCloses; }
    bool offersApple() const;
    bool offersGoogle() const;
    // When a new code may be asked for; none: at once (the distant past).
    std::optional<std::chrono::steady_clock::time_point> resendAt() const { return m_resendAt; }
    // Whole seconds until a new code may be asked for, rounded up; 0 once it may.
    int resendSeconds() const { return m_resendSeconds; }

    void setDisplayName(const QString& name);
    void setEmail(const QString& email);
    void setPassword(const QString& password);
    void setNewPassword(const QString& password);
    void setCode(const QString& code);
    void setBackCloses(bool closes) { m_backCloses = closes; }
    void setDone(std::function<void()> done) { m_done = std::move(done); }
    // Runs whenever a browser sign-in step ends (before its proof is adopted).
    void setOnBrowserDone(std::function<void()> onBrowserDone) { m_onBrowserDone = std::move(onBrowserDone); }

    // The window title of the page: sign-in, registration or password reset.
    static QString pageTitle(Page page);
    QString title() const { return pageTitle(m_page); }
    QString primaryTitle() const;
    QString codeStepText() const;

    // ---- gestures of the pages ----

    // The primary button: the page's request, started now; nothing while busy.
    Q_INVOKABLE void submit();
    // A new code, once the waiting time is over; nothing while busy.
    Q_INVOKABLE void resendCode();
    Q_INVOKABLE void signInWithApple() { signInWithBrowser(QStringLiteral("apple")); }
    Q_INVOKABLE void signInWithGoogle() { signInWithBrowser(QStringLiteral("google")); }
    // Ends a running browser sign-in without a message.
    Q_INVOKABLE void cancelBrowser();
    Q_INVOKABLE void back();
    // The forgot-password and set-password links.
    Q_INVOKABLE void showReset() { go(Page::Reset); }
    // The create-account button: an empty name, then the registration page.
    Q_INVOKABLE void createAccount();
    // The have-an-account link.
    Q_INVOKABLE void showLogin() { go(Page::Login); }
    // The change-e-mail link of the code pages.
    Q_INVOKABLE void changeEmail();
    // Escape in the sign-in window: the pages are done (the window closes).
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();
    // The page's first field whose text is empty (blanks count as text), else its last field.
    Q_INVOKABLE Field firstEmptyField() const;

    // ---- operations ----

    // The primary action of the current page; returns when it has finished. Callers check `busy` first.
    QCoro::Task<> submitTask();
    // Starts a browser sign-in with "google" or "apple"; nothing while busy.
    void signInWithBrowser(const QString& provider);
    // Shows another page: leaving a page empties both passwords and the code; the error is cleared in any case.
    void go(Page page);
    // Recomputes resendSeconds from the clock (the countdown's once-a-second tick).
    void refreshCountdown();

Q_SIGNALS:
    void pageChanged();
    void displayNameChanged();
    void emailChanged();
    void passwordChanged();
    void newPasswordChanged();
    void codeChanged();
    void busyChanged();
    void pendingChanged();
    void errorChanged();
    void offerSetPasswordChanged();
    void waitingForBrowserChanged();
    void resendSecondsChanged();
    // The page title, the primary title or the code-step text may read differently.
    void textsChanged();

private:
    struct CodeStep {
        QString code;
        QString password;
    };

    QCoro::Task<> signIn();
    QCoro::Task<> sendCode();
    QCoro::Task<> registerAccount();
    QCoro::Task<> resetPassword();
    QCoro::Task<> browserSignIn(QString provider, ServerChoice server, std::stop_token stop);
    QCoro::Task<bool> signIn(QString email, QString password, QString pending);
    QCoro::Task<bool> adopt(ExternalProof proof, QString pending);
    std::optional<CodeStep> validateCodeStep();
    void fail(std::exception_ptr error, bool registering, Page startPage);
    void refuse(const QString& message);
    void clearError();
    void finish();

    void setBusy(bool busy);
    void setPending(std::optional<QString> key);
    void setError(std::optional<QString> error);
    void setOfferSetPassword(bool offer);
    void setWaitingForBrowser(bool waiting);

    LoginHost& m_host;
    std::function<void()> m_done;
    LoginSetup m_setup;
    Page m_page = Page::Login;
    QString m_displayName;
    QString m_email;
    QString m_password;
    QString m_newPassword;
    QString m_code;
    ServerChoice m_server;
    bool m_busy = false;
    std::optional<QString> m_pending;
    std::optional<QString> m_error;
    bool m_offerSetPassword = false;
    std::optional<std::chrono::steady_clock::time_point> m_resendAt;
    int m_resendSeconds = 0;
    bool m_waitingForBrowser = false;
    bool m_backCloses = false;
    std::optional<std::stop_source> m_browser; // the running browser sign-in
    std::function<void()> m_onBrowserDone;
    QTimer m_countdown;
};

using LoginPage = LoginModel::Page;

} // namespace vantrop
