#include "app/ask/SidebarState.h"

#include "app/ask/Assign.h"
#include "capture/HotkeyGesture.h"

namespace vantrop {

using ask::assign;

QString MainHints::label(const QString& stored)
{
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    return gesture ? gesture->label() : QString();
}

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

SidebarState::SidebarState(QObject* parent) : QObject(parent) {}

void SidebarState::setTab(MainTab tab)
{
    if (assign(m_tab, tab))
        Q_EMIT tabChanged();
}

QString SidebarState::tabName() const
{
    return rawValue(m_tab);
}

void SidebarState::setTabName(const QString& name)
{
    if (const std::optional<MainTab> tab = fromRaw<MainTab>(name))
        setTab(*tab);
}

void SidebarState::setInput(const QString& input)
{
    if (assign(m_input, input))
        Q_EMIT inputChanged();
    reconcileInput();
}

void SidebarState::setFollowsFull(std::optional<QString> text)
{
    if (assign(m_followsFull, std::move(text)))
        Q_EMIT followsFullChanged();
}

void SidebarState::setInputHeight(qreal height)
{
    if (assign(m_inputHeight, height))
        Q_EMIT inputHeightChanged();
}

void SidebarState::setHints(MainHints hints)
{
    if (assign(m_hints, std::move(hints)))
        Q_EMIT hintsChanged();
}

QString SidebarState::clipboardHint() const
{
    return MainHints::label(m_hints.clipboard);
}

QString SidebarState::quickHint() const
{
    return m_hints.quick ? MainHints::label(*m_hints.quick) : QString();
}

void SidebarState::notePaste(const QString& before, const QString& after)
{
    m_inputSource.notePaste(before, after);
}

AskOrigin SidebarState::inputOrigin() const
{
    const auto trimmed = [](const QString& text) { return text.trimmed(); };
    if (m_inputSource.pasted && trimmed(*m_inputSource.pasted) == trimmed(m_input))
        return AskOrigin::pasted;
    return AskOrigin::typed;
}

void SidebarState::setPendingAsk(std::optional<PendingAsk> ask)
{
    if (assign(m_pendingAsk, std::move(ask)))
        Q_EMIT pendingAskChanged();
}

void SidebarState::setSignedOut(bool signedOut)
{
    if (assign(m_signedOut, signedOut))
        Q_EMIT signedOutChanged();
}

void SidebarState::setStick(bool stick)
{
    if (assign(m_stick, stick))
        Q_EMIT stickChanged();
}

void SidebarState::setNewResult(bool newResult)
{
    if (assign(m_newResult, newResult))
        Q_EMIT newResultChanged();
}

void SidebarState::requestScroll()
{
    ++m_scrollRequest;
    Q_EMIT scrollRequestChanged();
}

void SidebarState::setScrollTarget(std::optional<QString> target)
{
    if (assign(m_scrollTarget, std::move(target)))
        Q_EMIT scrollTargetChanged();
}

void SidebarState::setScrollTargetText(const QString& target)
{
    setScrollTarget(target.isEmpty() ? std::nullopt : std::optional<QString>(target));
}

void SidebarState::setReturnTo(std::optional<bool> grammar)
{
    if (assign(m_returnTo, grammar))
        Q_EMIT returnToChanged();
}

QString SidebarState::returnToName() const
{
    if (!m_returnTo)
        return {};
    return *m_returnTo ? QStringLiteral("grammar") : QStringLiteral("translate");
}

void SidebarState::setPanel(SidebarPanelState panel)
{
    if (assign(m_panel, std::move(panel)))
        Q_EMIT panelChanged();
}

void SidebarState::setNote(std::optional<QString> note)
{
    if (assign(m_note, std::move(note)))
        Q_EMIT noteChanged();
}

void SidebarState::requestFocus()
{
    ++m_focusRequest;
    Q_EMIT focusRequestChanged();
}

void SidebarState::setInputView(QQuickItem* view)
{
    if (m_inputView == view)
        return;
    m_inputView = view;
    Q_EMIT inputViewChanged();
}

void SidebarState::reconcileInput()
{
    if (m_inputSource.pasted && *m_inputSource.pasted != m_input)
        m_inputSource.reset();
    if (m_followsFull && *m_followsFull != m_input)
        setFollowsFull(std::nullopt);
}

} // namespace vantrop
