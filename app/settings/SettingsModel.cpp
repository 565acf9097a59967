#include "app/settings/SettingsModel.h"

#include "app/desktop/HotkeySettings.h"
#include "app/settings/HotkeyRecorder.h"
#include "core/account/DesktopSignIn.h"
#include "core/account/SignInRules.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/api/LanguageOption.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SpeechVoices.h"
#include "core/language/AutoPopAppList.h"

#include <algorithm>
#include <chrono>

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

QString shownHotkey(const QString& stored)
{
    if (const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored))
        return gesture->label();
    return stored;
}

QVariantMap status(const QString& text, SettingsModel::Status kind)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("status"), static_cast<int>(kind)}};
}

template <class T> bool assign(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

constexpr quint64 modifierFlags = HotkeyModifiers::commandFlag | HotkeyModifiers::shiftFlag |
                                  HotkeyModifiers::optionFlag | HotkeyModifiers::controlFlag;
constexpr quint32 escapeKey = 53;
// The label keys of the voices and the explanation dimensions: the prefix and the identifier.
const QString voicePrefix = QStringLiteral("settings.voice.");
const QString dimensionPrefix = QStringLiteral("dim.");
constexpr quint32 deleteKey = 51;
constexpr quint32 forwardDeleteKey = 117;

} // namespace

SettingsModel::SettingsModel(SettingsHost& host, Hooks hooks, QObject* parent)
    : QObject(parent), m_host(host), m_hooks(std::move(hooks))
{
    if (!m_hooks.clock)
        m_hooks.clock = systemWallClock();
    m_sendCodeTick.setInterval(1000);
    connect(&m_sendCodeTick, &QTimer::timeout, this, [this] {
        Q_EMIT sendCodeChanged();
        updateSendCodeTimer();
    });
    refresh();
    QPointer<SettingsModel> self(this);
    m_languageObserver = NotificationCenter::defaultCenter().addObserver(
        L::languageDidChange, NotificationCenter::Queue::main, [self](const Notification&) {
            if (self)
                self->languageDidChange();
        });
    spawnOnMain(this, [self] { return self->loadLanguages(); });
}

SettingsModel::~SettingsModel()
{
    NotificationCenter::defaultCenter().removeObserver(m_languageObserver);
    // A model that goes away while it records gives the global keys back.
    if (m_recording) {
        m_recording.reset();
        m_recorder.reset();
        m_host.pauseHotkeys(false);
    }
    if (m_browser)
        m_browser->request_stop();
}

SettingsModel::Words SettingsModel::given(std::optional<QString> text)
{
    if (!text)
        return {};
    return [text = std::move(*text)] { return text; };
}

void SettingsModel::languageDidChange()
{
    Q_EMIT languagesChanged();
    Q_EMIT hotkeyStatusChanged();
    Q_EMIT sendCodeChanged();
    Q_EMIT switchesChanged();
    Q_EMIT explanationChanged();
    Q_EMIT deleteChanged();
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
    if (!m_email)
        resetDeleteBox();

    const AppSettings s = m_host.settings().settings();

    bool hotkeys = assign(m_screenshotHotkey, shownHotkey(s.screenshotHotkey));
    hotkeys |= assign(m_clipboardHotkey, shownHotkey(s.clipboardHotkey));
    hotkeys |= assign(m_writeBoxHotkey, shownHotkey(s.writeBoxHotkey));
    const QString quick = s.quickTranslateHotkey.trimmed().isEmpty() ? QString() : shownHotkey(s.quickTranslateHotkey);
    hotkeys |= assign(m_quickTranslateHotkey, quick);
    if (hotkeys)
        Q_EMIT hotkeysChanged();
    // The host's view of the keys may have changed with them.
    ++m_hotkeyRevision;
    Q_EMIT hotkeyStatusChanged();

    const QString mode = UsageModes::isLearning(s.usageMode) ? UsageModes::learning : UsageModes::work;
    if (assign(m_usageMode, mode))
        Q_EMIT usageModeChanged();
    if (assign(m_writingStats, s.writingStats))
        Q_EMIT writingStatsChanged();
    bool languages = assign(m_uiLanguage, s.uiLanguage);
    languages |= assign(m_nativeLanguage, s.nativeLanguage);
    if (languages)
        Q_EMIT languagesChanged();
    if (assign(m_speechVoice, SpeechVoices::normalize(s.speechVoice)))
        Q_EMIT speechVoiceChanged();

    bool autoPop = assign(m_autoPop, s.autoPop);
    autoPop |= assign(m_autoNative, s.autoPopNative);
    autoPop |= assign(m_autoMixed, s.autoPopMixed);
    autoPop |= assign(m_autoEnglish, s.autoPopEnglish);
    if (autoPop)
        Q_EMIT autoPopChanged();
    m_autoSettings = s;
    updateAutoApps();

    bool permissions = assign(m_accessibility, m_host.accessibilityEnabled());
    permissions |= assign(m_screenRecording, m_host.screenRecordingAllowed());
    permissions |= assign(m_notificationSettings, m_host.canOpenNotificationSettings());
    if (permissions)
        Q_EMIT permissionsChanged();

    QStringList dimensions;
    for (const QString& key : dimensionKeys()) {
        if (key == QLatin1String("meaning") || s.visibleDimensions.contains(key))
            dimensions.append(key);
    }
    bool explanation = assign(m_detail, s.explainDetailLevel);
    explanation |= assign(m_dimensions, dimensions);
    if (explanation)
        Q_EMIT explanationChanged();

    bool switches = assign(m_copyCopy, s.copyCopyEnabled);
    switches |= assign(m_launchAtLogin, m_host.launchAtLogin());
    switches |= assign(m_sidebarOnTop, s.sidebarOnTop);
    switches |= assign(m_theme, s.theme);
    if (switches)
        Q_EMIT switchesChanged();

    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self] { return self->runNotifications(); });
}

