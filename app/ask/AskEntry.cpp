#include "app/ask/AskEntry.h"

#include "app/ask/Assign.h"
#include "core/foundation/RawEnum.h"
#include "core/writing/WriteSceneGuess.h"

#include <QMetaMethod>
#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

namespace vantrop {

QString AskPhase::name() const
{
    switch (m_kind) {
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::routing:
        return QStringLiteral("routing");
    case Kind::working:
        return QStringLiteral("working");
    case Kind::done:
        return QStringLiteral("done");
    case Kind::needLogin:
        return QStringLiteral("needLogin");
    }
    return {};
}

std::shared_ptr<AskEntry> AskEntry::create(Init init)
{
    auto entry = std::make_shared<AskEntry>(Passkey{}, std::move(init));
    // Without a parent, an entry a view receives from an invokable would become the script engine's to delete.
    QQmlEngine::setObjectOwnership(entry.get(), QQmlEngine::CppOwnership);
    return entry;
}

AskEntry::AskEntry(Passkey, Init init)
    : m_id(QUuid::createUuid()), m_text(std::move(init.text)), m_origin(init.origin), m_redone(init.redone),
      m_standalone(init.standalone), m_source(std::move(init.source)), m_context(std::move(init.context)),
      m_target(std::move(init.target)), m_card(std::move(init.card)),
      m_phase(m_card ? AskPhase::working() : AskPhase::routing()), m_express(new ExpressModel(this)),
      m_grammar(new GrammarModel(nullptr, this)), m_changeAsks(new ChangeAskModel(this)),
      m_followup(new FollowupModel(this))
{
    m_grammar->setScene(sceneForContext(m_source.app, m_source.host));
    forward(m_express);
    forward(m_grammar);
    forward(m_followup);
    // The answer ways are derived from best and more.
    connect(this, &AskEntry::bestChanged, this, &AskEntry::waysChanged);
    connect(this, &AskEntry::moreChanged, this, &AskEntry::waysChanged);
    connect(this, &AskEntry::savedWaysChanged, this, &AskEntry::waysChanged);
    connect(this, &AskEntry::savedTermsChanged, this, &AskEntry::waysChanged);
}

AskEntry::~AskEntry()
{
    QObject::disconnect(m_waiting);
}

// Every parameterless change signal of the model also announces a change of the entry.
void AskEntry::forward(QObject* model)
{
    const QMetaObject* meta = model->metaObject();
    const QMetaMethod changedSignal = QMetaMethod::fromSignal(&AskEntry::changed);
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            connect(model, method, this, changedSignal);
    }
}

