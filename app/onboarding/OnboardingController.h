// The onboarding window: one titled window over OnboardingView whose title follows the model and whose height
// follows the step.
#pragma once

#include "app/onboarding/OnboardingModel.h"

#include <QObject>
#include <QQuickView>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace vantrop {

// Made by the application delegate when the onboarding is asked for, kept while the window is open and destroyed
// (with deleteLater) after `onClose`. Main thread only.
class OnboardingController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After the window closed (on the next turn of the event loop): the owner forgets the controller.
        std::function<void()> onClose;
    };

    // The first step is the stored "onboardingResumeStep" when it names one (the key is removed whatever it held),
    // else the language step with `includeLanguageStep`, else the welcome step. Without `system`, the standard one
    // over the host's flags. Nothing is shown yet.
    OnboardingController(OnboardingHost& host, bool includeLanguageStep, QQmlEngine& engine,
                         std::optional<OnboardingSystem> system = std::nullopt);
    ~OnboardingController() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QQuickView& window() { return *m_window; }
    OnboardingModel& model() { return *m_model; }

    // Refreshes the permissions, shows the window and brings it forward (registered with DockPolicy).
    void show();
    // Closes the window as its close button would (closing on the language step skips the language choice).
    void close();

private:
    void fitToContent();
    void windowClosed();

    OnboardingHost& m_host;
    Hooks m_hooks;
    OnboardingModel* m_model = nullptr; // a child of this controller
    std::unique_ptr<QQuickView> m_window;
    bool m_placed = false;
    bool m_finished = false;
};

} // namespace vantrop