QCoro::Task<> SettingsModel::runNotifications()
{
    QPointer<SettingsModel> self(this);
    QCoro::Task<bool> asked = m_host.notificationsAvailable();
    const bool available = co_await std::move(asked);
    if (self && assign(self->m_notifications, available))
        Q_EMIT self->permissionsChanged();
}

// ---- languages ----

QCoro::Task<> SettingsModel::loadLanguages()
{
    QPointer<SettingsModel> self(this);
    QCoro::Task<QList<LanguageOption>> fetch = LanguageOption::fetchAll(m_host.api());
    const QList<LanguageOption> options = co_await std::move(fetch);
    if (!self)
        co_return;
    QList<LanguageOptionRow> rows;
    for (const LanguageOption& option : options)
        rows.append({option.tag, option.nativeName});
    self->m_natives = rows;
    Q_EMIT self->languagesChanged();
}

QVariantList SettingsModel::uiLanguages() const
{
    QStringList tags{QStringLiteral("auto")};
    tags += L::availableLanguages();
    if (L::allowPseudo() && !tags.contains(L::pseudoTag))
        tags.append(L::pseudoTag);
    QVariantList rows;
    for (const QString& tag : tags) {
        const QString name = tag == QLatin1String("auto")
                                 ? L::text(QStringLiteral("settings.language.ui.auto"),
                                           {{QStringLiteral("lang"), L::nativeName(L::systemLanguage())}})
                                 : L::nativeName(tag);
        rows.append(QVariantMap{{QStringLiteral("tag"), tag}, {QStringLiteral("name"), name}});
    }
    return rows;
}

QVariantList SettingsModel::natives() const
{
    QVariantList rows;
    for (const LanguageOptionRow& row : m_natives)
        rows.append(QVariantMap{{QStringLiteral("tag"), row.tag}, {QStringLiteral("name"), row.name}});
    return rows;
}

QVariantList SettingsModel::nativeChoices() const
{
    const bool listed = std::any_of(m_natives.cbegin(), m_natives.cend(),
                                    [this](const LanguageOptionRow& row) { return row.tag == m_nativeLanguage; });
    QVariantList rows;
    if (!listed && !m_nativeLanguage.isEmpty())
        rows.append(QVariantMap{{QStringLiteral("tag"), m_nativeLanguage},
                                {QStringLiteral("name"), L::nativeName(m_nativeLanguage)}});
    rows += natives();
    return rows;
}

void SettingsModel::setNativeLanguage(const QString& tag)
{
    if (tag == m_nativeLanguage)
        return;
    QString name;
    for (const QVariant& row : nativeChoices()) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("tag")).toString() == tag) {
            name = map.value(QStringLiteral("name")).toString();
            break;
        }
    }
    if (name.isEmpty())
        name = L::nativeName(tag);
    m_nativeLanguage = tag;
    m_nativeChanged = [name] {
        return L::text(QStringLiteral("settings.language.native.changed"), {{QStringLiteral("lang"), name}});
    };
    Q_EMIT languagesChanged();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self, tag] { return self->runNative(tag); });
}

