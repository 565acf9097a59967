/*
 * Stores one entry's answer results and announces their changes. Each setter hands its new value
 * to publish, which stores it and emits the field's own signal, then changed(). The way and term
 * items are not stored: wayItems and termItems build them on each read from m_best, m_more and the
 * saved sets, so the constructor chains the signals of those four fields to waysChanged.
 */
#include "app/ask/AskAnswerCard.h"

#include "core/foundation/Assign.h"

#include <QVariantMap>

#include <algorithm>

namespace vantrop {

namespace {

// A QSet has no fixed order, so the list is sorted to come out the same each time. The comparison
// is by character code: "Zoo" comes before "apple".
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

AskAnswerCard::AskAnswerCard(QObject* parent) : QObject(parent)
{
    // The answer ways are derived from best and more.
    connect(this, &AskAnswerCard::bestChanged, this, &AskAnswerCard::waysChanged);
    connect(this, &AskAnswerCard::moreChanged, this, &AskAnswerCard::waysChanged);
    // The saved flags are part of the built items, so a new mark must announce them too. The terms
    // property also notifies through waysChanged.
    connect(this, &AskAnswerCard::savedWaysChanged, this, &AskAnswerCard::waysChanged);
    connect(this, &AskAnswerCard::savedTermsChanged, this, &AskAnswerCard::waysChanged);
}

template <typename T> void AskAnswerCard::publish(T& field, T value, void (AskAnswerCard::*signal)())
{
    // When assign returns false, nothing is emitted.
    if (!assign(field, std::move(value)))
        return;
    // The chained waysChanged runs inside this emit, so setMore gives moreChanged, waysChanged and
    // then a single changed().
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void AskAnswerCard::setBest(std::optional<AskBest> best)
{
    publish(m_best, std::move(best), &AskAnswerCard::bestChanged);
}

void AskAnswerCard::setMore(std::optional<AskMore> more)
{
    publish(m_more, std::move(more), &AskAnswerCard::moreChanged);
}

QList<AskWay> AskAnswerCard::ways() const
{
    return AskService::mergedWays(m_best, m_more);
}

QVariantList AskAnswerCard::wayItems() const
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

QVariantList AskAnswerCard::termItems() const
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

void AskAnswerCard::setMoreFailed(bool failed)
{
    publish(m_moreFailed, failed, &AskAnswerCard::moreFailedChanged);
}

void AskAnswerCard::setWaysOpen(bool open)
{
    publish(m_waysOpen, open, &AskAnswerCard::waysOpenChanged);
}

void AskAnswerCard::addSavedWay(const QString& english)
{
    if (m_savedWays.contains(english))
        return;
    // The new set is built in a copy because publish compares it with the field. Inserting
    // straight into m_savedWays would leave the two equal and no signal would follow.
    QSet<QString> ways = m_savedWays;
    ways.insert(english);
    publish(m_savedWays, std::move(ways), &AskAnswerCard::savedWaysChanged);
}

QStringList AskAnswerCard::savedWayList() const
{
    return sorted(m_savedWays);
}

void AskAnswerCard::addSavedTerm(const QString& english)
{
    if (m_savedTerms.contains(english))
        return;
    QSet<QString> terms = m_savedTerms;
    terms.insert(english);
    publish(m_savedTerms, std::move(terms), &AskAnswerCard::savedTermsChanged);
}

QStringList AskAnswerCard::savedTermList() const
{
    return sorted(m_savedTerms);
}

void AskAnswerCard::setSavedAll(bool saved)
{
    publish(m_savedAll, saved, &AskAnswerCard::savedAllChanged);
}

} // namespace vantrop
