/*
 * Turns each button press of the guide into a call of the closure given at construction, where an
 * empty closure does nothing, and drops stage changes that would repeat or go back.
 */
#include "app/onboarding/GuideModel.h"

namespace vantrop {

GuideModel::GuideModel(Actions actions, QObject* parent) : QObject(parent), m_actions(std::move(actions)) {}

void GuideModel::advance(Stage stage)
{
    if (int(stage) <= int(m_stage))
        return;
    m_stage = stage;
    Q_EMIT stageChanged();
}

void GuideModel::openSettings()
{
    if (m_actions.openSettings)
        m_actions.openSettings();
}

void GuideModel::later()
{
    if (m_actions.later)
        m_actions.later();
}

void GuideModel::relaunch()
{
    if (m_actions.relaunch)
        m_actions.relaunch();
}

} // namespace vantrop
