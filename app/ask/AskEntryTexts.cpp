// The texts derived from an entry: its English result and alternatives, its context as a previous ask and for a
// result follow-up, the default follow-up question, the follow-up limit and the organise payload.
#include "app/ask/AskEntry.h"

#include "capture/TextAssembler.h"
#include "core/foundation/L.h"
#include "core/writing/WriteService.h"

#include <algorithm>

namespace vantrop {

namespace {

QString collapsed(const QString& text)
{
    return TextAssembler::collapseWhitespace(text);
}

QString joinedLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.isEmpty())
            kept.append(line);
    }
    return kept.join(u'\n');
}

QStringList englishOf(const QList<ExpressLine>& lines)
{
    QStringList english;
    for (const ExpressLine& line : lines)
        english.append(line.english);
    return english;
}

QStringList englishOf(const QList<AskWay>& ways)
{
    QStringList english;
    for (const AskWay& way : ways)
        english.append(way.english);
    return english;
}

JSONValue typedText(const QString& text, const QString& type)
{
    return JSONValue::object({{QStringLiteral("text"), text}, {QStringLiteral("type"), type}});
}

} // namespace

QString AskEntry::grammarText() const
{
    const std::optional<QString> final = m_grammar->check()->finalText();
    if (!final)
        return {};
    return m_grammar->edges().lead + *final + m_grammar->edges().trail;
}

std::optional<QString> AskEntry::englishResult() const
{
    switch (family().value_or(AskFamily::choice)) {
    case AskFamily::translation:
        if (m_translationCard->toEnglish())
            return m_translationCard->translation();
        return collapsed(m_text);
    case AskFamily::howToSay:
        if (!m_express->best())
            return std::nullopt;
        return m_express->best()->best;
    case AskFamily::answer: {
        const QList<AskWay> all = m_answerCard->ways();
        if (all.isEmpty())
            return std::nullopt;
        return all.first().english;
    }
    case AskFamily::grammar:
        if (!m_grammar->hasResult())
            return std::nullopt;
        return collapsed(grammarText());
    default:
        return std::nullopt;
    }
}

QStringList AskEntry::englishWays() const
{
    switch (family().value_or(AskFamily::choice)) {
    case AskFamily::answer:
        return englishOf(m_answerCard->ways());
    case AskFamily::howToSay: {
        QStringList lines;
        if (m_express->best())
            lines.append(m_express->best()->best);
        lines.append(englishOf(m_express->alternatives()));
        return lines;
    }
    default:
        return {};
    }
}

std::optional<AskPrevious> AskEntry::previousContext() const
{
    if (!m_phase.is(AskPhase::Kind::done) || !m_card)
        return std::nullopt;
    RouteKind kind;
    QString result;
    switch (m_card->family()) {
    case AskFamily::translation:
        kind = RouteKind::translate;
        result = m_translationCard->translation().value_or(QString());
        break;
    case AskFamily::howToSay:
        kind = RouteKind::howToSay;
        result = AskPrevious::resultText(m_express->best() ? m_express->best()->best : QString(),
                                         englishOf(m_express->alternatives()));
        break;
    case AskFamily::answer:
        kind = RouteKind::ask;
        result = AskPrevious::resultText(m_answerCard->best() ? m_answerCard->best()->answer : QString(),
                                         englishOf(m_answerCard->ways()));
        break;
    case AskFamily::grammar:
        kind = RouteKind::check;
        result = m_grammar->hasResult() ? collapsed(grammarText()) : QString();
        break;
    default:
        return std::nullopt;
    }
    if (result.trimmed().isEmpty())
        return std::nullopt;
    std::optional<AskPrevious::Round> lastRound;
    if (const std::optional<FollowupThread> thread = m_followup->currentThread(); thread && !thread->turns.isEmpty())
        lastRound = AskPrevious::Round(thread->turns.last().question, thread->turns.last().answerText());
    const QString text = m_card->family() == AskFamily::howToSay ? m_card->subject() : collapsed(m_text);
    return AskPrevious(text, kind, result, std::move(lastRound));
}

