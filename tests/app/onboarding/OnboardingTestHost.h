// A host of the onboarding window that records what the window asked for; its sign-in step is the real sign-in
// pages over a host whose requests never come back.
#pragma once

#include "app/onboarding/OnboardingHost.h"
#include "app/onboarding/OnboardingSystem.h"
#include "app/signin/LoginModel.h"
#include "core/foundation/UserDefaults.h"
#include "tests/app/signin/SigninTestHost.h"

#include <QTemporaryDir>

#include <map>
#include <vector>

namespace vantrop::test {

class OnboardingTestHost : public OnboardingHost {
public:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("flags.conf"))};
    StillHost login;
    std::optional<QString> email;
    bool signedIn = false;
    std::map<platform::HotkeyCenter::Kind, QString> hotkeys{{platform::HotkeyCenter::Kind::screenshot, u"⇧⌘1"_qs},
                                                            {platform::HotkeyCenter::Kind::clipboard, u"⇧⌘C"_qs}};
    std::map<platform::HotkeyCenter::Kind, QString> problems;
    bool notificationAnswer = true;

    // What the window did.
    std::vector<FirstLanguage> chosen;
    int skips = 0;
    int firstRunHints = 0;
    int settingsShown = 0;
    int notificationRequests = 0;
    QString signInEmail;
    std::function<void()> signInDone;

    std::optional<QString> lastEmail() const override { return email; }
    bool isSignedIn() const override { return signedIn; }
    UserDefaults& userDefaults() override { return defaults; }
    OnboardingSignIn makeSignIn(const QString& address, std::function<void()> done, QObject* parent) override
    {
        signInEmail = address;
        signInDone = done;
        auto* model = new LoginModel(login, address, ServerChoice::prod, std::move(done),
                                     LoginSetup{{}, systemMonotonicClock(), {}}, parent);
        return {model, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Signin/LoginView.qml"))};
    }
    QString hotkeyString(platform::HotkeyCenter::Kind kind) override { return hotkeys[kind]; }
    std::optional<QString> hotkeyProblem(platform::HotkeyCenter::Kind kind) override
    {
        if (auto it = problems.find(kind); it != problems.end())
            return it->second;
        return std::nullopt;
    }
    void chooseLanguages(const FirstLanguage& choice) override { chosen.push_back(choice); }
    void skipLanguageChoice() override { ++skips; }
    void requestNotificationPermission(std::function<void(bool)> done) override
    {
        ++notificationRequests;
        done(notificationAnswer);
    }
    void showFirstRunHint() override { ++firstRunHints; }
    void showSettings() override { ++settingsShown; }
};

// Desktop facilities answered from fields; `relaunches` counts the restarts asked for.
struct FakeSystem {
    bool capture = true;
    bool accessibility = false;
    bool accessibilityTakes = true;
    bool notifications = false;
    bool relaunchStarts = true;
    int settingsOpened = 0;
    int relaunches = 0;
    int enables = 0;

    OnboardingSystem system()
    {
        OnboardingSystem s;
        s.screenCaptureAllowed = [this] { return capture; };
        s.openScreenCaptureSettings = [this] {
            ++settingsOpened;
            return true;
        };
        s.accessibilityEnabled = [this] { return accessibility; };
        s.enableAccessibility = [this] {
            ++enables;
            accessibility = accessibilityTakes;
            return accessibility;
        };
        s.probeNotifications = [this](std::function<void(bool)> done) { done(notifications); };
        s.relaunch = [this] {
            ++relaunches;
            return relaunchStarts;
        };
        return s;
    }
};

} // namespace vantrop::test
