/*
 * Holds the page state and the note, and announces a new panel when either its kind or its message
 * differs.
 */
#include "app/ask/SidebarExplainPage.h"

#include "core/foundation/Assign.h"

namespace vantrop {

QString SidebarPanelState::name() const
{
    switch (m_kind) {
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::empty:
        return QStringLiteral("empty");
    case Kind::panel:
        return QStringLiteral("panel");
    }
    return {};
}

SidebarExplainPage::SidebarExplainPage(QObject* parent) : QObject(parent) {}

void SidebarExplainPage::setPanel(SidebarPanelState panel)
{
    if (assign(m_panel, std::move(panel)))
        Q_EMIT panelChanged();
}

void SidebarExplainPage::setNote(std::optional<QString> note)
{
    // No note and an empty note are different values here, though noteText() gives an empty string
    // for both.
    if (assign(m_note, std::move(note)))
        Q_EMIT noteChanged();
}

} // namespace vantrop
