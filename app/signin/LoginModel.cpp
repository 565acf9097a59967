/*
 * Carries the sign-in pages from a gesture to the signed-in state. A gesture that starts a request
 * checks `busy` and spawns a coroutine, which validates the texts, sets the status, puts the
 * server in force and sends the request. On success the host learns of the sign-in first, then
 * `finish` runs the owner's callback. The window may go away during any co_await, so the
 * coroutines copy what they need beforehand and test a QPointer before touching members again. The
 * page changes in `go` alone.
 */
#include "app/signin/LoginModel.h"

#include "app/ui/LanguageWatch.h"
#include "core/account/AccountRequests.h"
#include "core/account/CodeSent.h"
#include "core/account/DesktopSignIn.h"
#include "core/account/PasswordPolicy.h"
#include "core/account/SignInRules.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <QDesktopServices>
#include <QPointer>

namespace vantrop {

namespace {

QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// Typed e-mails, codes and names lose their blanks (space separators and tabs) at both ends; line breaks stay.
QString trimBlanks(const QString& typed)
{
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && blank(typed[begin]))
        ++begin;
    while (end > begin && blank(typed[end - 1]))
        --end;
    // For text made of blanks alone, `begin` has reached `end`, so the result is empty and counts
    // as missing.
    return typed.mid(begin, end - begin);
}

bool isCodePage(LoginPage page)
{
    return page == LoginPage::RegisterCode || page == LoginPage::ResetCode;
}

// Whether `page` (read when asked) shows a code page.
std::function<bool()> whileCodePage(const LoginPage& page)
{
    // The lambda keeps a reference, so the page must outlive it. The constructor passes m_page,
    // which is declared before m_countdown and is therefore destroyed after it.
    return [&page] { return isCodePage(page); };
}

bool isRegistration(LoginPage page)
{
    return page == LoginPage::Register || page == LoginPage::RegisterCode;
}

} // namespace

LoginSetup LoginSetup::standard()
{
    return {ExternalSignInConfig::supportedProviders(), systemMonotonicClock(),
            [](const QUrl& url) { QDesktopServices::openUrl(url); }};
}

LoginModel::LoginModel(LoginHost& host, QString email, ServerChoice server, std::function<void()> done,
                       LoginSetup setup, QObject* parent)
    : QObject(parent), m_host(host), m_done(std::move(done)), m_setup(std::move(setup)), m_server(server),
      m_fields(std::move(email), this), m_status(this), m_countdown(m_setup.clock, whileCodePage(m_page), this)
{
    // codeStepText contains the e-mail, so it has to be read again after an edit.
    connect(&m_fields, &LoginFields::emailChanged, this, &LoginModel::textsChanged);
    connect(&m_fields, &LoginFields::edited, &m_status, &LoginStatus::clearError);
    // primaryTitle depends on both `busy` and the pending key; a change of either can switch the
    // button's text.
    connect(&m_status, &LoginStatus::busyChanged, this, &LoginModel::textsChanged);
    connect(&m_status, &LoginStatus::pendingChanged, this, &LoginModel::textsChanged);
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &LoginModel::textsChanged);
}

LoginModel::~LoginModel()
{
    // A running browserSignIn holds its own token, which shares the stop state, so the request
    // still reaches it after m_browser is destroyed.
    cancelBrowser();
}

bool LoginModel::offersApple() const
{
    return m_setup.providers.contains(ExternalSignInConfig::appleProvider);
}

bool LoginModel::offersGoogle() const
{
    return m_setup.providers.contains(ExternalSignInConfig::googleProvider);
}

void LoginModel::finish()
{
    if (m_done)
        m_done();
}

// ---- texts ----

QString LoginModel::pageTitle(Page page)
{
    switch (page) {
    case Page::Register:
    case Page::RegisterCode:
        return text("login.title.register");
    case Page::Reset:
    case Page::ResetCode:
        return text("auth.forgot.title");
    case Page::Login:
        break;
    }
    return text("login.title");
}

QString LoginModel::primaryTitle() const
{
    // Both conditions matter: a browser sign-in is busy without a pending key, and the button then
    // keeps the page's normal title.
    if (m_status.busy() && m_status.pending())
        return L::text(*m_status.pending());
    switch (m_page) {
    case Page::Login:
        return text("common.login");
    case Page::Register:
        return text("auth.register.sendCode");
    case Page::RegisterCode:
        return text("auth.register.submit");
    case Page::Reset:
        return text("auth.forgot.send");
    case Page::ResetCode:
        return text("auth.forgot.submit");
    }
    return {};
}

