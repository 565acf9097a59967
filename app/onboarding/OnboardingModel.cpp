/*
 * Holds the onboarding's step, language pick and permission flags, and carries out what the pages
 * ask for through the host and the OnboardingSystem closures. A changed value emits its own
 * signal, which is forwarded to drawChanged so that texts computed on reading are read again.
 * Permission answers arrive either at once, in refreshPermissions, or later through
 * setNotifications. Ending the onboarding and fitting the window are left to the closures the
 * controller sets.
 */
#include "app/onboarding/OnboardingModel.h"
#include "app/ui/LanguageWatch.h"

#include "capture/HotkeyGesture.h"
#include "core/foundation/L.h"
#include "core/foundation/UserDefaults.h"

#include <QPointer>
#include <QTimer>

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

// The controller reads and removes the same key when it builds a window, so both spellings must
// stay equal.
const QString resumeKey = QStringLiteral("onboardingResumeStep");

} // namespace

std::optional<OnboardingModel::Step> OnboardingModel::stepFromRaw(int raw)
{
    // Relies on the steps being numbered without gaps from Language to Login: 3 gives Permissions,
    // 0 and 5 give none. A step added outside these two ends needs new bounds here.
    if (raw < int(Step::Language) || raw > int(Step::Login))
        return std::nullopt;
    return Step(raw);
}

OnboardingModel::Step OnboardingModel::firstStep(UserDefaults& defaults, bool includeLanguageStep)
{
    const std::optional<Step> resumed = stepFromRaw(defaults.intValue(resumeKey));
    defaults.remove(resumeKey);
    return resumed.value_or(includeLanguageStep ? Step::Language : Step::Welcome);
}

OnboardingModel::OnboardingModel(OnboardingHost& host, OnboardingSystem system, QObject* parent)
    : QObject(parent), m_host(host), m_system(std::move(system)), m_language(L::systemLanguage())
{
    // Signal-to-signal connections, so code that emits one of these three must not emit
    // drawChanged as well.
    for (auto signal :
         {&OnboardingModel::stepChanged, &OnboardingModel::languageChanged, &OnboardingModel::permissionsChanged})
        connect(this, signal, this, &OnboardingModel::drawChanged);
    // Past the language step the texts are in the interface language, which may change meanwhile.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &OnboardingModel::drawChanged);
    QPointer<OnboardingModel> self(this);
    // The completion reads m_finish when it runs, not now, because the controller sets it only
    // after this constructor returns. The QPointer covers a sign-in that ends after the model is
    // gone.
    m_signIn = m_host.makeSignIn(
        m_host.lastEmail().value_or(QString()),
        [self] {
            if (self && self->m_finish)
                self->m_finish();
        },
        this);
}

void OnboardingModel::setStep(Step step)
{
    if (step != m_step) {
        m_step = step;
        Q_EMIT stepChanged();
    }
    // Asked for even when the step is unchanged, so setting the initial Language step still gets
    // the window fitted.
    requestResize();
}

void OnboardingModel::requestResize()
{
    if (m_resizeQueued)
        return;
    m_resizeQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the closure runs, so a request made during the fit queues another one
        // instead of being lost.
        m_resizeQueued = false;
        if (m_resize)
            m_resize();
    });
}

QString OnboardingModel::windowTitle() const
{
    const QString key = QStringLiteral("onboarding.title");
    // On the language step the title follows the language being picked, which the interface has
    // not switched to yet.
    return m_step == Step::Language ? L::text(key, {}, L::InLanguage{m_language.app}) : L::text(key);
}

bool OnboardingModel::signedIn() const
{
    return m_host.isSignedIn();
}

bool OnboardingModel::hotkeysReady() const
{
    for (Kind kind : {Kind::screenshot, Kind::clipboard})
        if (m_host.hotkeyProblem(kind))
            return false;
    return true;
}

QString OnboardingModel::displayHotkey(Kind kind) const
{
    const QString stored = m_host.hotkeyString(kind);
    // A stored text that does not parse as a gesture is shown as it is, rather than as nothing.
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    return gesture ? gesture->label() : stored;
}

QString OnboardingModel::screenshotHotkey() const
{
    return displayHotkey(Kind::screenshot);
}

QString OnboardingModel::clipboardHotkey() const
{
    return displayHotkey(Kind::clipboard);
}

QVariantList OnboardingModel::languageColumns() const
{
    const QStringList tags = L::availableLanguages();
    // Rounds up so that the first column takes the odd entry: 7 languages give 4 and 3.
    const qsizetype firstCount = (tags.size() + 1) / 2;
    QVariantList first;
    QVariantList second;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QVariantMap row{{QStringLiteral("tag"), tags[i]},
                              {QStringLiteral("name"), L::nativeName(tags[i])},
                              {QStringLiteral("selected"), tags[i] == m_language.app}};
        (i < firstCount ? first : second).append(row);
    }
    return {QVariant(first), QVariant(second)};
}

