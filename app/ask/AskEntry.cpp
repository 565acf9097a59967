/*
 * Builds and keeps the state of one question: its text, origin and card, plus child models for the
 * request, results, saves and follow-up. Changes in the children are funnelled into the single
 * signal changed, so an observer needs just one connection. The entry's card decides its family,
 * which in turn decides which results can be asked for. resetResults() clears the results but
 * leaves the question and its card in place.
 */
#include "app/ask/AskEntry.h"

#include "core/foundation/Assign.h"
#include "core/foundation/RawEnum.h"
#include "core/writing/WriteSceneGuess.h"

#include <QMetaMethod>
#include <QQmlEngine>

namespace vantrop {

std::shared_ptr<AskEntry> AskEntry::create(Init init)
{
    auto entry = std::make_shared<AskEntry>(Passkey{}, std::move(init));
    // Without a parent, an entry a view receives from an invokable would become the script engine's to delete.
    QQmlEngine::setObjectOwnership(entry.get(), QQmlEngine::CppOwnership);
    return entry;
}

// An entry created with a card starts at working, one without at routing. That choice reads
// m_card, so m_card must be declared before m_request: members are initialised in declaration
// order. The body reads m_source because init.source has been moved from.
AskEntry::AskEntry(Passkey, Init init)
    : m_id(QUuid::createUuid()), m_text(std::move(init.text)), m_origin(init.origin), m_redone(init.redone),
      m_standalone(init.standalone), m_source(std::move(init.source)), m_context(std::move(init.context)),
      m_target(std::move(init.target)), m_card(std::move(init.card)),
      m_request(new AskEntryRequest(m_card ? AskPhase::working() : AskPhase::routing(), this)),
      m_open(new AskEntryOpen(this)), m_translationCard(new AskTranslationCard(this)), m_saves(new AskEntrySaves(this)),
      m_express(new ExpressModel(this)), m_answerCard(new AskAnswerCard(this)), m_grammarCard(new AskGrammarCard(this)),
      m_followup(new FollowupModel(this))
{
    m_grammarCard->grammar()->setScene(sceneForContext(m_source.app, m_source.host));
    forward(m_express);
    forward(m_grammarCard->grammar());
    forward(m_followup);
    connect(m_request, &AskEntryRequest::changed, this, &AskEntry::changed);
    connect(m_open, &AskEntryOpen::changed, this, &AskEntry::changed);
    connect(m_grammarCard, &AskGrammarCard::changed, this, &AskEntry::changed);
    connect(m_translationCard, &AskTranslationCard::changed, this, &AskEntry::changed);
    connect(m_saves, &AskEntrySaves::changed, this, &AskEntry::changed);
    connect(m_answerCard, &AskAnswerCard::changed, this, &AskEntry::changed);
}

// Every parameterless change signal of the model also announces a change of the entry.
void AskEntry::forward(QObject* model)
{
    const QMetaObject* meta = model->metaObject();
    const QMetaMethod changedSignal = QMetaMethod::fromSignal(&AskEntry::changed);
    // Starting after QObject's own methods keeps destroyed and objectNameChanged from counting as
    // changes. A model that emits two signals for one step makes the entry announce changed twice.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            connect(model, method, this, changedSignal);
    }
}

// When assign() returns false, neither signal goes out. Otherwise the field's own signal comes
// before the general one, and both after the new value is stored.
template <typename T> void AskEntry::publish(T& field, T value, void (AskEntry::*signal)())
{
    if (!assign(field, std::move(value)))
        return;
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

QString AskEntry::originName() const
{
    return rawValue(m_origin);
}

void AskEntry::setCard(std::optional<AskCard> card)
{
    publish(m_card, std::move(card), &AskEntry::cardChanged);
}

std::optional<AskFamily> AskEntry::family() const
{
    if (!m_card)
        return std::nullopt;
    return m_card->family();
}

QString AskEntry::familyName() const
{
    return m_card ? rawValue(m_card->family()) : QString();
}

// Leaves the request phase, saves, open state and follow-up alone; a caller that starts over must
// deal with those itself.
void AskEntry::resetResults()
{
    m_translationCard->setTranslation(std::nullopt);
    m_translationCard->setTermType(std::nullopt);
    m_translationCard->setClippedLength(std::nullopt);
    m_express->reset();
    m_answerCard->setBest(std::nullopt);
    m_answerCard->setMore(std::nullopt);
    m_answerCard->setMoreFailed(false);
    m_grammarCard->setMeaning(std::nullopt);
    m_grammarCard->grammar()->check()->reset();
    m_grammarCard->changeAsks()->reset();
    m_grammarCard->grammar()->setPhase(GrammarModel::Phase::Idle);
}

// Gives null unless this is a grammar entry with a result and the index lies within its changes:
// with three changes, 0 to 2 work, while -1 and 3 give null.
ChangeAsk* AskEntry::changeAsk(int index)
{
    GrammarModel* grammar = m_grammarCard->grammar();
    if (family() != AskFamily::grammar || !grammar->hasResult())
        return nullptr;
    const std::optional<WriteResult>& result = grammar->check()->result();
    if (!result || index < 0 || index >= result->changes.size())
        return nullptr;
    return m_grammarCard->changeAsks()->ask(index, result->changes.at(index));
}

} // namespace vantrop
