// What the onboarding window needs of the application. The application delegate implements it.
#pragma once

#include "core/foundation/FirstLanguage.h"
#include "platform/x11/HotkeyCenter.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantrop {

class UserDefaults;

// The sign-in pages shown by the last step: a model object (with a `title` property and the pages' own) and the
// view made over it (a QML file with the required property `model` and the property `closeOnEscape`).
struct OnboardingSignIn {
    QObject* model = nullptr;
    QUrl view;
};

// Every operation is called on the main thread. The host outlives every onboarding window.
class OnboardingHost {
public:
    virtual ~OnboardingHost() = default;

    // The e-mail address last used to sign in; none when never signed in.
    virtual std::optional<QString> lastEmail() const = 0;
    // Whether a session is signed in, at the moment of the call.
    virtual bool isSignedIn() const = 0;
    // The application's one-shot flags ("onboardingResumeStep", "announceScreenshotReady").
    virtual UserDefaults& userDefaults() = 0;

    // The sign-in pages of the last step for the e-mail (prefilled) on the production server, their model a child
    // of `parent`; `done` runs once the user is signed in.
    virtual OnboardingSignIn makeSignIn(const QString& email, std::function<void()> done, QObject* parent) = 0;

    // The stored text of the hot key (the settings' storage form).
    virtual QString hotkeyString(platform::HotkeyCenter::Kind kind) = 0;
    // None exactly when the hot key is registered; otherwise a message.
    virtual std::optional<QString> hotkeyProblem(platform::HotkeyCenter::Kind kind) = 0;
    // Stores both languages, marks the choice made, saves the settings, logs "language.set" and switches the
    // interface language.
    virtual void chooseLanguages(const FirstLanguage& choice) = 0;
    // Marks the language choice made without changing either language, saves and logs "language.skip".
    virtual void skipLanguageChoice() = 0;
    // Calls `done` once, on the main thread, with whether notifications can be shown now.
    virtual void requestNotificationPermission(std::function<void(bool)> done) = 0;
    // The end-of-onboarding notice and, when signed in, the main window.
    virtual void showFirstRunHint() = 0;
    // Opens or brings forward the settings window.
    virtual void showSettings() = 0;
};

} // namespace vantrop