QString LoginModel::codeStepText() const
{
    return text(m_page == Page::RegisterCode ? "auth.register.codeStep" : "auth.forgot.codeStep",
                {{QStringLiteral("email"), trimBlanks(m_fields.email())}});
}

// ---- navigation ----

void LoginModel::go(Page page)
{
    if (page != m_page) {
        // The e-mail and the display name are kept, so that going from Register to RegisterCode
        // and back does not lose them.
        m_fields.setPassword({});
        m_fields.setNewPassword({});
        m_fields.setCode({});
        m_page = page;
        Q_EMIT pageChanged();
        Q_EMIT textsChanged();
        // Must follow the change of m_page, because the countdown's page test reads that member.
        refreshCountdown();
    }
    m_status.clearError();
}

void LoginModel::back()
{
    // Each code page returns to the page that sent its code. m_backCloses matters on the Reset
    // page alone; on the Login page the call merely clears the error.
    switch (m_page) {
    case Page::ResetCode:
        go(Page::Reset);
        return;
    case Page::Reset:
        if (m_backCloses)
            finish();
        else
            go(Page::Login);
        return;
    case Page::RegisterCode:
        go(Page::Register);
        return;
    case Page::Register:
    case Page::Login:
        go(Page::Login);
        return;
    }
}

void LoginModel::createAccount()
{
    if (m_status.busy())
        return;
    // `go` leaves the name alone, so one typed in an earlier attempt would otherwise reappear.
    m_fields.setDisplayName({});
    go(Page::Register);
}

void LoginModel::changeEmail()
{
    if (m_status.busy())
        return;
    if (m_page == Page::RegisterCode)
        go(Page::Register);
    else if (m_page == Page::ResetCode)
        go(Page::Reset);
}

void LoginModel::dismiss()
{
    // A wait for the browser may be abandoned, an account request may not. Nothing is cancelled
    // here; the destructor asks the browser sign-in to stop.
    if (m_status.busy() && !m_status.waitingForBrowser())
        return;
    finish();
}

void LoginModel::openTerms()
{
    if (m_setup.openUrl)
        m_setup.openUrl(SignInRules::termsLink(L::language()));
}

void LoginModel::openPrivacy()
{
    if (m_setup.openUrl)
        m_setup.openUrl(SignInRules::privacyLink(L::language()));
}

LoginModel::Field LoginModel::firstEmptyField() const
{
    switch (m_page) {
    case Page::Login:
        return m_fields.email().isEmpty() ? Field::Email : Field::Password;
    case Page::Register:
        return m_fields.displayName().isEmpty() ? Field::Name : Field::Email;
    case Page::Reset:
        return Field::Email;
    case Page::RegisterCode:
    case Page::ResetCode:
        return m_fields.code().isEmpty() ? Field::Code : Field::NewPassword;
    }
    return Field::Email;
}

// ---- requests ----

void LoginModel::submit()
{
    if (m_status.busy())
        return;
    // Runs up to its first suspension now, so `busy` is set before the next gesture can arrive.
    spawnOnMain(submitTask());
}

// Register and Reset share sendCode, which tells them apart by the page. The two code pages
// complete the flow with the code and the new password.
QCoro::Task<> LoginModel::submitTask()
{
    switch (m_page) {
    case Page::Login:
        co_await signIn();
        break;
    case Page::RegisterCode:
        co_await registerAccount();
        break;
    case Page::ResetCode:
        co_await resetPassword();
        break;
    case Page::Register:
    case Page::Reset:
        co_await sendCode();
        break;
    }
}

void LoginModel::resendCode()
{
    if (m_status.busy())
        return;
    // sendCode restarts the countdown on success alone, so a failed send adds no waiting time
    // before the next try.
    if (m_countdown.waiting())
        return;
    spawnOnMain(sendCode());
}

QCoro::Task<> LoginModel::signIn()
{
    const QString email = trimBlanks(m_fields.email());
    // Tested before the form of the address, so an empty e-mail is reported as missing and not as
    // invalid. The password is used as typed, blanks included.
    if (email.isEmpty() || m_fields.password().isEmpty()) {
        m_status.refuse(text("login.missing"));
        co_return;
    }
    if (!SignInRules::isPlausibleEmail(email)) {
        m_status.refuse(L::errorText(QStringLiteral("INVALID_EMAIL")));
        co_return;
    }
    QPointer<LoginModel> self(this);
    const bool signedIn = co_await signIn(email, m_fields.password(), QStringLiteral("login.pending"));
    if (self && signedIn)
        finish();
}

