/*
 * Builds the onboarding window over an OnboardingModel and ties the two together. The model calls
 * back through two closures, one that closes the window and hands over to the host and one that
 * fits the window; the window's activation and height changes go back into the model. Closing by
 * any route ends in windowClosed, which reports to the owner a turn later.
 */
#include "app/onboarding/OnboardingController.h"

#include "app/ui/DockPolicy.h"
#include "app/ui/WindowFitting.h"
#include "core/foundation/UserDefaults.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace vantrop {

OnboardingController::OnboardingController(OnboardingHost& host, bool includeLanguageStep, QQmlEngine& engine,
                                           std::optional<OnboardingSystem> system)
    : m_host(host)
{
    m_model =
        new OnboardingModel(host, system ? std::move(*system) : OnboardingSystem::standard(host.userDefaults()), this);

    UserDefaults& defaults = host.userDefaults();
    const QString resumeKey = QStringLiteral("onboardingResumeStep");
    const std::optional<OnboardingModel::Step> resumed = OnboardingModel::stepFromRaw(defaults.intValue(resumeKey));
    defaults.remove(resumeKey);
    // A stored 3 opens on Permissions; a stored 0 or 7 names no step, so includeLanguageStep
    // decides. The resize that setStep queues runs on a later turn, when the closure and the
    // window below exist.
    m_model->setStep(
        resumed.value_or(includeLanguageStep ? OnboardingModel::Step::Language : OnboardingModel::Step::Welcome));

    QPointer<OnboardingController> self(this);
    m_model->setFinish([self] {
        if (!self || self->m_finished)
            return;
        // Set before closing, so a second completion, such as a sign-in that reports again,
        // neither closes the window nor shows the hint twice.
        self->m_finished = true;
        OnboardingHost& host = self->m_host;
        self->m_window->close();
        host.showFirstRunHint();
    });
    m_model->setResize([self] {
        if (self)
            self->fitToContent();
    });

    m_window = makeDialogWindow(engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Onboarding/OnboardingView.qml")),
                                {{QStringLiteral("model"), QVariant::fromValue(m_model)}});
    m_window->setTitle(m_model->windowTitle());
    // The title is read after the change has landed.
    connect(m_model, &OnboardingModel::drawChanged, this, [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->m_window->setTitle(self->m_model->windowTitle());
        });
    });
    // Goes through requestResize, so several height changes in one turn lead to a single fit.
    if (QQuickItem* root = m_window->rootObject())
        connect(root, &QQuickItem::implicitHeightChanged, m_model, &OnboardingModel::requestResize);
    // Coming back from the desktop's settings activates the window, which is when a permission may
    // have changed.
    connect(m_window.get(), &QWindow::activeChanged, this, [this] {
        if (m_window->isActive())
            m_model->refreshPermissions();
    });
    whenClosed(*m_window, this, [this] { windowClosed(); });
    fitToContent();
}

OnboardingController::~OnboardingController()
{
    // Must come before the members are destroyed, while the pointer still names a live window.
    DockPolicy::shared().forget(m_window.get());
}

void OnboardingController::fitToContent()
{
    // The second argument is true for the first fit only; later fits pass false.
    fitWindowToRoot(*m_window, !m_placed);
    m_placed = true;
}

void OnboardingController::show()
{
    m_model->refreshPermissions();
    DockPolicy::shared().show(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void OnboardingController::close()
{
    m_window->close();
}

void OnboardingController::windowClosed()
{
    // Once the step has moved on from Language, closing records nothing about the languages.
    if (m_model->step() == OnboardingModel::Step::Language)
        m_host.skipLanguageChoice();
    // The owner destroys the controller from onClose; the window's own close handling has ended by then.
    QTimer::singleShot(0, this, [this] {
        if (m_hooks.onClose)
            m_hooks.onClose();
    });
}

} // namespace vantrop
