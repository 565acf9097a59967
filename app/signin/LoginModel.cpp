#include "app/signin/LoginModel.h"

#include "app/ui/LanguageWatch.h"
#include "core/account/CodeSent.h"
#include "core/account/DesktopSignIn.h"
#include "core/account/PasswordPolicy.h"
#include "core/account/SignInRules.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <QDesktopServices>
#include <QPointer>

#include <algorithm>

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
    return typed.mid(begin, end - begin);
}

bool isCodePage(LoginPage page)
{
    return page == LoginPage::RegisterCode || page == LoginPage::ResetCode;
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
    : QObject(parent), m_host(host), m_done(std::move(done)), m_setup(std::move(setup)), m_email(std::move(email)),
      m_server(server)
{
    m_countdown.setInterval(std::chrono::seconds(1));
    connect(&m_countdown, &QTimer::timeout, this, &LoginModel::refreshCountdown);
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &LoginModel::textsChanged);
}

LoginModel::~LoginModel()
{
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

// ---- fields ----

void LoginModel::setDisplayName(const QString& name)
{
    if (name == m_displayName)
        return;
    m_displayName = name;
    Q_EMIT displayNameChanged();
}

void LoginModel::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
    Q_EMIT textsChanged();
    clearError();
}

void LoginModel::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    clearError();
}

void LoginModel::setNewPassword(const QString& password)
{
    if (password == m_newPassword)
        return;
    m_newPassword = password;
    Q_EMIT newPasswordChanged();
    clearError();
}

void LoginModel::setCode(const QString& code)
{
    if (code == m_code)
        return;
    // The typed text is published first, so that a field showing it is set back to the digits.
    m_code = code;
    Q_EMIT codeChanged();
    const QString digits = SignInRules::codeDigits(m_code);
    if (digits != m_code) {
        setCode(digits);
        return;
    }
    clearError();
}

void LoginModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    Q_EMIT textsChanged();
}

void LoginModel::setPending(std::optional<QString> key)
{
    if (key == m_pending)
        return;
    m_pending = std::move(key);
    Q_EMIT pendingChanged();
    Q_EMIT textsChanged();
}

void LoginModel::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void LoginModel::setOfferSetPassword(bool offer)
{
    if (offer == m_offerSetPassword)
        return;
    m_offerSetPassword = offer;
    Q_EMIT offerSetPasswordChanged();
}

void LoginModel::setWaitingForBrowser(bool waiting)
{
    if (waiting == m_waitingForBrowser)
        return;
    m_waitingForBrowser = waiting;
    Q_EMIT waitingForBrowserChanged();
}

void LoginModel::clearError()
{
    setError(std::nullopt);
    setOfferSetPassword(false);
}

// A local check refused the input: nothing is sent.
void LoginModel::refuse(const QString& message)
{
    setError(message);
    setOfferSetPassword(false);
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
    if (m_busy && m_pending)
        return L::text(*m_pending);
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
                {{QStringLiteral("email"), trimBlanks(m_email)}});
}

// ---- navigation ----

void LoginModel::go(Page page)
{
    if (page != m_page) {
        setPassword({});
        setNewPassword({});
        setCode({});
        m_page = page;
        Q_EMIT pageChanged();
        Q_EMIT textsChanged();
        refreshCountdown();
    }
    clearError();
}

void LoginModel::back()
{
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
    if (m_busy)
        return;
    setDisplayName({});
    go(Page::Register);
}

void LoginModel::changeEmail()
{
    if (m_busy)
        return;
    if (m_page == Page::RegisterCode)
        go(Page::Register);
    else if (m_page == Page::ResetCode)
        go(Page::Reset);
}

void LoginModel::dismiss()
{
    if (m_busy && !m_waitingForBrowser)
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
        return m_email.isEmpty() ? Field::Email : Field::Password;
    case Page::Register:
        return m_displayName.isEmpty() ? Field::Name : Field::Email;
    case Page::Reset:
        return Field::Email;
    case Page::RegisterCode:
    case Page::ResetCode:
        return m_code.isEmpty() ? Field::Code : Field::NewPassword;
    }
    return Field::Email;
}

// ---- countdown ----

