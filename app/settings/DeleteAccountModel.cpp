/*
 * Drives the account deletion box. Opening it reads the account and picks one way to confirm: a
 * password or code goes through confirmDelete(), a provider through a browser sign-in whose proof
 * is then used, and both end in runDelete(). m_deleting is shared by these paths and keeps a
 * second confirmation from starting. The tasks run on the main thread and may outlive the model,
 * so each checks a QPointer after waiting before it touches a member again.
 */
#include "app/settings/DeleteAccountModel.h"

#include "core/account/DesktopSignIn.h"
#include "core/account/SignInRules.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace vantrop {

using settings::given;
using settings::Words;

namespace {

// Rounds up, so 0 means the wait is fully over: 1 ms left gives (1 + 999) / 1000 = 1, and 1001 ms
// gives 2. An invalid time counts as no wait.
qint64 remainingSeconds(const QDateTime& until, std::chrono::system_clock::time_point now)
{
    if (!until.isValid())
        return 0;
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const qint64 left = until.toMSecsSinceEpoch() - nowMs;
    return left <= 0 ? 0 : (left + 999) / 1000;
}

} // namespace

DeleteAccountModel::DeleteAccountModel(SettingsHost& host, Hooks hooks, QObject* parent)
    : QObject(parent), m_host(host), m_hooks(std::move(hooks))
{
    if (!m_hooks.clock)
        m_hooks.clock = systemWallClock();
    m_sendCodeTick.setInterval(1000);
    // The label and enabled state depend on the clock, so each tick has them read again; the timer
    // then stops itself once the wait is over.
    connect(&m_sendCodeTick, &QTimer::timeout, this, [this] {
        Q_EMIT sendCodeChanged();
        updateSendCodeTimer();
    });
}

DeleteAccountModel::~DeleteAccountModel()
{
    // Only asks the sign-in to stop. Its task holds its own token and finds the QPointer empty
    // when it resumes.
    if (m_browser)
        m_browser->request_stop();
}

void DeleteAccountModel::openDeleteBox()
{
    // Numbers this opening, so an account read begun for an earlier one can be told apart when it
    // answers.
    const int opening = ++m_deleteOpening;
    m_deleteOpen = true;
    // Until the account has been read no way is chosen, and canConfirmDelete() refuses.
    m_deleteWay = DeleteWay::None;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    QPointer<DeleteAccountModel> self(this);
    spawnOnMain(this, [self, opening] { return self->runOpenDelete(opening); });
}

QCoro::Task<> DeleteAccountModel::runOpenDelete(int opening)
{
    QPointer<DeleteAccountModel> self(this);
    QCoro::Task<std::optional<AccountInfo>> read = m_host.accountInfo();
    const std::optional<AccountInfo> account = co_await std::move(read);
    // Closing the box also raises the number, so an answer for a closed or reopened box is dropped
    // here.
    if (!self || m_deleteOpening != opening || !m_deleteOpen)
        co_return;
    // If the account could not be read, both the password flag and the providers are passed as
    // unknown, not as absent.
    const DeleteConfirmations::Choice choice = DeleteConfirmations::choose(
        account ? std::optional<bool>(account->hasPassword) : std::nullopt, account ? account->providers : std::nullopt,
        ExternalSignInConfig::supportedProviders());
    QString email = account ? account->email : QString();
    // Falls back to the signed-in session's address; with no session either, the label gets an
    // empty one.
    if (email.isEmpty()) {
        if (const std::optional<Session> session = m_host.api().currentSession())
            email = session->user.email;
    }
    // Kept as a function holding the address, so the text is looked up whenever the label is asked
    // for.
    m_deleteCodeLabel = [email] {
        return L::text(QStringLiteral("settings.delete.codeLabel"), {{QStringLiteral("email"), email}});
    };
    m_deleteProviders = choice.providers;
    switch (choice.confirmation) {
    case DeleteConfirmation::password:
        m_deleteWay = DeleteWay::Password;
        break;
    case DeleteConfirmation::provider:
        m_deleteWay = DeleteWay::Provider;
        break;
    case DeleteConfirmation::code:
        m_deleteWay = DeleteWay::Code;
        break;
    }
    Q_EMIT deleteChanged();
    Q_EMIT sendCodeChanged();
}

