/*
 * Keeps the state that the sidebar and its views share; setters store a value and emit its signal
 * when it changed. The Ask input is the coupled part: setInput() ends in reconcileInput(), which
 * compares the recorded paste and followsFull with the new text and drops what no longer matches.
 * inputOrigin() then judges the input by what is left of the paste record.
 */
#include "app/ask/SidebarState.h"

#include "capture/HotkeyGesture.h"
#include "core/foundation/Assign.h"

namespace vantrop {

QString MainHints::label(const QString& stored)
{
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    return gesture ? gesture->label() : QString();
}

SidebarState::SidebarState(QObject* parent)
    : QObject(parent), m_feedScroll(new SidebarFeedScroll(this)), m_explainPage(new SidebarExplainPage(this))
{}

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
    // A name outside the MainTab table leaves the tab as it is, without a signal.
    if (const std::optional<MainTab> tab = fromRaw<MainTab>(name))
        setTab(*tab);
}

void SidebarState::setInput(const QString& input)
{
    if (assign(m_input, input))
        Q_EMIT inputChanged();
    // Runs even when the text did not change, since a paste or followsFull may have been recorded
    // in between.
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
    // Outer white space is ignored here: a recorded paste of "abc " still counts for the input
    // "abc".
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

void SidebarState::requestFocus()
{
    ++m_focusRequest;
    Q_EMIT focusRequestChanged();
}

void SidebarState::setInputView(QQuickItem* view)
{
    // The weak pointer reads null once the view is destroyed, so setting null after that emits
    // nothing.
    if (m_inputView == view)
        return;
    m_inputView = view;
    Q_EMIT inputViewChanged();
}

void SidebarState::reconcileInput()
{
    // An exact comparison, unlike inputOrigin(): one added space is enough to drop the record.
    if (m_inputSource.pasted && *m_inputSource.pasted != m_input)
        m_inputSource.reset();
    if (m_followsFull && *m_followsFull != m_input)
        setFollowsFull(std::nullopt);
}

} // namespace vantrop