void LoginModel::refreshCountdown()
{
    int seconds = 0;
    if (m_resendAt) {
        const auto left = *m_resendAt - m_setup.clock();
        if (left > std::chrono::steady_clock::duration::zero())
            seconds = int(std::chrono::ceil<std::chrono::seconds>(left).count());
    }
    if (seconds != m_resendSeconds) {
        m_resendSeconds = seconds;
        Q_EMIT resendSecondsChanged();
    }
    // The tick runs only while a code page counts down.
    if (seconds > 0 && isCodePage(m_page)) {
        if (!m_countdown.isActive())
            m_countdown.start();
    } else {
        m_countdown.stop();
    }
}

// ---- requests ----

void LoginModel::submit()
{
    if (m_busy)
        return;
    // Runs up to its first suspension now, so `busy` is set before the next gesture can arrive.
    spawnOnMain(submitTask());
}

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
    if (m_busy)
        return;
    if (m_resendAt && m_setup.clock() < *m_resendAt)
        return;
    spawnOnMain(sendCode());
}

QCoro::Task<> LoginModel::signIn()
{
    const QString email = trimBlanks(m_email);
    if (email.isEmpty() || m_password.isEmpty()) {
        refuse(text("login.missing"));
        co_return;
    }
    if (!SignInRules::isPlausibleEmail(email)) {
        refuse(L::errorText(QStringLiteral("INVALID_EMAIL")));
        co_return;
    }
    QPointer<LoginModel> self(this);
    const bool signedIn = co_await signIn(email, m_password, QStringLiteral("login.pending"));
    if (self && signedIn)
        finish();
}

QCoro::Task<bool> LoginModel::signIn(QString email, QString password, QString pending)
{
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    const Page start = m_page;
    setBusy(true);
    setPending(pending);
    try {
        co_await host.useServer(server);
        if (!self)
            co_return false;
        co_await host.api().login(email, password);
    } catch (...) {
        if (self)
            fail(std::current_exception(), false, start);
        co_return false;
    }
    // The session is stored by now: the application enters the signed-in state even when the window is gone.
    host.didSignIn(QStringLiteral("auth.login"), server, email);
    if (!self)
        co_return false;
    setBusy(false);
    setPending(std::nullopt);
    co_return true;
}

