// The state and the account requests of the sign-in pages: sign-in, registration and password reset with an
// e-mailed code, and the browser sign-in.
#pragma once

#include "app/signin/LoginFields.h"
#include "app/signin/LoginHost.h"
#include "app/signin/LoginStatus.h"
#include "app/signin/ResendCountdown.h"
#include "core/account/ExternalProof.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Servers.h"

#include <QObject>
#include <QString>
#include <QStringList>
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

// Main thread only. Pages and requests as the pages see them, over their fields, the state of the running request
// and the resend countdown: an edit of the e-mail, a password or the code clears the error. A request is running
// while `status.busy`; the gestures do nothing then, so nothing is ever submitted twice.
class LoginModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in window")
    Q_PROPERTY(Page page READ page NOTIFY pageChanged FINAL)
    Q_PROPERTY(vantrop::LoginFields* fields READ fields CONSTANT FINAL)
    Q_PROPERTY(vantrop::LoginStatus* status READ status CONSTANT FINAL)
    Q_PROPERTY(vantrop::ResendCountdown* countdown READ countdown CONSTANT FINAL)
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
    // The text fields, the running request's state and the resend countdown of the code pages.
    LoginFields* fields() { return &m_fields; }
    LoginStatus* status() { return &m_status; }
    ResendCountdown* countdown() { return &m_countdown; }
    ServerChoice server() const { return m_server; }
    bool backCloses() const { return m_backCloses; }
    bool offersApple() const;
    bool offersGoogle() const;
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

    // The primary action of the current page; returns when it has finished. Callers check `status()->busy()` first.
    QCoro::Task<> submitTask();
    // Starts a browser sign-in with "google" or "apple"; nothing while busy.
    void signInWithBrowser(const QString& provider);
    // Shows another page: leaving a page empties both passwords and the code; the error is cleared in any case.
    void go(Page page);
    // Recomputes the countdown's resendSeconds from the clock.
    void refreshCountdown() { m_countdown.refresh(); }

Q_SIGNALS:
    void pageChanged();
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
    void finish();

    LoginHost& m_host;
    std::function<void()> m_done;
    LoginSetup m_setup;
    Page m_page = Page::Login;
    ServerChoice m_server;
    LoginFields m_fields;
    LoginStatus m_status;
    ResendCountdown m_countdown;
    bool m_backCloses = false;
    std::optional<std::stop_source> m_browser; // the running browser sign-in
    std::function<void()> m_onBrowserDone;
};

using LoginPage = LoginModel::Page;

} // namespace vantrop