QVariantList OnboardingModel::explanationOptions() const
{
    const L::InLanguage in{m_language.app};
    QVariantList options;
    // The empty tag of this entry is what chooseExplanation turns back into no explicit choice.
    options.append(
        QVariantMap{{QStringLiteral("tag"), QString()},
                    {QStringLiteral("label"), L::text(QStringLiteral("onboarding.language.ai.same"),
                                                      {{QStringLiteral("lang"), L::nativeName(m_language.app)}}, in)}});
    for (const QString& tag : L::availableLanguages()) {
        QString label = L::nativeName(tag);
        if (tag == QLatin1String("en"))
            label += QStringLiteral(" · ") + L::text(QStringLiteral("settings.language.native.enHint"), {}, in);
        options.append(QVariantMap{{QStringLiteral("tag"), tag}, {QStringLiteral("label"), label}});
    }
    return options;
}

QString OnboardingModel::pickedText(const QString& key, const QVariantMap& args) const
{
    L::Args values;
    // Arguments from QML may be numbers or other variants; each is turned into a string, so 3
    // becomes "3".
    for (auto it = args.begin(); it != args.end(); ++it)
        values.insert(it.key(), it.value().toString());
    return L::text(key, values, L::InLanguage{m_language.app});
}

void OnboardingModel::chooseAppLanguage(const QString& tag)
{
    // An empty tag is ignored here, unlike in chooseExplanation, because there is always one
    // interface language.
    if (tag.isEmpty() || tag == m_language.app)
        return;
    m_language.app = tag;
    Q_EMIT languageChanged();
}

void OnboardingModel::chooseExplanation(const QString& tag)
{
    // No value means following the interface language. Picking the tag that the interface uses now
    // is a different choice: it stays put when the interface language is changed afterwards.
    std::optional<QString> explanation;
    if (!tag.isEmpty())
        explanation = tag;
    if (explanation == m_language.explanation)
        return;
    m_language.explanation = explanation;
    Q_EMIT languageChanged();
}

void OnboardingModel::confirmLanguages()
{
    // The host comes first because it switches the interface language, and from Welcome on the
    // title is read in that language.
    m_host.chooseLanguages(m_language);
    setStep(Step::Welcome);
}

void OnboardingModel::next()
{
    // A signed-in user has no use for the Login step, so Permissions is the last one. The return
    // holds even without a finish closure.
    if (m_step == Step::Permissions && m_host.isSignedIn()) {
        if (m_finish)
            m_finish();
        return;
    }
    switch (m_step) {
    case Step::Language:
        setStep(Step::Welcome);
        break;
    case Step::Welcome:
        setStep(Step::Permissions);
        break;
    case Step::Permissions:
    case Step::Login:
        // Login has no successor, so from there this only asks for a resize.
        setStep(Step::Login);
        break;
    }
}

void OnboardingModel::authorizeScreenRecording()
{
    if (m_system.openScreenCaptureSettings)
        m_system.openScreenCaptureSettings();
    // Records that the user asked, whether or not a settings page could be opened.
    if (!m_askedScreenRecording) {
        m_askedScreenRecording = true;
        Q_EMIT permissionsChanged();
    }
}

void OnboardingModel::relaunchForScreenRecording()
{
    // Stored before the relaunch because the new instance may read the key while this one is still
    // running. An empty relaunch closure counts as not started.
    m_host.userDefaults().setInt(resumeKey, int(Step::Permissions));
    const bool started = m_system.relaunch && m_system.relaunch();
    // This instance keeps running: the stored step must not send a later onboarding window back here.
    if (!started)
        m_host.userDefaults().remove(resumeKey);
}

void OnboardingModel::requestNotifications()
{
    QPointer<OnboardingModel> self(this);
    m_host.requestNotificationPermission([self](bool granted) {
        if (self)
            self->setNotifications(granted);
    });
}

void OnboardingModel::enableAccessibility()
{
    const bool on = m_system.enableAccessibility && m_system.enableAccessibility();
    // Once set, the flag stays for the life of the model, even if a later reading finds
    // accessibility off.
    if (on && !m_accessibilityTurnedOn) {
        m_accessibilityTurnedOn = true;
        Q_EMIT permissionsChanged();
    }
    refreshPermissions();
}

void OnboardingModel::showSettings()
{
    m_host.showSettings();
}

void OnboardingModel::refreshPermissions()
{
    const bool screen = m_system.screenCaptureAllowed && m_system.screenCaptureAllowed();
    const bool accessibility = m_system.accessibilityEnabled && m_system.accessibilityEnabled();
    // Both values are compared and stored together, so one signal covers a change in either or
    // both.
    if (screen != m_screenRecording || accessibility != m_accessibility) {
        m_screenRecording = screen;
        m_accessibility = accessibility;
        Q_EMIT permissionsChanged();
    } else {
        // The hot keys may have changed in the settings window.
        Q_EMIT drawChanged();
    }
    if (m_system.probeNotifications) {
        QPointer<OnboardingModel> self(this);
        // The answer comes later and is no part of the comparison above. It lands in
        // setNotifications like the answer to requestNotifications, so the latest one wins.
        m_system.probeNotifications([self](bool answered) {
            if (self)
                self->setNotifications(answered);
        });
    }
}

void OnboardingModel::setNotifications(bool on)
{
    if (on == m_notifications)
        return;
    m_notifications = on;
    Q_EMIT permissionsChanged();
}

} // namespace vantrop