template <typename T> void AskEntry::publish(T& field, T value, void (AskEntry::*signal)())
{
    if (!ask::assign(field, std::move(value)))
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

void AskEntry::setPhase(AskPhase phase)
{
    publish(m_phase, std::move(phase), &AskEntry::phaseChanged);
}

void AskEntry::setSourceOpen(bool open)
{
    publish(m_sourceOpen, open, &AskEntry::sourceOpenChanged);
}

void AskEntry::setFollowupOpen(bool open)
{
    publish(m_followupOpen, open, &AskEntry::followupOpenChanged);
}

void AskEntry::setTranslation(std::optional<QString> translation)
{
    publish(m_translation, std::move(translation), &AskEntry::translationChanged);
}

void AskEntry::setToEnglish(bool toEnglish)
{
    publish(m_toEnglish, toEnglish, &AskEntry::toEnglishChanged);
}

void AskEntry::setClippedLength(std::optional<int> length)
{
    publish(m_clippedLength, length, &AskEntry::clippedLengthChanged);
}

void AskEntry::setSavedToLibrary(bool saved)
{
    publish(m_savedToLibrary, saved, &AskEntry::savedToLibraryChanged);
}

void AskEntry::setQuickSaved(bool saved)
{
    publish(m_quickSaved, saved, &AskEntry::quickSavedChanged);
}

void AskEntry::setSaving(bool saving)
{
    publish(m_saving, saving, &AskEntry::savingChanged);
}

QString AskEntry::starItem(StarKind kind, const QString& name)
{
    switch (kind) {
    case StarKind::best:
        return QStringLiteral("best");
    case StarKind::line:
        return name;
    case StarKind::way:
        return QStringLiteral("way:") + name;
    case StarKind::term:
        return QStringLiteral("term:") + name;
    }
    return name;
}

void AskEntry::setStarring(const QString& item, bool starring)
{
    if (starring == m_starring.contains(item))
        return;
    if (starring)
        m_starring.append(item);
    else
        m_starring.removeAll(item);
    Q_EMIT starringChanged();
}

void AskEntry::setBest(std::optional<AskBest> best)
{
    publish(m_best, std::move(best), &AskEntry::bestChanged);
}

void AskEntry::setMore(std::optional<AskMore> more)
{
    publish(m_more, std::move(more), &AskEntry::moreChanged);
}

QList<AskWay> AskEntry::ways() const
{
    return AskService::mergedWays(m_best, m_more);
}

QVariantList AskEntry::wayItems() const
{
    QVariantList items;
    for (const AskWay& way : ways()) {
        items.append(QVariantMap{{QStringLiteral("english"), way.english},
                                 {QStringLiteral("tag"), way.tag},
                                 {QStringLiteral("note"), way.note},
                                 {QStringLiteral("saved"), m_savedWays.contains(way.english)}});
    }
    return items;
}

QVariantList AskEntry::termItems() const
{
    QVariantList items;
    if (!m_more)
        return items;
    for (const AskTerm& term : m_more->terms) {
        items.append(QVariantMap{{QStringLiteral("english"), term.english},
                                 {QStringLiteral("meaning"), term.meaning},
                                 {QStringLiteral("saved"), m_savedTerms.contains(term.english)}});
    }
    return items;
}

void AskEntry::setMoreFailed(bool failed)
{
    publish(m_moreFailed, failed, &AskEntry::moreFailedChanged);
}

void AskEntry::setWaysOpen(bool open)
{
    publish(m_waysOpen, open, &AskEntry::waysOpenChanged);
}

namespace {

QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

void AskEntry::addSavedWay(const QString& english)
{
    if (m_savedWays.contains(english))
        return;
    QSet<QString> ways = m_savedWays;
    ways.insert(english);
    publish(m_savedWays, std::move(ways), &AskEntry::savedWaysChanged);
}

QStringList AskEntry::savedWayList() const
{
    return sorted(m_savedWays);
}

void AskEntry::addSavedTerm(const QString& english)
{
    if (m_savedTerms.contains(english))
        return;
    QSet<QString> terms = m_savedTerms;
    terms.insert(english);
    publish(m_savedTerms, std::move(terms), &AskEntry::savedTermsChanged);
}

QStringList AskEntry::savedTermList() const
{
    return sorted(m_savedTerms);
}

void AskEntry::setSavedAll(bool saved)
{
    publish(m_savedAll, saved, &AskEntry::savedAllChanged);
}

void AskEntry::setMeaning(std::optional<QString> meaning)
{
    publish(m_meaning, std::move(meaning), &AskEntry::meaningChanged);
}

void AskEntry::setWaiting(QMetaObject::Connection connection)
{
    QObject::disconnect(m_waiting);
    m_waiting = std::move(connection);
}

void AskEntry::cancelWaiting()
{
    QObject::disconnect(m_waiting);
    m_waiting = {};
}

void AskEntry::resetResults()
{
    setTranslation(std::nullopt);
    m_termType.reset();
    setClippedLength(std::nullopt);
    m_express->reset();
    setBest(std::nullopt);
    setMore(std::nullopt);
    setMoreFailed(false);
    setMeaning(std::nullopt);
    m_grammar->check()->reset();
    m_changeAsks->reset();
    m_grammar->setPhase(GrammarModel::Phase::Idle);
}

ChangeAsk* AskEntry::changeAsk(int index)
{
    if (family() != AskFamily::grammar || !m_grammar->hasResult())
        return nullptr;
    const std::optional<WriteResult>& result = m_grammar->check()->result();
    if (!result || index < 0 || index >= result->changes.size())
        return nullptr;
    return m_changeAsks->ask(index, result->changes.at(index));
}

} // namespace vantrop
