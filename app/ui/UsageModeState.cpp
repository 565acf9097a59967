/*
 * Holds the process's single mode object and announces its changes twice, to QML through the
 * property signal and to C++ listeners through the notification centre.
 */
#include "app/ui/UsageModeState.h"

#include "core/foundation/AppSettings.h"
#include "core/foundation/Async.h"
#include "core/foundation/NotificationCenter.h"

#include <QJSEngine>

namespace vantrop {

UsageModeState::UsageModeState() : m_mode(UsageModes::learning) {}

UsageModeState& UsageModeState::shared()
{
    static UsageModeState* instance = new UsageModeState; // lives as long as the process
    return *instance;
}

UsageModeState* UsageModeState::create(QQmlEngine*, QJSEngine*)
{
    UsageModeState* instance = &shared();
    // Without this the engine could take ownership of the shared object and delete it on shutdown,
    // while C++ code still refers to it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool UsageModeState::isLearning() const
{
    return UsageModes::isLearning(m_mode);
}

void UsageModeState::set(const QString& mode)
{
    Q_ASSERT(isMainThread());
    const QString normalised = UsageModes::isLearning(mode) ? UsageModes::learning : UsageModes::work;
    if (normalised == m_mode)
        return;
    // Assigned before either announcement, so a listener that reads mode() already gets the new
    // value.
    m_mode = normalised;
    Q_EMIT modeChanged();
    NotificationCenter::defaultCenter().post(didChange, {{QStringLiteral("mode"), normalised}});
}

} // namespace vantrop
