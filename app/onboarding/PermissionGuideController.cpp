/*
 * Runs the permission guide's window and moves its GuideModel through the stages. The buttons come
 * back here through the model's closures: opening the settings starts a repeating timer, and each
 * tick looks at the permission until it is granted. Closing the window stops the timer and tells
 * the owner a turn later, so the controller is not destroyed inside the window's own close
 * handling.
 */
#include "app/onboarding/PermissionGuideController.h"

#include "app/onboarding/AppRelaunch.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/LanguageWatch.h"
#include "app/ui/WindowFitting.h"
#include "core/foundation/L.h"
#include "platform/desktop/SettingsApp.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace vantrop {

PermissionGuideController::PermissionGuideController(QQmlEngine& engine, UserDefaults& defaults, Hooks hooks)
    : m_hooks(std::move(hooks)), m_defaults(defaults)
{
    // This hook and the next get a default here so that checkAccess and openSettings can call them
    // untested; onClose and relaunch may stay empty and are tested at each call.
    if (!m_hooks.accessAllowed)
        m_hooks.accessAllowed = [] { return QGuiApplication::platformName() == QLatin1String("xcb"); };
    if (!m_hooks.openSystemSettings)
        m_hooks.openSystemSettings = [] { platform::openSettingsPage(platform::SettingsPage::privacy); };
    QPointer<PermissionGuideController> self(this);
    // The closures are matched by position to the fields of Actions: openSettings, later,
    // relaunch. Here "later" simply closes the window.
    m_model = new GuideModel({[self] {
                                  if (self)
                                      self->openSettings();
                              },
                              [self] {
                                  if (self)
                                      self->close();
                              },
                              [self] {
                                  if (!self)
                                      return;
                                  if (self->m_hooks.relaunch)
                                      self->m_hooks.relaunch();
                                  else
                                      relaunchApp(self->m_defaults);
                              }},
                             this);
    // Only the interval is set; the timer starts in openSettings.
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &PermissionGuideController::checkAccess);

    m_window = makeDialogWindow(engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Onboarding/PermissionGuideView.qml")),
                                {{QStringLiteral("model"), QVariant::fromValue(m_model)}});
    m_window->setTitle(L::text(QStringLiteral("feature.screenshot")));
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this,
            [this] { m_window->setTitle(L::text(QStringLiteral("feature.screenshot"))); });
    whenClosed(*m_window, this, [this] { windowClosed(); });
    if (QQuickItem* root = m_window->rootObject()) {
        // Waits a turn so that the fit runs after the change of size has been worked through, not
        // in the middle of it.
        const auto refit = [self] {
            QTimer::singleShot(0, self, [self] {
                if (self)
                    fitWindowToRoot(*self->m_window, false);
            });
        };
        connect(root, &QQuickItem::implicitHeightChanged, this, refit);
        connect(root, &QQuickItem::implicitWidthChanged, this, refit);
    }
    fitWindowToRoot(*m_window, true);
}

PermissionGuideController::~PermissionGuideController()
{
    DockPolicy::shared().forget(m_window.get());
}

void PermissionGuideController::openSettings()
{
    m_hooks.openSystemSettings();
    // Has no effect once the stage is Granted. The timer still starts then, and its next tick
    // stops it if access is still allowed.
    m_model->advance(GuideModel::Stage::Waiting);
    m_poll.start();
}

void PermissionGuideController::checkAccess()
{
    if (m_hooks.accessAllowed()) {
        m_model->advance(GuideModel::Stage::Granted);
        m_poll.stop();
    }
    // Runs on every check, granted or not, and never places the window anew.
    fitWindowToRoot(*m_window, false);
}

void PermissionGuideController::show()
{
    // Checked before the window appears, so with access already allowed it opens in the Granted
    // stage.
    checkAccess();
    DockPolicy::shared().show(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void PermissionGuideController::close()
{
    m_window->close();
}

void PermissionGuideController::windowClosed()
{
    // Without this the timer would go on checking and fitting a closed window until the controller
    // is destroyed.
    m_poll.stop();
    QTimer::singleShot(0, this, [this] {
        if (m_hooks.onClose)
            m_hooks.onClose();
    });
}

} // namespace vantrop