QCoro::Task<> SettingsModel::runNative(QString tag)
{
    const AppSettings before = m_host.settings().settings();
    if (m_host.setLanguages(std::nullopt, tag))
        m_host.clearServiceCaches();
    m_host.saveSettings(before);
    QCoro::Task<bool> push = m_host.pushPreferences();
    co_await std::move(push);
}

void SettingsModel::setUILanguage(const QString& tag)
{
    if (tag == m_uiLanguage)
        return;
    m_uiLanguage = tag;
    Q_EMIT languagesChanged();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self, tag] { return self->runUILanguage(tag); });
}

QCoro::Task<> SettingsModel::runUILanguage(QString tag)
{
    const AppSettings before = m_host.settings().settings();
    m_host.setLanguages(tag, std::nullopt);
    m_host.saveSettings(before);
    QCoro::Task<bool> push = m_host.pushPreferences();
    co_await std::move(push);
}

// ---- usage, voice, switches ----

void SettingsModel::setUsageMode(const QString& mode)
{
    if (mode == m_usageMode)
        return;
    m_usageMode = mode;
    m_usageNotSynced = false;
    Q_EMIT usageModeChanged();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self, mode] { return self->runUsageMode(mode); });
}

QCoro::Task<> SettingsModel::runUsageMode(QString mode)
{
    QPointer<SettingsModel> self(this);
    QCoro::Task<bool> set = m_host.setUsageMode(mode);
    const bool pushed = co_await std::move(set);
    if (!self)
        co_return;
    if (!pushed && m_host.api().currentSession()) {
        m_usageNotSynced = true;
        Q_EMIT usageModeChanged();
    }
    refresh();
}

void SettingsModel::setWritingStats(bool on)
{
    if (assign(m_writingStats, on))
        Q_EMIT writingStatsChanged();
    m_host.setWritingStats(on);
}

QVariantList SettingsModel::voices() const
{
    QVariantList rows;
    for (const QString& voice : SpeechVoices::choices())
        rows.append(
            QVariantMap{{QStringLiteral("id"), voice}, {QStringLiteral("label"), L::text(voicePrefix + voice)}});
    return rows;
}

void SettingsModel::setSpeechVoice(const QString& voice)
{
    if (assign(m_speechVoice, voice))
        Q_EMIT speechVoiceChanged();
    m_host.setSpeechVoice(voice);
    Log::info(QStringLiteral("speech.voice"), SpeechVoices::normalize(voice));
}

void SettingsModel::setCopyCopy(bool on)
{
    if (assign(m_copyCopy, on))
        Q_EMIT switchesChanged();
    m_host.setCopyCopy(on);
}

void SettingsModel::setLaunchAtLogin(bool on)
{
    const bool worked = m_host.setLaunchAtLogin(on);
    // The state the system reports, whatever was asked.
    m_launchAtLogin = m_host.launchAtLogin();
    m_launchAtLoginProblem = worked ? Words() : [] { return L::text(QStringLiteral("settings.launchAtLogin.failed")); };
    Q_EMIT switchesChanged();
}

void SettingsModel::setSidebarOnTop(bool on)
{
    if (assign(m_sidebarOnTop, on))
        Q_EMIT switchesChanged();
    m_host.setSidebarOnTop(on);
}

void SettingsModel::setTheme(int theme)
{
    if (theme < 0 || theme > static_cast<int>(ThemeChoice::dark))
        return;
    if (assign(m_theme, static_cast<ThemeChoice>(theme)))
        Q_EMIT switchesChanged();
    m_host.setTheme(m_theme);
}

void SettingsModel::enableAccessibility()
{
    m_host.enableAccessibility();
    refresh();
}

void SettingsModel::showPermissionGuide()
{
    m_host.showPermissionGuide();
}

void SettingsModel::openNotificationSettings()
{
    if (m_notificationSettings)
        m_host.openNotificationSettings();
}

void SettingsModel::showSection(std::optional<Section> section)
{
    if (assign(m_section, section ? static_cast<int>(*section) : -1))
        Q_EMIT sectionChanged();
}

// ---- explanation ----

