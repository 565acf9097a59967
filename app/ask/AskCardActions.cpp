/*
 * Passes the gestures of the card views on to the closures in m_actions. Each entry method first
 * turns the raw pointer from QML into a shared one through handle, and that local copy keeps the
 * entry alive until the closure returns. Text arguments are read back into enums or ids, and
 * numbers and texts that name a group, way or term are looked up in the entry's own results. If
 * the entry, the value or the closure is absent, the gesture ends silently.
 */
#include "app/ask/AskCardActions.h"

#include "core/foundation/RawEnum.h"

#include <QUuid>

namespace vantrop {

namespace {

// The shared handle of an entry the views pass; none for null or an entry no longer held anywhere.
std::shared_ptr<AskEntry> handle(AskEntry* entry)
{
    if (!entry)
        return nullptr;
    // lock gives null for an entry without a shared owner, where shared_from_this would throw. The
    // object itself must still exist, since the weak pointer is read from it.
    return entry->weak_from_this().lock();
}

} // namespace

AskCardActionsObject::AskCardActionsObject(QObject* parent) : QObject(parent) {}

// The one name serves as both the method and the field of AskCardActions, so the two must be
// spelled alike. The closure is tested before the call because calling an empty std::function
// throws.
#define VANTROP_FORWARD_ENTRY(name)                                                                                    \
    void AskCardActionsObject::name(AskEntry* entry)                                                                   \
    {                                                                                                                  \
        if (const std::shared_ptr<AskEntry> e = handle(entry); e && m_actions.name)                                    \
            m_actions.name(e);                                                                                         \
    }

VANTROP_FORWARD_ENTRY(retry)
VANTROP_FORWARD_ENTRY(login)
VANTROP_FORWARD_ENTRY(explain)
VANTROP_FORWARD_ENTRY(saveTranslation)
VANTROP_FORWARD_ENTRY(quickSave)
VANTROP_FORWARD_ENTRY(starBest)
VANTROP_FORWARD_ENTRY(saveAll)
VANTROP_FORWARD_ENTRY(copyBack)
VANTROP_FORWARD_ENTRY(replace)
VANTROP_FORWARD_ENTRY(openFollowup)

#undef VANTROP_FORWARD_ENTRY

void AskCardActionsObject::redo(AskEntry* entry, const QString& option)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    // An unknown option gives no value here, and the test below then drops the gesture.
    const std::optional<AskSwitch> chosen = fromRaw<AskSwitch>(option);
    if (e && chosen && m_actions.redo)
        m_actions.redo(e, *chosen);
}

void AskCardActionsObject::pick(AskEntry* entry, const QString& option)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    const std::optional<AskSwitch> chosen = fromRaw<AskSwitch>(option);
    if (e && chosen && m_actions.pick)
        m_actions.pick(e, *chosen);
}

void AskCardActionsObject::explainWord(AskEntry* entry, const QString& word)
{
    if (const std::shared_ptr<AskEntry> e = handle(entry); e && m_actions.explainWord)
        m_actions.explainWord(e, word);
}

void AskCardActionsObject::askAbout(AskEntry* entry, int change)
{
    // The change number goes on as given, with no range check here; the lists in keep and
    // askSentence are treated the same way.
    if (const std::shared_ptr<AskEntry> e = handle(entry); e && m_actions.askAbout)
        m_actions.askAbout(e, change);
}

void AskCardActionsObject::sendChangeAsk(AskEntry* entry, ChangeAsk* ask)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    if (!e || !ask || !m_actions.changeAsk)
        return;
    // changeAsk does not act itself: it returns the set of actions for this entry, fetched anew
    // for each gesture. That set can have an empty send, so there are two closures to test.
    if (const ChangeAskActions actions = m_actions.changeAsk(e); actions.send)
        actions.send(ask);
}

void AskCardActionsObject::addChangeAskToNotes(AskEntry* entry, ChangeAsk* ask)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    if (!e || !ask || !m_actions.changeAsk)
        return;
    if (const ChangeAskActions actions = m_actions.changeAsk(e); actions.addToNotes)
        actions.addToNotes(ask);
}

void AskCardActionsObject::escapeChangeAsk(AskEntry* entry)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    if (!e || !m_actions.changeAsk)
        return;
    if (const ChangeAskActions actions = m_actions.changeAsk(e); actions.escape)
        actions.escape();
}

void AskCardActionsObject::keep(AskEntry* entry, const QList<int>& changes)
{
    if (const std::shared_ptr<AskEntry> e = handle(entry); e && m_actions.keep)
        m_actions.keep(e, changes);
}

void AskCardActionsObject::saveSentence(AskEntry* entry, int group)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    if (!e || !m_actions.saveSentence)
        return;
    const std::optional<WriteResult>& result = e->grammarCard()->grammar()->check()->result();
    if (!result)
        return;
    // The group is found by its own number, not its position: 3 picks the group whose number is 3
    // wherever it stands. A number that matches none does nothing.
    for (const WriteGroup& g : result->groups) {
        if (g.group == group) {
            m_actions.saveSentence(e, g);
            return;
        }
    }
}

void AskCardActionsObject::askSentence(AskEntry* entry, const QList<int>& changes)
{
    if (const std::shared_ptr<AskEntry> e = handle(entry); e && m_actions.askSentence)
        m_actions.askSentence(e, changes);
}

void AskCardActionsObject::setMode(AskEntry* entry, const QString& mode)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    const std::optional<WriteMode> chosen = fromRaw<WriteMode>(mode);
    if (e && chosen && m_actions.setMode)
        m_actions.setMode(e, *chosen);
}

void AskCardActionsObject::setScene(AskEntry* entry, const QString& scene)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    const std::optional<WriteScene> chosen = fromRaw<WriteScene>(scene);
    if (e && chosen && m_actions.setScene)
        m_actions.setScene(e, *chosen);
}

void AskCardActionsObject::speak(const QString& text)
{
    if (m_actions.speak)
        m_actions.speak(text);
}

void AskCardActionsObject::copy(const QString& text)
{
    if (m_actions.copy)
        m_actions.copy(text);
}

void AskCardActionsObject::starLine(AskEntry* entry, const QString& lineId)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    // QUuid turns malformed text into a null id, so the isNull test below drops it.
    const QUuid id(lineId);
    if (e && !id.isNull() && m_actions.starLine)
        m_actions.starLine(e, id);
}

void AskCardActionsObject::starWay(AskEntry* entry, const QString& english)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    if (!e || !m_actions.starWay)
        return;
    // ways() returns a fresh list that lives for the whole loop, so a closure that changes the
    // card cannot disturb it. The views get their items from the same merged list, so the exact
    // English text finds the way again.
    for (const AskWay& way : e->answerCard()->ways()) {
        if (way.english == english) {
            m_actions.starWay(e, way);
            return;
        }
    }
}

void AskCardActionsObject::starTerm(AskEntry* entry, const QString& english)
{
    const std::shared_ptr<AskEntry> e = handle(entry);
    // more() is empty until a further reply is set, so it is tested before its terms are read.
    if (!e || !e->answerCard()->more() || !m_actions.starTerm)
        return;
    // Unlike the ways, these terms are read from the card's own storage. Returning right after the
    // call matters, because the closure could change that list.
    for (const AskTerm& term : e->answerCard()->more()->terms) {
        if (term.english == english) {
            m_actions.starTerm(e, term);
            return;
        }
    }
}

} // namespace vantrop
