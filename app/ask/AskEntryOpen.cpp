/*
 * Both setters hand their field and its signal to publish(), which emits that signal and then
 * changed() when assign() reports a change, and neither signal otherwise.
 */
#include "app/ask/AskEntryOpen.h"

#include "core/foundation/Assign.h"

namespace vantrop {

AskEntryOpen::AskEntryOpen(QObject* parent) : QObject(parent) {}

void AskEntryOpen::publish(bool& field, bool value, void (AskEntryOpen::*signal)())
{
    if (!assign(field, value))
        return;
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void AskEntryOpen::setSourceOpen(bool open)
{
    publish(m_sourceOpen, open, &AskEntryOpen::sourceOpenChanged);
}

void AskEntryOpen::setFollowupOpen(bool open)
{
    publish(m_followupOpen, open, &AskEntryOpen::followupOpenChanged);
}

} // namespace vantrop