const QStringList& SettingsModel::dimensionKeys()
{
    static const QStringList keys{QStringLiteral("meaning"),      QStringLiteral("etymology"),
                                  QStringLiteral("evolution"),    QStringLiteral("collocations"),
                                  QStringLiteral("domain_usage"), QStringLiteral("synonyms"),
                                  QStringLiteral("antonyms")};
    return keys;
}

QStringList SettingsModel::dimensions() const
{
    return m_dimensions;
}

QVariantList SettingsModel::explainDimensions() const
{
    QVariantList rows;
    for (const QString& key : dimensionKeys())
        rows.append(
            QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), L::text(dimensionPrefix + key)}});
    return rows;
}

void SettingsModel::setDetail(const QString& level)
{
    if (!assign(m_detail, level))
        return;
    Q_EMIT explanationChanged();
    saveExplanation();
}

void SettingsModel::setDimension(const QString& key, bool on)
{
    if (!dimensionKeys().contains(key) || (key == QLatin1String("meaning") && !on))
        return;
    if (m_dimensions.contains(key) == on)
        return;
    QStringList dimensions;
    for (const QString& k : dimensionKeys()) {
        if (k == key ? on : m_dimensions.contains(k))
            dimensions.append(k);
    }
    m_dimensions = dimensions;
    Q_EMIT explanationChanged();
    saveExplanation();
}

void SettingsModel::saveExplanation()
{
    m_syncNote = [] { return L::text(QStringLiteral("settings.syncing")); };
    Q_EMIT explanationChanged();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self] { return self->runExplanation(); });
}

QCoro::Task<> SettingsModel::runExplanation()
{
    QPointer<SettingsModel> self(this);
    QStringList dims;
    for (const QString& key : dimensionKeys()) {
        if (m_dimensions.contains(key))
            dims.append(key);
    }
    const AppSettings before = m_host.settings().settings();
    m_host.setExplanation(m_detail, dims);
    m_host.saveSettings(before);
    m_host.sendPanelSettings();
    QCoro::Task<bool> push = m_host.pushPreferences();
    const bool pushed = co_await std::move(push);
    if (!self)
        co_return;
    m_syncNote = [key = pushed ? QStringLiteral("settings.synced") : QStringLiteral("settings.syncFailed")] {
        return L::text(key);
    };
    Q_EMIT explanationChanged();
}

// ---- the auto pop-up ----

void SettingsModel::setAutoPop(int mode)
{
    if (mode < 0 || mode > static_cast<int>(AutoPopMode::chosen))
        return;
    const AutoPopMode set = m_host.confirmAutoPop(static_cast<AutoPopMode>(mode));
    if (assign(m_autoPop, set))
        Q_EMIT autoPopChanged();
    refresh();
}

void SettingsModel::setAutoPopKinds(bool native, bool mixed, bool english)
{
    bool changed = assign(m_autoNative, native);
    changed |= assign(m_autoMixed, mixed);
    changed |= assign(m_autoEnglish, english);
    if (changed)
        Q_EMIT autoPopChanged();
    m_host.setAutoPopKinds(native, mixed, english);
}

void SettingsModel::setAutoPopApp(const QString& id, bool enabled, bool nativeToo)
{
    const auto found = m_autoSettings.autoPopApps.constFind(id);
    if (found == m_autoSettings.autoPopApps.cend())
        return;
    m_host.setAutoPopApp(id, found->name, enabled, nativeToo);
    refresh();
}

void SettingsModel::setAutoAppSearch(const QString& search)
{
    if (search == m_autoAppSearch)
        return;
    m_autoAppSearch = search;
    updateAutoApps();
}

void SettingsModel::updateAutoApps()
{
    const QString query = m_autoAppSearch.trimmed();
    const auto [found, on] = AutoPopAppList::counts(m_autoSettings);
    QStringList rows = AutoPopAppList::rows(m_autoSettings, query);
    if (m_autoAppsFor && m_autoAppsFor->first == query && m_autoAppsFor->second == m_autoSettings.autoPop)
        rows = AutoPopAppList::rows(m_autoAppRows, rows, m_autoSettings);
    m_autoAppRows = rows;
    m_autoAppsFor = std::make_pair(query, m_autoSettings.autoPop);
    QVariantList apps;
    for (const QString& id : rows) {
        const auto app = m_autoSettings.autoPopApps.constFind(id);
        if (app == m_autoSettings.autoPopApps.cend())
            continue;
        apps.append(QVariantMap{{QStringLiteral("id"), id},
                                {QStringLiteral("name"), app->name},
                                {QStringLiteral("on"), m_autoSettings.autoPopEnabled(id)},
                                {QStringLiteral("nativeToo"), app->nativeToo},
                                {QStringLiteral("readable"), app->readable ? QVariant(*app->readable) : QVariant()}});
    }
    m_autoFound = found;
    m_autoOn = on;
    m_autoApps = apps;
    Q_EMIT autoAppsChanged();
}