QCoro::Task<bool> LoginModel::signIn(QString email, QString password, QString pending)
{
    QPointer<LoginModel> self(this);
    // Taken as a local because it is used after suspensions, when `this` may be gone; the host
    // itself outlives the model.
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    // Read before the first suspension, so that a failure is worded for the page on which the
    // request began.
    const bool onLogin = m_page == Page::Login;
    m_status.setBusy(true);
    m_status.setPending(pending);
    try {
        co_await host.useServer(server);
        // With the window closed during the server switch, no login is sent.
        if (!self)
            co_return false;
        co_await host.account().login(email, password);
    } catch (...) {
        // `fail` also resets `busy` and the pending key, so the error path needs no cleanup of its
        // own.
        if (self)
            m_status.fail(std::current_exception(), false, onLogin);
        co_return false;
    }
    // The session is stored by now: the application enters the signed-in state even when the window is gone.
    host.didSignIn(QStringLiteral("auth.login"), server, email);
    if (!self)
        co_return false;
    m_status.setBusy(false);
    m_status.setPending(std::nullopt);
    co_return true;
}

QCoro::Task<> LoginModel::sendCode()
{
    const QString email = trimBlanks(m_fields.email());
    if (email.isEmpty()) {
        m_status.refuse(text("auth.error.emailMissing"));
        co_return;
    }
    if (!SignInRules::isPlausibleEmail(email)) {
        m_status.refuse(L::errorText(QStringLiteral("INVALID_EMAIL")));
        co_return;
    }
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const Page start = m_page;
    const bool onLogin = start == Page::Login;
    const ServerChoice server = m_server;
    // True for Register and RegisterCode, so a resend from the code page asks for the same kind of
    // code as the first send.
    const bool registering = isRegistration(start);
    m_status.setBusy(true);
    m_status.setPending(QStringLiteral("auth.pending.send"));
    CodeSent sent;
    try {
        co_await host.useServer(server);
        if (!self)
            co_return;
        // (One co_await per statement: g++ 12 evaluates both arms of a conditional that holds two.)
        if (registering)
            sent = co_await host.account().sendRegisterCode(email);
        else
            sent = co_await host.account().sendPasswordCode(email);
    } catch (...) {
        if (self)
            m_status.fail(std::current_exception(), registering, onLogin);
        co_return;
    }
    if (!self)
        co_return;
    m_status.setBusy(false);
    m_status.setPending(std::nullopt);
    // Precedes both branches, because each of them refreshes the countdown and must see the new
    // waiting time.
    m_countdown.restart(sent.resendAfterSeconds);
    // A resend stays on its page, where `go` would skip its page-change block; the old code is
    // therefore emptied and the countdown refreshed here. A first send moves on, for example from
    // Reset to ResetCode.
    if (isCodePage(m_page)) {
        m_fields.setCode({});
        // Needed besides setCode: emptying a code that is already empty raises no `edited` and
        // would leave the old error visible.
        m_status.clearError();
        refreshCountdown();
    } else {
        go(registering ? Page::RegisterCode : Page::ResetCode);
    }
}

// Reports one problem at a time, the code before the password. The returned copy is what gets
// sent, so later edits of the fields cannot change a running request.
std::optional<LoginModel::CodeStep> LoginModel::validateCodeStep()
{
    const QString code = trimBlanks(m_fields.code());
    if (!SignInRules::isCompleteCode(code)) {
        m_status.refuse(text("auth.code.missing"));
        return std::nullopt;
    }
    if (const std::optional<QString> problem = PasswordPolicy::problem(m_fields.newPassword())) {
        m_status.refuse(*problem);
        return std::nullopt;
    }
    return CodeStep{code, m_fields.newPassword()};
}

QCoro::Task<> LoginModel::registerAccount()
{
    const std::optional<CodeStep> step = validateCodeStep();
    if (!step)
        co_return;
    const QString email = trimBlanks(m_fields.email());
    const QString trimmedName = trimBlanks(m_fields.displayName());
    // A name of blanks alone is passed as no name, not as an empty one.
    std::optional<QString> name;
    if (!trimmedName.isEmpty())
        name = trimmedName;
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    const bool onLogin = m_page == Page::Login;
    m_status.setBusy(true);
    m_status.setPending(QStringLiteral("auth.pending.register"));
    try {
        co_await host.useServer(server);
        if (!self)
            co_return;
        co_await host.account().registerAccount(email, step->password, step->code, name);
    } catch (...) {
        if (self)
            m_status.fail(std::current_exception(), true, onLogin);
        co_return;
    }
    // Comes before the test of `self`, as in signIn: the registration has succeeded even if the
    // window has closed meanwhile.
    host.didSignIn(QStringLiteral("auth.register"), server, email);
    if (!self)
        co_return;
    m_status.setBusy(false);
    m_status.setPending(std::nullopt);
    finish();
}