void DeleteAccountModel::resetDeleteBox()
{
    // Makes a pending account read stale. m_deleting is left alone, because the running task
    // clears it itself.
    ++m_deleteOpening;
    if (m_browser) {
        m_browser->request_stop();
        m_browser.reset();
    }
    m_deletePassword.clear();
    m_deleteCode.clear();
    m_deleteError = {};
    m_codeSent = false;
    m_codeResendAt = QDateTime();
    m_deleteOpen = false;
    m_deleteWay = DeleteWay::None;
    m_sendCodeTick.stop();
    Q_EMIT deleteChanged();
    Q_EMIT sendCodeChanged();
}

void DeleteAccountModel::setDeletePassword(const QString& password)
{
    if (password == m_deletePassword)
        return;
    m_deletePassword = password;
    m_deleteError = {};
    Q_EMIT deleteChanged();
}

void DeleteAccountModel::setDeleteCode(const QString& code)
{
    if (code == m_deleteCode)
        return;
    m_deleteCode = code;
    codeEdited();
    // Emitted even when cleaning brings the code back to its earlier value, so the view reads the
    // stored code again.
    Q_EMIT deleteChanged();
}

void DeleteAccountModel::codeEdited()
{
    const QString cleaned = SignInRules::codeDigits(m_deleteCode);
    if (cleaned != m_deleteCode)
        m_deleteCode = cleaned;
    else
        m_deleteError = {};
}

bool DeleteAccountModel::canConfirmDelete() const
{
    if (m_deleting)
        return false;
    switch (m_deleteWay) {
    case DeleteWay::Password:
        return !m_deletePassword.isEmpty();
    case DeleteWay::Code:
        return SignInRules::isCompleteCode(m_deleteCode);
    // A provider is confirmed through deleteWithProvider(), not with the confirm button.
    case DeleteWay::Provider:
    case DeleteWay::None:
        return false;
    }
    return false;
}

bool DeleteAccountModel::confirmDelete()
{
    if (!canConfirmDelete())
        return false;
    // canConfirmDelete() lets only the code and password ways through, so two cases are enough.
    AccountDeletion deletion = m_deleteWay == DeleteWay::Code ? AccountDeletion::byCode(m_deleteCode)
                                                              : AccountDeletion::byPassword(m_deletePassword);
    QPointer<DeleteAccountModel> self(this);
    // Marked at once, so a second press cannot start another deletion before the task begins.
    m_deleting = true;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    // The task gets its own copy of the deletion, so later edits to the fields do not affect it.
    spawnOnMain(this, [self, deletion] { return self->runDelete(deletion); });
    return true;
}

QCoro::Task<> DeleteAccountModel::runDelete(AccountDeletion deletion)
{
    QPointer<DeleteAccountModel> self(this);
    // Set again because runProvider() calls this directly, after clearing the flag.
    m_deleting = true;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    QCoro::Task<std::optional<QString>> request = m_host.deleteAccount(std::move(deletion));
    const std::optional<QString> failure = co_await std::move(request);
    if (!self)
        co_return;
    m_deleting = false;
    // A failure leaves the box open with what was typed, so the user can correct it and try again.
    if (failure) {
        m_deleteError = given(failure);
        Q_EMIT deleteChanged();
        co_return;
    }
    Q_EMIT deleteChanged();
    resetDeleteBox();
    // Called last, once the box is reset; nothing of this object is used afterwards.
    if (m_hooks.deleted)
        m_hooks.deleted();
}

void DeleteAccountModel::deleteWithProvider(const QString& provider)
{
    if (m_deleting)
        return;
    m_deleting = true;
    m_deleteError = {};
    m_waitingForBrowser = true;
    Q_EMIT deleteChanged();
    // The old sign-in is stopped before its source is replaced. The new token also serves as the
    // identity of this attempt, which runProvider() compares later.
    if (m_browser)
        m_browser->request_stop();
    m_browser = std::make_unique<std::stop_source>();
    const std::stop_token stop = m_browser->get_token();
    QPointer<DeleteAccountModel> self(this);
    spawnOnMain(this, [self, provider, stop] { return self->runProvider(provider, stop); });
}

