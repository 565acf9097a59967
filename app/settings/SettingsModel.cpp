/*
 * Mirrors the stored settings and the session into properties that the settings form binds to, and
 * sends changes back through the host. refresh() is the one read path: it takes a single copy of
 * the settings and hands it to the child models, several of which call it again after a change of
 * their own. Signing out runs as a coroutine that first waits for the host's sync, so the model
 * may be gone when it resumes and a QPointer to itself is checked before going on.
 */
#include "app/settings/SettingsModel.h"

#include "app/settings/HotkeyRecorder.h"
#include "core/account/DesktopSignIn.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Assign.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SpeechVoices.h"

#include <algorithm>
#include <chrono>

namespace vantrop {

SettingsModel::SettingsModel(SettingsHost& host, Hooks hooks, QObject* parent)
    : QObject(parent), m_host(host), m_hooks(std::move(hooks))
{
    if (!m_hooks.clock)
        m_hooks.clock = systemWallClock();
    QPointer<SettingsModel> self(this);
    HotkeysModel::MakeRecorder makeRecorder;
    if (m_hooks.makeRecorder)
        makeRecorder = [this] { return m_hooks.makeRecorder(*this); };
    // What a part changed is read back into every part.
    const std::function<void()> again = [this] { refresh(); };
    m_hotkeys = new HotkeysModel(host, std::move(makeRecorder), again, this);
    m_autoPopUp = new AutoPopModel(host, again, this);
    m_deletion = new DeleteAccountModel(host, {m_hooks.clock, m_hooks.bringForward, again}, this);
    m_languages = new LanguagesModel(host, this);
    m_explanation = new ExplanationModel(host, this);
    m_permissions = new PermissionsModel(host, again, this);
    m_usage = new UsageModel(host, again, this);
    m_general = new GeneralModel(host, this);
    // Uses the child models without null checks, so it can run only once all of them exist.
    refresh();
    m_languageObserver = NotificationCenter::defaultCenter().addObserver(
        L::languageDidChange, NotificationCenter::Queue::main, [self](const Notification&) {
            if (self)
                self->languageDidChange();
        });
    m_languages->load();
}

SettingsModel::~SettingsModel()
{
    NotificationCenter::defaultCenter().removeObserver(m_languageObserver);
    // Before the members go: a recording gives the global keys back, a browser confirmation stops.
    delete m_hotkeys;
    // Both are QObject children; deleting them here also takes them out of the parent's list, so
    // the base destructor does not delete them twice.
    delete m_deletion;
}

void SettingsModel::languageDidChange()
{
    // No value changed here, yet the signals go out: bindings read again and pick up their texts
    // in the new language.
    Q_EMIT m_languages->languagesChanged();
    Q_EMIT m_explanation->languagesChanged();
    Q_EMIT m_hotkeys->hotkeyStatusChanged();
    Q_EMIT m_deletion->sendCodeChanged();
    Q_EMIT switchesChanged();
    Q_EMIT m_general->switchesChanged();
    Q_EMIT m_explanation->explanationChanged();
    Q_EMIT m_deletion->deleteChanged();
    if (m_hooks.onLanguageChange)
        m_hooks.onLanguageChange();
}

// ---- refresh ----

void SettingsModel::refresh()
{
    std::optional<QString> email;
    if (const std::optional<Session> session = m_host.api().currentSession())
        email = session->user.email;
    if (assign(m_email, email))
        Q_EMIT emailChanged();
    // Runs on each refresh without an account, not just on the one that notices the sign-out.
    if (!m_email)
        m_deletion->resetDeleteBox();

    // One copy for all parts, so they show the same moment even if the store changes meanwhile.
    const AppSettings s = m_host.settings().settings();

    m_hotkeys->update(s);

    m_usage->update(s);
    m_languages->update(s);
    m_general->update(s);

    m_autoPopUp->update(s);

    m_permissions->update();

    m_explanation->update(s);

    if (assign(m_copyCopy, s.copyCopyEnabled))
        Q_EMIT switchesChanged();

    m_permissions->checkNotifications();
}

// ---- switches ----

void SettingsModel::setCopyCopy(bool on)
{
    // The switch moves before the host stores the value; the host is called even when nothing
    // changed here.
    if (assign(m_copyCopy, on))
        Q_EMIT switchesChanged();
    m_host.setCopyCopy(on);
}

void SettingsModel::showSection(std::optional<Section> section)
{
    // Hotkeys, the fourth section, becomes 3; no section becomes -1.
    if (assign(m_section, section ? static_cast<int>(*section) : -1))
        Q_EMIT sectionChanged();
}

// ---- the account ----

void SettingsModel::accountAction()
{
    if (m_email)
        signOut();
    else
        m_host.showLoginWindow(std::nullopt);
}

void SettingsModel::signOut()
{
    // A second press while the sync is still running is ignored.
    if (m_signingOut)
        return;
    m_signingOut = true;
    Q_EMIT signingOutChanged();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self] { return self->runSignOut(); });
}

QCoro::Task<> SettingsModel::runSignOut()
{
    QPointer<SettingsModel> self(this);
    QCoro::Task<SignOut::Step> check = m_host.syncBeforeSignOut(false);
    const SignOut::Step step = co_await std::move(check);
    if (!self)
        co_return;
    // Cleared before either outcome, so the button is usable again while the sign-out box is open.
    m_signingOut = false;
    Q_EMIT signingOutChanged();
    if (step.kind == SignOut::Step::Kind::unsynced) {
        m_host.showSignOut(step);
        co_return;
    }
    // Any step other than unsynced signs out without asking. The model is checked again
    // afterwards, in case the host's sign-out took it away.
    m_host.signOut();
    if (self)
        refresh();
}

} // namespace vantrop
