/*
 * Holds the open flag in memory and reads or writes its stored copy in the defaults, or in a local
 * flag without them.
 */
#include "app/write/WhyPanel.h"

#include "core/foundation/UserDefaults.h"

namespace vantrop {

WhyPanel::WhyPanel(UserDefaults* defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    m_whyOpen = stored();
}

bool WhyPanel::stored() const
{
    return m_defaults ? m_defaults->boolValue(QString::fromLatin1(whyOpenKey)) : m_localOpen;
}

void WhyPanel::reloadWhyOpen()
{
    const bool open = stored();
    if (m_whyOpen == open)
        return;
    m_whyOpen = open;
    Q_EMIT whyOpenChanged();
}

void WhyPanel::setWhyOpen(bool open)
{
    // Stored before the comparison below, because the stored value can differ from the one in
    // memory even when the latter does not change.
    if (m_remembersWhy) {
        if (m_defaults)
            m_defaults->setBool(QString::fromLatin1(whyOpenKey), open);
        else
            m_localOpen = open;
    }
    if (m_whyOpen == open)
        return;
    m_whyOpen = open;
    Q_EMIT whyOpenChanged();
}

} // namespace vantrop