QCoro::Task<> LoginModel::resetPassword()
{
    const std::optional<CodeStep> step = validateCodeStep();
    if (!step)
        co_return;
    const QString email = trimBlanks(m_fields.email());
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    const bool onLogin = m_page == Page::Login;
    m_status.setBusy(true);
    m_status.setPending(QStringLiteral("auth.pending.reset"));
    try {
        co_await host.useServer(server);
        if (!self)
            co_return;
        // The code comes before the password here, while registerAccount takes the password first.
        // Both are QStrings, so a mix-up is easy to miss.
        co_await host.account().resetPassword(email, step->code, step->password);
    } catch (...) {
        if (self)
            m_status.fail(std::current_exception(), false, onLogin);
        co_return;
    }
    host.didSignIn(QStringLiteral("auth.reset"), server, email);
    if (!self)
        co_return;
    m_status.setBusy(false);
    m_status.setPending(std::nullopt);
    finish();
}

// ---- browser sign-in ----

void LoginModel::signInWithBrowser(const QString& provider)
{
    if (m_status.busy())
        return;
    m_status.clearError();
    m_status.setBusy(true);
    m_status.setPending(std::nullopt);
    m_status.setWaitingForBrowser(true);
    if (m_browser)
        m_browser->request_stop();
    // A stop source cannot be reset once stopped, so each attempt gets a new one.
    m_browser.emplace();
    spawnOnMain(browserSignIn(provider, m_server, m_browser->get_token()));
}

// Merely asks for the stop. The busy and waiting flags stay set until browserSignIn resumes and
// clears them.
void LoginModel::cancelBrowser()
{
    if (m_browser)
        m_browser->request_stop();
}

// The arguments are taken by value because signInWithBrowser returns at the first suspension,
// while this coroutine runs on.
QCoro::Task<> LoginModel::browserSignIn(QString provider, ServerChoice server, std::stop_token stop)
{
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    std::optional<ExternalProof> proof;
    std::optional<QString> failure;
    try {
        co_await host.useServer(server);
        // A cancel during the server switch skips the browser step. Proof and failure then both
        // stay empty, and the attempt ends without a message, as after a CancellationError.
        if (self && !stop.stop_requested())
            proof = co_await host.browserSignIn().signIn(provider, true, stop);
    } catch (const CancellationError&) {
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("login.browserFailed"), error);
        failure = SignInRules::message(error, false);
    } catch (...) {
        Log::error(QStringLiteral("login.browserFailed"), std::current_exception());
        failure = text("error.unknown");
    }
    if (!self)
        co_return;
    // The state is settled before the callback, so the callback finds a model that is no longer
    // busy.
    m_status.setWaitingForBrowser(false);
    m_status.setBusy(false);
    m_browser.reset();
    if (m_onBrowserDone)
        m_onBrowserDone();
    // The callback may have destroyed the model, hence the second test.
    if (!self)
        co_return;
    if (failure) {
        m_status.setError(failure);
        m_status.setOfferSetPassword(false);
        co_return;
    }
    if (proof) {
        // Adoption takes no stop token and m_browser is already empty, so cancelBrowser has no
        // effect from here on.
        const bool adopted = co_await adopt(*proof, QStringLiteral("login.pending"));
        if (self && adopted)
            finish();
    }
}

// Calls neither useServer nor didSignIn, because adoptSession applies the server and announces the
// signed-in state itself.
QCoro::Task<bool> LoginModel::adopt(ExternalProof proof, QString pending)
{
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    const bool onLogin = m_page == Page::Login;
    m_status.setBusy(true);
    m_status.setPending(pending);
    try {
        co_await host.adoptSession(std::move(proof), server);
    } catch (...) {
        if (self)
            m_status.fail(std::current_exception(), false, onLogin);
        co_return false;
    }
    if (!self)
        co_return false;
    m_status.setBusy(false);
    m_status.setPending(std::nullopt);
    co_return true;
}

} // namespace vantrop
