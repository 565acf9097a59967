/*
 * Turns the capture's model and the sidebar state into what the toolbar's buttons show, and passes
 * their clicks to the closures given at construction. Nothing is cached: a change signal from
 * either object is forwarded, and QML then reads the value again. A missing object gives the
 * unpinned state or the plain collapse tooltip.
 */
#include "app/bubble/SidebarToolbar.h"

#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureViewModel.h"

namespace vantrop {

SidebarToolbar::SidebarToolbar(CaptureViewModel* model, SidebarState* state, SidebarActions actions, QObject* parent)
    : QObject(parent), m_model(model), m_state(state), m_actions(std::move(actions))
{
    if (model) {
        connect(model, &CaptureViewModel::isPinnedChanged, this, &SidebarToolbar::pinnedChanged);
    }
    if (state) {
        connect(state, &SidebarState::returnToChanged, this, &SidebarToolbar::collapseTipKeyChanged);
    }
}

QString SidebarToolbar::collapseTipKey(std::optional<bool> returnTo)
{
    // Three cases, not two: no value is the plain collapse, while false still names a tab, the
    // translation one.
    if (!returnTo) {
        return QStringLiteral("side.collapse.tip");
    }
    return *returnTo ? QStringLiteral("side.restoreToGrammar.tip") : QStringLiteral("side.restoreToTranslate.tip");
}

bool SidebarToolbar::pinned() const
{
    return m_model && m_model->isPinned();
}

QString SidebarToolbar::pinTipKey() const
{
    return pinned() ? QStringLiteral("bubble.unpin") : QStringLiteral("bubble.pin.tip");
}

QString SidebarToolbar::collapseTipKey() const
{
    return collapseTipKey(m_state ? m_state->returnTo() : std::nullopt);
}

void SidebarToolbar::settings()
{
    // The availability is tested here too, so a call that does not come from the disabled button
    // also does nothing.
    if (m_actions.settings && !m_actions.settingsUnavailable) {
        m_actions.settings();
    }
}

void SidebarToolbar::collapse()
{
    if (m_actions.collapse) {
        m_actions.collapse();
    }
}

void SidebarToolbar::togglePin()
{
    if (m_actions.togglePin) {
        m_actions.togglePin();
    }
}

} // namespace vantrop