std::optional<FollowupContext> AskEntry::followupContext() const
{
    if (!m_phase.is(AskPhase::Kind::done) || !m_card)
        return std::nullopt;
    const QString general = QStringLiteral("general");
    switch (m_card->family()) {
    case AskFamily::translation:
        if (!m_translationCard->translation() || m_translationCard->translation()->isEmpty())
            return std::nullopt;
        return FollowupContext{FollowupKinds::translate, collapsed(m_text), *m_translationCard->translation(), general};
    case AskFamily::howToSay: {
        const std::optional<ExpressBest>& best = m_express->best();
        if (!best)
            return std::nullopt;
        QStringList lines{best->best, best->note};
        lines.append(englishOf(m_express->alternatives()));
        for (const ExpressLine& term : m_express->terms())
            lines.append(term.english + u' ' + term.sub);
        return FollowupContext{QStringLiteral("express"), m_card->subject(), joinedLines(lines), general};
    }
    case AskFamily::answer: {
        if (!m_answerCard->best() || m_answerCard->best()->offTopic)
            return std::nullopt;
        QStringList lines{m_answerCard->best()->answer};
        lines.append(englishOf(m_answerCard->ways()));
        return FollowupContext{QStringLiteral("ask"), collapsed(m_text), joinedLines(lines), general};
    }
    case AskFamily::grammar: {
        if (!m_grammar->hasResult())
            return std::nullopt;
        QString result = grammarText();
        if (m_grammar->crlf()) {
            result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            result.replace(u'\n', QStringLiteral("\r\n"));
        }
        return FollowupContext{FollowupKinds::grammar, WriteService::clipText(m_grammar->check()->resultFor()),
                               result.trimmed(), rawValue(m_grammar->scene())};
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> AskEntry::followupDefault() const
{
    switch (family().value_or(AskFamily::choice)) {
    case AskFamily::translation:
        return L::text(m_translationCard->toEnglish() ? QStringLiteral("followup.default.natural")
                                                      : QStringLiteral("followup.default.tone"));
    case AskFamily::howToSay:
        return L::text(QStringLiteral("followup.default.ways"));
    case AskFamily::answer:
        return L::text(QStringLiteral("followup.default.example"));
    case AskFamily::grammar:
        return L::text(m_grammar->scene() == WriteScene::email ? QStringLiteral("followup.default.subject")
                                                               : QStringLiteral("followup.default.naturalNow"));
    default:
        return std::nullopt;
    }
}

bool AskEntry::followupLimitReached()
{
    m_followup->sync();
    if (!followupContext())
        return false;
    const std::optional<FollowupThread> thread = m_followup->currentThread();
    if (!thread)
        return false;
    const qsizetype used = thread->turns.size() + (thread->pending ? 1 : 0);
    return used >= m_followup->roundsLimit();
}

std::optional<OrganizedThread> organizedThread(const QList<FollowupTurn>& turns, const QString& subject,
                                               const QString& subjectType,
                                               const QList<std::pair<QString, QString>>& terms)
{
    static constexpr qsizetype maxTerms = 11;
    JSONArray threadJSON;
    int rounds = 0;
    for (const FollowupTurn& turn : turns) {
        if (turn.answer.isEmpty())
            continue;
        ++rounds;
        threadJSON.push_back(JSONValue::object(
            {{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), turn.question}}));
        QStringList reply{turn.answer};
        reply.append(turn.english);
        threadJSON.push_back(JSONValue::object(
            {{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), reply.join(u'\n')}}));
    }
    if (rounds == 0)
        return std::nullopt;
    JSONArray termsJSON;
    for (qsizetype i = 0; i < terms.size() && i < maxTerms; ++i)
        termsJSON.push_back(typedText(terms.at(i).first, terms.at(i).second));
    return OrganizedThread{rounds, JSONValue::object({{QStringLiteral("thread"), JSONValue(std::move(threadJSON))},
                                                      {QStringLiteral("subject"), typedText(subject, subjectType)},
                                                      {QStringLiteral("terms"), JSONValue(std::move(termsJSON))}})};
}

std::optional<AskOrganizePayload> AskEntry::organizePayload() const
{
    const std::optional<FollowupThread> thread = m_followup->currentThread();
    if (!thread || !m_card)
        return std::nullopt;
    const bool answered = std::any_of(thread->turns.cbegin(), thread->turns.cend(),
                                      [](const FollowupTurn& turn) { return !turn.answer.isEmpty(); });
    if (!answered)
        return std::nullopt;

    QString english;
    QString subject;
    QString subjectType;
    QList<std::pair<QString, QString>> terms;
    switch (m_card->family()) {
    case AskFamily::translation: {
        const std::optional<QString> result = englishResult();
        if (!result || result->isEmpty())
            return std::nullopt;
        english = subject = *result;
        subjectType = m_translationCard->termType().value_or(QStringLiteral("sentence"));
        break;
    }
    case AskFamily::answer: {
        QStringList lines = englishOf(m_answerCard->ways());
        if (m_answerCard->more()) {
            for (const AskTerm& term : m_answerCard->more()->terms)
                lines.append(term.english);
        }
        if (lines.isEmpty() || lines.first().isEmpty())
            return std::nullopt;
        english = joinEnglishLines(lines);
        subject = lines.first();
        subjectType = englishLineKind(subject);
        for (qsizetype i = 1; i < lines.size(); ++i)
            terms.append({lines.at(i), englishLineKind(lines.at(i))});
        break;
    }
    case AskFamily::howToSay: {
        const std::optional<ExpressBest>& best = m_express->best();
        if (!best)
            return std::nullopt;
        english = m_express->englishText();
        subject = best->best;
        subjectType = best->termType.value_or(QStringLiteral("sentence"));
        terms = m_express->linesWithKind();
        break;
    }
    default:
        return std::nullopt;
    }

    std::optional<OrganizedThread> organized = organizedThread(thread->turns, subject, subjectType, terms);
    AskOrganizePayload organize;
    organize.english = english;
    organize.source = m_card->family() == AskFamily::howToSay ? m_card->subject() : collapsed(m_text);
    organize.rounds = organized->rounds;
    organize.payload = std::move(organized->payload);
    return organize;
}

} // namespace vantrop