QCoro::Task<> DeleteAccountModel::runProvider(QString provider, std::stop_token stop)
{
    QPointer<DeleteAccountModel> self(this);
    std::optional<ExternalProof> proof;
    Words failure;
    try {
        QCoro::Task<std::optional<ExternalProof>> signIn = m_host.browserSignIn().signIn(provider, false, stop);
        // Three outcomes follow: a proof, a failure text, or neither after a cancellation, which
        // then ends without a message. The specific handlers stand before std::exception because
        // handlers are tried in order.
        proof = co_await std::move(signIn);
    } catch (const CancellationError&) {
    } catch (const ApiError& error) {
        failure = [error] { return SignInRules::deleteMessage(error); };
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("settings.delete.browserFailed"), error);
        failure = [] { return L::text(QStringLiteral("settings.delete.failed")); };
    }
    if (!self)
        co_return;
    // A newer confirmation owns the state now.
    const bool current = m_browser && m_browser->get_token() == stop;
    if (current)
        m_browser.reset();
    // An empty m_browser means the box was reset with no newer sign-in begun. That case must go on
    // and clear the flags, or m_deleting would stay true and block further attempts.
    if (!current && m_browser)
        co_return;
    m_waitingForBrowser = false;
    m_deleting = false;
    if (failure)
        m_deleteError = failure;
    Q_EMIT deleteChanged();
    if (m_hooks.bringForward)
        m_hooks.bringForward();
    // A stop requested while the proof was on its way still counts: the proof is dropped and
    // nothing is deleted.
    if (proof && !stop.stop_requested()) {
        AccountDeletion deletion = AccountDeletion::byProof(std::move(*proof));
        QCoro::Task<> run = runDelete(std::move(deletion));
        co_await std::move(run);
    }
}

void DeleteAccountModel::cancelDelete()
{
    // During a browser sign-in, cancelling only stops the sign-in and leaves the box open. Once
    // runProvider() has cleared m_browser, the next cancel closes the box.
    if (m_browser) {
        m_browser->request_stop();
        return;
    }
    resetDeleteBox();
}

void DeleteAccountModel::forgotPassword()
{
    if (m_deleting)
        return;
    resetDeleteBox();
    m_host.showPasswordReset();
}

void DeleteAccountModel::sendDeleteCode()
{
    if (!sendCodeEnabled())
        return;
    // Set before the task starts, so sendCodeEnabled() already refuses a second press.
    m_sendingCode = true;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    Q_EMIT sendCodeChanged();
    QPointer<DeleteAccountModel> self(this);
    spawnOnMain(this, [self] { return self->runSendCode(); });
}

QCoro::Task<> DeleteAccountModel::runSendCode()
{
    QPointer<DeleteAccountModel> self(this);
    QCoro::Task<std::variant<CodeSent, QString>> request = m_host.sendDeleteCode();
    const std::variant<CodeSent, QString> answer = co_await std::move(request);
    if (!self)
        co_return;
    m_sendingCode = false;
    if (const CodeSent* sent = std::get_if<CodeSent>(&answer)) {
        m_codeSent = true;
        // A negative wait counts as zero, which allows resending at once. With 60, the label
        // counts down from 60 and the button stays disabled until that moment.
        const auto wait = std::chrono::seconds(std::max<qint64>(sent->resendAfterSeconds, 0));
        m_codeResendAt = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>((now() + wait).time_since_epoch()).count(), Qt::UTC);
    } else {
        // The resend time is left as it was, so a failed request adds no wait of its own.
        m_deleteError = given(std::get<QString>(answer));
    }
    Q_EMIT deleteChanged();
    Q_EMIT sendCodeChanged();
    updateSendCodeTimer();
}

QString DeleteAccountModel::sendCodeLabel() const
{
    // A running wait comes before the other labels; after it, the text depends on whether a code
    // has been sent since the last reset.
    const qint64 remaining = remainingSeconds(m_codeResendAt, now());
    if (remaining >= 1)
        return L::text(QStringLiteral("settings.delete.wait"),
                       {{QStringLiteral("seconds"), QString::number(remaining)}});
    return L::text(m_codeSent ? QStringLiteral("auth.code.resend") : QStringLiteral("settings.delete.sendCode"));
}

bool DeleteAccountModel::sendCodeEnabled() const
{
    return !m_sendingCode && !m_deleting && remainingSeconds(m_codeResendAt, now()) < 1;
}

void DeleteAccountModel::updateSendCodeTimer()
{
    if (remainingSeconds(m_codeResendAt, now()) >= 1) {
        // Starting an active QTimer would restart its interval, so a running countdown is left to
        // tick on.
        if (!m_sendCodeTick.isActive())
            m_sendCodeTick.start();
    } else {
        m_sendCodeTick.stop();
    }
}

} // namespace vantrop
