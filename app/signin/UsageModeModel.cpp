/*
 * Turns a click on a card into a call of one callback with that card's mode; without a callback
 * the click does nothing.
 */
#include "app/signin/UsageModeModel.h"

#include "core/foundation/AppSettings.h"

namespace vantrop {

UsageModeModel::UsageModeModel(std::function<void(const QString&)> choose, QObject* parent)
    : QObject(parent), m_choose(std::move(choose))
{}

void UsageModeModel::chooseWork()
{
    if (m_choose)
        m_choose(UsageModes::work);
}

void UsageModeModel::chooseLearning()
{
    if (m_choose)
        m_choose(UsageModes::learning);
}

} // namespace vantrop
