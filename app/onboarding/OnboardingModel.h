// The state and the actions of the onboarding window's steps: languages, welcome, permissions and sign-in.
#pragma once

#include "app/onboarding/OnboardingHost.h"
#include "app/onboarding/OnboardingSystem.h"
#include "core/foundation/FirstLanguage.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vantrop {

// Main thread only. Published fields notify only on a real change; the texts worked out when a step is drawn (the
// hot keys, the signed-in test, the title) notify through `drawChanged`, sent with every published change.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the onboarding window")
    Q_PROPERTY(Step step READ step NOTIFY stepChanged FINAL)
    Q_PROPERTY(QString appLanguage READ appLanguage NOTIFY languageChanged FINAL)
    // The explicit native-language choice; empty while it follows the interface language.
    Q_PROPERTY(QString explanationLanguage READ explanationLanguage NOTIFY languageChanged FINAL)
    Q_PROPERTY(bool screenRecording READ screenRecording NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool askedScreenRecording READ askedScreenRecording NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool notifications READ notifications NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool accessibility READ accessibility NOTIFY permissionsChanged FINAL)
    // The accessibility bus was turned on from this window: applications started before must be restarted.
    Q_PROPERTY(bool accessibilityTurnedOn READ accessibilityTurnedOn NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY drawChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY drawChanged FINAL)
    Q_PROPERTY(bool hotkeysReady READ hotkeysReady NOTIFY drawChanged FINAL)
    Q_PROPERTY(QString screenshotHotkey READ screenshotHotkey NOTIFY drawChanged FINAL)
    Q_PROPERTY(QString clipboardHotkey READ clipboardHotkey NOTIFY drawChanged FINAL)
    // The interface-language card: two lists of {tag, name, selected}.
    Q_PROPERTY(QVariantList languageColumns READ languageColumns NOTIFY languageChanged FINAL)
    // The native-language picker: {tag, label} with the entry that follows the interface language first (tag "").
    Q_PROPERTY(QVariantList explanationOptions READ explanationOptions NOTIFY languageChanged FINAL)
    Q_PROPERTY(QObject* signIn READ signIn CONSTANT FINAL)
    Q_PROPERTY(QUrl signInView READ signInView CONSTANT FINAL)
public:
    enum class Step { Language = 1, Welcome = 2, Permissions = 3, Login = 4 };
    Q_ENUM(Step)

    // The step of a stored raw value: 1 to 4 only.
    static std::optional<Step> stepFromRaw(int raw);

    // Starts on the language step with the system language; builds the sign-in pages (last e-mail, production
    // server) whose completion calls finish().
    OnboardingModel(OnboardingHost& host, OnboardingSystem system, QObject* parent = nullptr);

    Step step() const { return m_step; }
    void setStep(Step step);
    const FirstLanguage& language() const { return m_language; }
    QString appLanguage() const { return m_language.app; }
    QString explanationLanguage() const { return m_language.explanation.value_or(QString()); }
    bool screenRecording() const { return m_screenRecording; }
    bool askedScreenRecording() const { return m_askedScreenRecording; }
    bool notifications() const { return m_notifications; }
    bool accessibility() const { return m_accessibility; }
    bool accessibilityTurnedOn() const { return m_accessibilityTurnedOn; }
    QString windowTitle() const;
    bool signedIn() const;
    bool hotkeysReady() const;
    QString screenshotHotkey() const;
    QString clipboardHotkey() const;
    QVariantList languageColumns() const;
    QVariantList explanationOptions() const;
    QObject* signIn() const { return m_signIn.model; }
    QUrl signInView() const { return m_signIn.view; }

    // Ends the onboarding and fits the window; set by the controller.
    void setFinish(std::function<void()> finish) { m_finish = std::move(finish); }
    void setResize(std::function<void()> resize) { m_resize = std::move(resize); }
    // One call of the resize closure on the next turn of the event loop.
    void requestResize();

    // A text of the language step, in the interface language being picked.
    Q_INVOKABLE QString pickedText(const QString& key, const QVariantMap& args = {}) const;
    Q_INVOKABLE void chooseAppLanguage(const QString& tag);
    // "" follows the interface language.
    Q_INVOKABLE void chooseExplanation(const QString& tag);
    Q_INVOKABLE void confirmLanguages();
    Q_INVOKABLE void next();
    Q_INVOKABLE void authorizeScreenRecording();
    Q_INVOKABLE void relaunchForScreenRecording();
    Q_INVOKABLE void requestNotifications();
    Q_INVOKABLE void enableAccessibility();
    Q_INVOKABLE void showSettings();
    // Reads the permissions again (the window became active again).
    Q_INVOKABLE void refreshPermissions();

Q_SIGNALS:
    void stepChanged();
    void languageChanged();
    void permissionsChanged();
    void drawChanged();

private:
    void setNotifications(bool on);
    QString displayHotkey(platform::HotkeyCenter::Kind kind) const;

    OnboardingHost& m_host;
    OnboardingSystem m_system;
    Step m_step = Step::Language;
    FirstLanguage m_language;
    bool m_screenRecording = false;
    bool m_askedScreenRecording = false;
    bool m_notifications = false;
    bool m_accessibility = false;
    bool m_accessibilityTurnedOn = false;
    std::function<void()> m_finish;
    std::function<void()> m_resize;
    bool m_resizeQueued = false;
    OnboardingSignIn m_signIn;
};

} // namespace vantrop