QVariantList SettingsModel::autoApps() const
{
    return m_autoApps;
}

QString SettingsModel::autoAppsNote() const
{
    const QString query = m_autoAppSearch.trimmed();
    if (!query.isEmpty()) {
        if (m_autoApps.isEmpty())
            return L::text(QStringLiteral("writeBox.auto.apps.noMatch"), {{QStringLiteral("query"), query}});
        return {};
    }
    if (m_autoFound == 0)
        return {};
    if (m_autoSettings.autoPop == AutoPopMode::chosen)
        return L::text(m_autoApps.isEmpty() ? QStringLiteral("writeBox.auto.apps.none.chosen")
                                            : QStringLiteral("writeBox.auto.apps.chosen"));
    return L::text(m_autoApps.isEmpty() ? QStringLiteral("writeBox.auto.apps.none.all")
                                        : QStringLiteral("writeBox.auto.apps.changed"));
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
    m_signingOut = false;
    Q_EMIT signingOutChanged();
    if (step.kind == SignOut::Step::Kind::unsynced) {
        m_host.showSignOut(step);
        co_return;
    }
    m_host.signOut();
    if (self)
        refresh();
}

// ---- hot keys ----

void SettingsModel::startRecording(int kind)
{
    const std::optional<Kind> field = platform::HotkeyCenter::kindFromRaw(static_cast<quint32>(kind));
    if (!field)
        return;
    endRecording();
    m_recording = field;
    setProblem(*field, {});
    m_host.pauseHotkeys(true);
    if (m_hooks.makeRecorder) {
        m_recorder = m_hooks.makeRecorder(*this);
    } else {
        QPointer<SettingsModel> self(this);
        m_recorder = std::make_unique<HotkeyRecorder>([self](std::optional<quint32> keyCode, quint64 flags) {
            if (self)
                self->recordKey(keyCode, flags);
        });
    }
    Q_EMIT recordingChanged();
    Q_EMIT hotkeyStatusChanged();
}

void SettingsModel::endRecording()
{
    if (!m_recording)
        return;
    m_recording.reset();
    m_recorder.reset();
    m_host.pauseHotkeys(false);
    Q_EMIT recordingChanged();
    Q_EMIT hotkeyStatusChanged();
}

void SettingsModel::setProblem(Kind kind, Words problem)
{
    if (problem)
        m_hotkeyProblem[kind] = std::move(problem);
    else
        m_hotkeyProblem.erase(kind);
    ++m_hotkeyRevision;
    Q_EMIT hotkeyStatusChanged();
}

void SettingsModel::recordKey(std::optional<quint32> keyCode, quint64 flags)
{
    if (!m_recording)
        return;
    const Kind field = *m_recording;
    const bool plain = (flags & modifierFlags) == 0;
    if (plain && keyCode == escapeKey) {
        endRecording();
        return;
    }
    if (plain && field == Kind::quickTranslate && (keyCode == deleteKey || keyCode == forwardDeleteKey)) {
        endRecording();
        setProblem(field, given(m_host.setQuickTranslateHotkey(std::nullopt)));
        refresh();
        return;
    }
    std::optional<HotkeyGesture> gesture;
    if (keyCode && *keyCode <= 0xffff)
        gesture = HotkeyGesture::fromEvent(static_cast<quint16>(*keyCode), flags);
    endRecording();
    if (!gesture) {
        setProblem(field, [] { return L::text(QStringLiteral("settings.hotkey.invalid")); });
        return;
    }
    const AppSettings s = m_host.settings().settings();
    for (const Kind other : platform::HotkeyCenter::allKinds) {
        if (other == field)
            continue;
        const std::optional<HotkeyGesture> stored = HotkeyGesture::parse(storedHotkey(s, other));
        if (stored && *stored == *gesture) {
            setProblem(field, [] { return L::text(QStringLiteral("settings.hotkey.duplicate")); });
            return;
        }
    }
    const std::optional<QString> problem =
        field == Kind::quickTranslate ? m_host.setQuickTranslateHotkey(*gesture) : m_host.setHotkey(*gesture, field);
    setProblem(field, given(problem));
    refresh();
}