QCoro::Task<> LoginModel::sendCode()
{
    const QString email = trimBlanks(m_email);
    if (email.isEmpty()) {
        refuse(text("auth.error.emailMissing"));
        co_return;
    }
    if (!SignInRules::isPlausibleEmail(email)) {
        refuse(L::errorText(QStringLiteral("INVALID_EMAIL")));
        co_return;
    }
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const Page start = m_page;
    const ServerChoice server = m_server;
    const bool registering = isRegistration(start);
    setBusy(true);
    setPending(QStringLiteral("auth.pending.send"));
    CodeSent sent;
    try {
        co_await host.useServer(server);
        if (!self)
            co_return;
        // (One co_await per statement: g++ 12 evaluates both arms of a conditional that holds two.)
        if (registering)
            sent = co_await host.api().sendRegisterCode(email);
        else
            sent = co_await host.api().sendPasswordCode(email);
    } catch (...) {
        if (self)
            fail(std::current_exception(), registering, start);
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    setPending(std::nullopt);
    m_resendAt = m_setup.clock() + std::chrono::seconds(std::max<qint64>(0, sent.resendAfterSeconds));
    if (isCodePage(m_page)) {
        setCode({});
        clearError();
        refreshCountdown();
    } else {
        go(registering ? Page::RegisterCode : Page::ResetCode);
    }
}

std::optional<LoginModel::CodeStep> LoginModel::validateCodeStep()
{
    const QString code = trimBlanks(m_code);
    if (!SignInRules::isCompleteCode(code)) {
        refuse(text("auth.code.missing"));
        return std::nullopt;
    }
    if (const std::optional<QString> problem = PasswordPolicy::problem(m_newPassword)) {
        refuse(*problem);
        return std::nullopt;
    }
    return CodeStep{code, m_newPassword};
}

QCoro::Task<> LoginModel::registerAccount()
{
    const std::optional<CodeStep> step = validateCodeStep();
    if (!step)
        co_return;
    const QString email = trimBlanks(m_email);
    const QString trimmedName = trimBlanks(m_displayName);
    std::optional<QString> name;
    if (!trimmedName.isEmpty())
        name = trimmedName;
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    const Page start = m_page;
    setBusy(true);
    setPending(QStringLiteral("auth.pending.register"));
    try {
        co_await host.useServer(server);
        if (!self)
            co_return;
        co_await host.api().registerAccount(email, step->password, step->code, name);
    } catch (...) {
        if (self)
            fail(std::current_exception(), true, start);
        co_return;
    }
    host.didSignIn(QStringLiteral("auth.register"), server, email);
    if (!self)
        co_return;
    setBusy(false);
    setPending(std::nullopt);
    finish();
}

QCoro::Task<> LoginModel::resetPassword()
{
    const std::optional<CodeStep> step = validateCodeStep();
    if (!step)
        co_return;
    const QString email = trimBlanks(m_email);
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    const Page start = m_page;
    setBusy(true);
    setPending(QStringLiteral("auth.pending.reset"));
    try {
        co_await host.useServer(server);
        if (!self)
            co_return;
        co_await host.api().resetPassword(email, step->code, step->password);
    } catch (...) {
        if (self)
            fail(std::current_exception(), false, start);
        co_return;
    }
    host.didSignIn(QStringLiteral("auth.reset"), server, email);
    if (!self)
        co_return;
    setBusy(false);
    setPending(std::nullopt);
    finish();
}

void LoginModel::fail(std::exception_ptr error, bool registering, Page startPage)
{
    const bool onLogin = startPage == Page::Login;
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& refused) {
        setError(SignInRules::message(refused, registering));
        setOfferSetPassword(onLogin && SignInRules::isPasswordNotSet(refused));
    } catch (const std::exception& other) {
        Log::error(onLogin ? QStringLiteral("login.failed") : QStringLiteral("login.signUpFailed"), other);
        setError(onLogin ? text("login.failed") : SignInRules::message(other, false));
        setOfferSetPassword(false);
    } catch (...) {
        Log::error(onLogin ? QStringLiteral("login.failed") : QStringLiteral("login.signUpFailed"),
                   std::current_exception());
        setError(onLogin ? text("login.failed") : text("error.unknown"));
        setOfferSetPassword(false);
    }
    setBusy(false);
    setPending(std::nullopt);
}

// ---- browser sign-in ----

void LoginModel::signInWithBrowser(const QString& provider)
{
    if (m_busy)
        return;
    clearError();
    setBusy(true);
    setPending(std::nullopt);
    setWaitingForBrowser(true);
    if (m_browser)
        m_browser->request_stop();
    m_browser.emplace();
    spawnOnMain(browserSignIn(provider, m_server, m_browser->get_token()));
}

void LoginModel::cancelBrowser()
{
    if (m_browser)
        m_browser->request_stop();
}

QCoro::Task<> LoginModel::browserSignIn(QString provider, ServerChoice server, std::stop_token stop)
{
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    std::optional<ExternalProof> proof;
    std::optional<QString> failure;
    try {
        co_await host.useServer(server);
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
    setWaitingForBrowser(false);
    setBusy(false);
    m_browser.reset();
    if (m_onBrowserDone)
        m_onBrowserDone();
    if (!self)
        co_return;
    if (failure) {
        setError(failure);
        setOfferSetPassword(false);
        co_return;
    }
    if (proof) {
        const bool adopted = co_await adopt(*proof, QStringLiteral("login.pending"));
        if (self && adopted)
            finish();
    }
}

QCoro::Task<bool> LoginModel::adopt(ExternalProof proof, QString pending)
{
    QPointer<LoginModel> self(this);
    LoginHost& host = m_host;
    const ServerChoice server = m_server;
    const Page start = m_page;
    setBusy(true);
    setPending(pending);
    try {
        co_await host.adoptSession(std::move(proof), server);
    } catch (...) {
        if (self)
            fail(std::current_exception(), false, start);
        co_return false;
    }
    if (!self)
        co_return false;
    setBusy(false);
    setPending(std::nullopt);
    co_return true;
}

} // namespace vantrop
