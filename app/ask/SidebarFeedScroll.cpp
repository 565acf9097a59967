/*
 * Holds four values that place the feed and signals their changes to QML; the setters signal when
 * assign() reports a change, while requestScroll() signals on every call.
 */
#include "app/ask/SidebarFeedScroll.h"

#include "core/foundation/Assign.h"

namespace vantrop {

SidebarFeedScroll::SidebarFeedScroll(QObject* parent) : QObject(parent) {}

void SidebarFeedScroll::setStick(bool stick)
{
    if (assign(m_stick, stick))
        Q_EMIT stickChanged();
}

void SidebarFeedScroll::setNewResult(bool newResult)
{
    if (assign(m_newResult, newResult))
        Q_EMIT newResultChanged();
}

void SidebarFeedScroll::requestScroll()
{
    // A growing count gives two requests in a row different values, so the second still reaches a
    // binding.
    ++m_scrollRequest;
    Q_EMIT scrollRequestChanged();
}

void SidebarFeedScroll::setScrollTarget(std::optional<QString> target)
{
    if (assign(m_scrollTarget, std::move(target)))
        Q_EMIT scrollTargetChanged();
}

void SidebarFeedScroll::setScrollTargetText(const QString& target)
{
    setScrollTarget(target.isEmpty() ? std::nullopt : std::optional<QString>(target));
}

} // namespace vantrop