QVariantMap SettingsModel::hotkeyStatus(int kind) const
{
    const std::optional<Kind> field = platform::HotkeyCenter::kindFromRaw(static_cast<quint32>(kind));
    if (!field)
        return {};
    if (const auto problem = m_hotkeyProblem.find(*field); problem != m_hotkeyProblem.end())
        return status(problem->second(), Status::Problem);
    if (*field == Kind::quickTranslate) {
        if (m_recording == Kind::quickTranslate)
            return status(L::text(QStringLiteral("settings.hotkey.recording.clear")), Status::Note);
        if (m_quickTranslateHotkey.isEmpty())
            return status(L::text(QStringLiteral("settings.hotkey.off")), Status::Note);
        const HotkeyCheck check = m_host.quickTranslateHotkeyProblem();
        if (!check.known)
            return {};
        if (check.problem)
            return status(*check.problem, Status::Problem);
        return status(L::text(QStringLiteral("settings.hotkey.registered")), Status::Ok);
    }
    if (const std::optional<QString> problem = m_host.hotkeyProblem(*field))
        return status(*problem, Status::Problem);
    return status(L::text(QStringLiteral("settings.hotkey.registered")), Status::Ok);
}

// ---- the deletion box ----

void SettingsModel::openDeleteBox()
{
    const int opening = ++m_deleteOpening;
    m_deleteOpen = true;
    m_deleteWay = DeleteWay::None;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self, opening] { return self->runOpenDelete(opening); });
}

QCoro::Task<> SettingsModel::runOpenDelete(int opening)
{
    QPointer<SettingsModel> self(this);
    QCoro::Task<std::optional<AccountInfo>> read = m_host.accountInfo();
    const std::optional<AccountInfo> account = co_await std::move(read);
    if (!self || m_deleteOpening != opening || !m_deleteOpen)
        co_return;
    const DeleteConfirmations::Choice choice = DeleteConfirmations::choose(
        account ? std::optional<bool>(account->hasPassword) : std::nullopt, account ? account->providers : std::nullopt,
        ExternalSignInConfig::supportedProviders());
    QString email = account ? account->email : QString();
    if (email.isEmpty()) {
        if (const std::optional<Session> session = m_host.api().currentSession())
            email = session->user.email;
    }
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

void SettingsModel::resetDeleteBox()
{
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

void SettingsModel::setDeletePassword(const QString& password)
{
    if (password == m_deletePassword)
        return;
    m_deletePassword = password;
    m_deleteError = {};
    Q_EMIT deleteChanged();
}

void SettingsModel::setDeleteCode(const QString& code)
{
    if (code == m_deleteCode)
        return;
    m_deleteCode = code;
    codeEdited();
    Q_EMIT deleteChanged();
}

void SettingsModel::codeEdited()
{
    const QString cleaned = SignInRules::codeDigits(m_deleteCode);
    if (cleaned != m_deleteCode)
        m_deleteCode = cleaned;
    else
        m_deleteError = {};
}

bool SettingsModel::canConfirmDelete() const
{
    if (m_deleting)
        return false;
    switch (m_deleteWay) {
    case DeleteWay::Password:
        return !m_deletePassword.isEmpty();
    case DeleteWay::Code:
        return SignInRules::isCompleteCode(m_deleteCode);
    case DeleteWay::Provider:
    case DeleteWay::None:
        return false;
    }
    return false;
}

bool SettingsModel::confirmDelete()
{
    if (!canConfirmDelete())
        return false;
    AccountDeletion deletion = m_deleteWay == DeleteWay::Code ? AccountDeletion::byCode(m_deleteCode)
                                                              : AccountDeletion::byPassword(m_deletePassword);
    QPointer<SettingsModel> self(this);
    // Marked at once, so a second press cannot start another deletion before the task begins.
    m_deleting = true;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    spawnOnMain(this, [self, deletion] { return self->runDelete(deletion); });
    return true;
}

QCoro::Task<> SettingsModel::runDelete(AccountDeletion deletion)
{
    QPointer<SettingsModel> self(this);
    m_deleting = true;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    QCoro::Task<std::optional<QString>> request = m_host.deleteAccount(std::move(deletion));
    const std::optional<QString> failure = co_await std::move(request);
    if (!self)
        co_return;
    m_deleting = false;
    if (failure) {
        m_deleteError = given(failure);
        Q_EMIT deleteChanged();
        co_return;
    }
    Q_EMIT deleteChanged();
    resetDeleteBox();
    refresh();
}

void SettingsModel::deleteWithProvider(const QString& provider)
{
    if (m_deleting)
        return;
    m_deleting = true;
    m_deleteError = {};
    m_waitingForBrowser = true;
    Q_EMIT deleteChanged();
    if (m_browser)
        m_browser->request_stop();
    m_browser = std::make_unique<std::stop_source>();
    const std::stop_token stop = m_browser->get_token();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self, provider, stop] { return self->runProvider(provider, stop); });
}

QCoro::Task<> SettingsModel::runProvider(QString provider, std::stop_token stop)
{
    QPointer<SettingsModel> self(this);
    std::optional<ExternalProof> proof;
    Words failure;
    try {
        QCoro::Task<std::optional<ExternalProof>> signIn = m_host.browserSignIn().signIn(provider, false, stop);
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
    if (!current && m_browser)
        co_return;
    m_waitingForBrowser = false;
    m_deleting = false;
    if (failure)
        m_deleteError = failure;
    Q_EMIT deleteChanged();
    if (m_hooks.bringForward)
        m_hooks.bringForward();
    if (proof && !stop.stop_requested()) {
        AccountDeletion deletion = AccountDeletion::byProof(std::move(*proof));
        QCoro::Task<> run = runDelete(std::move(deletion));
        co_await std::move(run);
    }
}

void SettingsModel::cancelDelete()
{
    if (m_browser) {
        m_browser->request_stop();
        return;
    }
    resetDeleteBox();
}

void SettingsModel::forgotPassword()
{
    if (m_deleting)
        return;
    resetDeleteBox();
    m_host.showPasswordReset();
}

void SettingsModel::sendDeleteCode()
{
    if (!sendCodeEnabled())
        return;
    m_sendingCode = true;
    m_deleteError = {};
    Q_EMIT deleteChanged();
    Q_EMIT sendCodeChanged();
    QPointer<SettingsModel> self(this);
    spawnOnMain(this, [self] { return self->runSendCode(); });
}

QCoro::Task<> SettingsModel::runSendCode()
{
    QPointer<SettingsModel> self(this);
    QCoro::Task<std::variant<CodeSent, QString>> request = m_host.sendDeleteCode();
    const std::variant<CodeSent, QString> answer = co_await std::move(request);
    if (!self)
        co_return;
    m_sendingCode = false;
    if (const CodeSent* sent = std::get_if<CodeSent>(&answer)) {
        m_codeSent = true;
        const auto wait = std::chrono::seconds(std::max<qint64>(sent->resendAfterSeconds, 0));
        m_codeResendAt = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>((now() + wait).time_since_epoch()).count(), Qt::UTC);
    } else {
        m_deleteError = given(std::get<QString>(answer));
    }
    Q_EMIT deleteChanged();
    Q_EMIT sendCodeChanged();
    updateSendCodeTimer();
}

namespace {

qint64 remainingSeconds(const QDateTime& until, std::chrono::system_clock::time_point now)
{
    if (!until.isValid())
        return 0;
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const qint64 left = until.toMSecsSinceEpoch() - nowMs;
    return left <= 0 ? 0 : (left + 999) / 1000;
}

} // namespace

QString SettingsModel::sendCodeLabel() const
{
    const qint64 remaining = remainingSeconds(m_codeResendAt, now());
    if (remaining >= 1)
        return L::text(QStringLiteral("settings.delete.wait"),
                       {{QStringLiteral("seconds"), QString::number(remaining)}});
    return L::text(m_codeSent ? QStringLiteral("auth.code.resend") : QStringLiteral("settings.delete.sendCode"));
}

bool SettingsModel::sendCodeEnabled() const
{
    return !m_sendingCode && !m_deleting && remainingSeconds(m_codeResendAt, now()) < 1;
}

void SettingsModel::updateSendCodeTimer()
{
    if (remainingSeconds(m_codeResendAt, now()) >= 1) {
        if (!m_sendCodeTick.isActive())
            m_sendCodeTick.start();
    } else {
        m_sendCodeTick.stop();
    }
}

} // namespace vantrop
