// The texts derived from an entry: its English result and alternatives, its context as a previous ask and for a
// result follow-up, the default follow-up question, the follow-up limit and the organise payload.
#include "app/ask/AskEntryTexts.h"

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

// Empty strings are left out so that a missing part makes no blank row: "a", "" and "b" give "a"
// and "b" on two lines. A string of spaces is not empty and stays.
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

// Tests the final text alone, not hasResult(), so callers that must tell a missing result from an
// empty one check hasResult() first.
QString AskEntryTexts::grammarText() const
{
    const std::optional<QString> final = m_entry.grammarCard()->grammar()->check()->finalText();
    if (!final)
        return {};
    return m_entry.grammarCard()->grammar()->edges().lead + *final + m_entry.grammarCard()->grammar()->edges().trail;
}

std::optional<QString> AskEntryTexts::englishResult() const
{
    // An entry without a card is treated as the choice family, which has no case here and so ends
    // in the default branch with none.
    switch (m_entry.family().value_or(AskFamily::choice)) {
    case AskFamily::translation:
        // Into English, the translation is the result and is none until it exists. In the other
        // direction the question itself is the English text, so a result is there even before the
        // translation is.
        if (m_entry.translationCard()->toEnglish())
            return m_entry.translationCard()->translation();
        return collapsed(m_entry.text());
    case AskFamily::howToSay:
        if (!m_entry.express()->best())
            return std::nullopt;
        return m_entry.express()->best()->best;
    case AskFamily::answer: {
        const QList<AskWay> all = m_entry.answerCard()->ways();
        if (all.isEmpty())
            return std::nullopt;
        return all.first().english;
    }
    case AskFamily::grammar:
        if (!m_entry.grammarCard()->grammar()->hasResult())
            return std::nullopt;
        return collapsed(grammarText());
    default:
        return std::nullopt;
    }
}

// The alternatives are listed even when there is no best, so the first string of a how-to-say card
// is not necessarily its best.
QStringList AskEntryTexts::englishWays() const
{
    switch (m_entry.family().value_or(AskFamily::choice)) {
    case AskFamily::answer:
        return englishOf(m_entry.answerCard()->ways());
    case AskFamily::howToSay: {
        QStringList lines;
        if (m_entry.express()->best())
            lines.append(m_entry.express()->best()->best);
        lines.append(englishOf(m_entry.express()->alternatives()));
        return lines;
    }
    default:
        return {};
    }
}

// Works in three steps: the family picks the route kind and the result text, a blank result ends
// in none, and the latest follow-up turn is added if there is one. The done phase is required
// first, so a run still in progress is not passed on as context.
std::optional<AskPrevious> AskEntryTexts::previousContext() const
{
    if (!m_entry.request()->phase().is(AskPhase::Kind::done) || !m_entry.card())
        return std::nullopt;
    // Left unset here because each case below either assigns it or returns; a new case has to do
    // the same.
    RouteKind kind;
    QString result;
    switch (m_entry.card()->family()) {
    case AskFamily::translation:
        kind = RouteKind::translate;
        result = m_entry.translationCard()->translation().value_or(QString());
        break;
    case AskFamily::howToSay:
        kind = RouteKind::howToSay;
        result = AskPrevious::resultText(m_entry.express()->best() ? m_entry.express()->best()->best : QString(),
                                         englishOf(m_entry.express()->alternatives()));
        break;
    case AskFamily::answer:
        kind = RouteKind::ask;
        result =
            AskPrevious::resultText(m_entry.answerCard()->best() ? m_entry.answerCard()->best()->answer : QString(),
                                    englishOf(m_entry.answerCard()->ways()));
        break;
    case AskFamily::grammar:
        kind = RouteKind::check;
        result = m_entry.grammarCard()->grammar()->hasResult() ? collapsed(grammarText()) : QString();
        break;
    default:
        return std::nullopt;
    }
    // A missing translation or grammar result was turned into an empty string above, so this one
    // test rejects it together with text that is all whitespace.
    if (result.trimmed().isEmpty())
        return std::nullopt;
    // One round at most is passed on, the last in the thread. A thread without turns leaves it
    // none, even if a question is pending.
    std::optional<AskPrevious::Round> lastRound;
    if (const std::optional<FollowupThread> thread = m_entry.followup()->currentThread();
        thread && !thread->turns.isEmpty())
        lastRound = AskPrevious::Round(thread->turns.last().question, thread->turns.last().answerText());
    // A how-to-say question is represented by the subject its card holds, the other families by
    // the entry's text with whitespace collapsed.
    const QString text =
        m_entry.card()->family() == AskFamily::howToSay ? m_entry.card()->subject() : collapsed(m_entry.text());
    return AskPrevious(text, kind, result, std::move(lastRound));
}

// Asks for more than previousContext() in two families: a how-to-say card needs its best even if
// alternatives exist, and an answer needs its best and must not be off topic.
std::optional<FollowupContext> AskEntryTexts::followupContext() const
{
    if (!m_entry.request()->phase().is(AskPhase::Kind::done) || !m_entry.card())
        return std::nullopt;
    const QString general = QStringLiteral("general");
    switch (m_entry.card()->family()) {
    case AskFamily::translation:
        if (!m_entry.translationCard()->translation() || m_entry.translationCard()->translation()->isEmpty())
            return std::nullopt;
        return FollowupContext{FollowupKinds::translate, collapsed(m_entry.text()),
                               *m_entry.translationCard()->translation(), general};
    case AskFamily::howToSay: {
        const std::optional<ExpressBest>& best = m_entry.express()->best();
        if (!best)
            return std::nullopt;
        // The order is best, note, alternatives, then terms. joinedLines() drops an empty note,
        // but a term line holds at least the space between its two parts and is therefore kept.
        QStringList lines{best->best, best->note};
        lines.append(englishOf(m_entry.express()->alternatives()));
        for (const ExpressLine& term : m_entry.express()->terms())
            lines.append(term.english + u' ' + term.sub);
        return FollowupContext{QStringLiteral("express"), m_entry.card()->subject(), joinedLines(lines), general};
    }
    case AskFamily::answer: {
        if (!m_entry.answerCard()->best() || m_entry.answerCard()->best()->offTopic)
            return std::nullopt;
        QStringList lines{m_entry.answerCard()->best()->answer};
        lines.append(englishOf(m_entry.answerCard()->ways()));
        return FollowupContext{QStringLiteral("ask"), collapsed(m_entry.text()), joinedLines(lines), general};
    }
    case AskFamily::grammar: {
        if (!m_entry.grammarCard()->grammar()->hasResult())
            return std::nullopt;
        QString result = grammarText();
        // Line ends are first reduced to a bare \n and then widened. Widening directly would turn
        // an existing \r\n into \r\r\n; this way "a\r\nb\nc" becomes "a\r\nb\r\nc".
        if (m_entry.grammarCard()->grammar()->crlf()) {
            result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            result.replace(u'\n', QStringLiteral("\r\n"));
        }
        // The only family that sends its own scene in place of "general". The source is the text
        // the check was made for, clipped, and trimming takes outer whitespace off the result
        // again, including any that came from the edges.
        return FollowupContext{FollowupKinds::grammar,
                               WriteService::clipText(m_entry.grammarCard()->grammar()->check()->resultFor()),
                               result.trimmed(), rawValue(m_entry.grammarCard()->grammar()->scene())};
    }
    default:
        return std::nullopt;
    }
}

// Depends on the card alone and not on the phase, so a question is available before
// followupContext() has anything to give. Translation varies it by direction, grammar by whether
// the scene is email.
std::optional<QString> AskEntryTexts::followupDefault() const
{
    switch (m_entry.family().value_or(AskFamily::choice)) {
    case AskFamily::translation:
        return L::text(m_entry.translationCard()->toEnglish() ? QStringLiteral("followup.default.natural")
                                                              : QStringLiteral("followup.default.tone"));
    case AskFamily::howToSay:
        return L::text(QStringLiteral("followup.default.ways"));
    case AskFamily::answer:
        return L::text(QStringLiteral("followup.default.example"));
    case AskFamily::grammar:
        return L::text(m_entry.grammarCard()->grammar()->scene() == WriteScene::email
                           ? QStringLiteral("followup.default.subject")
                           : QStringLiteral("followup.default.naturalNow"));
    default:
        return std::nullopt;
    }
}

bool AskEntryTexts::followupLimitReached() const
{
    // This const method can still act on the model, because followup() returns a non-const
    // pointer. The sync precedes the reads so that the context and thread below are judged on the
    // synced state.
    m_entry.followup()->sync();
    if (!followupContext())
        return false;
    const std::optional<FollowupThread> thread = m_entry.followup()->currentThread();
    if (!thread)
        return false;
    // The pending question is not among the turns, so it is added here. With a limit of 3, two
    // turns and one pending question give 3 and the limit is reached.
    const qsizetype used = thread->turns.size() + (thread->pending ? 1 : 0);
    return used >= m_entry.followup()->roundsLimit();
}

// Each answered turn becomes two messages, the user's question and an assistant reply made of the
// answer and its English on separate lines. Unanswered turns are left out of both the thread and
// the count: three turns with one unanswered give 2 rounds and four messages.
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
    // Terms are taken in the caller's order, so what matters most has to come first: of 14 terms
    // the last three are dropped.
    for (qsizetype i = 0; i < terms.size() && i < maxTerms; ++i)
        termsJSON.push_back(typedText(terms.at(i).first, terms.at(i).second));
    return OrganizedThread{rounds, JSONValue::object({{QStringLiteral("thread"), JSONValue(std::move(threadJSON))},
                                                      {QStringLiteral("subject"), typedText(subject, subjectType)},
                                                      {QStringLiteral("terms"), JSONValue(std::move(termsJSON))}})};
}

// First makes sure that there is a card and an answered turn, then lets the family supply the
// English text, the subject with its type and the terms, and finally has organizedThread() build
// the payload. A family without usable English gives none.
std::optional<AskOrganizePayload> AskEntryTexts::organizePayload() const
{
    const std::optional<FollowupThread> thread = m_entry.followup()->currentThread();
    if (!thread || !m_entry.card())
        return std::nullopt;
    const bool answered = std::any_of(thread->turns.cbegin(), thread->turns.cend(),
                                      [](const FollowupTurn& turn) { return !turn.answer.isEmpty(); });
    if (!answered)
        return std::nullopt;

    QString english;
    QString subject;
    QString subjectType;
    QList<std::pair<QString, QString>> terms;
    switch (m_entry.card()->family()) {
    case AskFamily::translation: {
        const std::optional<QString> result = englishResult();
        if (!result || result->isEmpty())
            return std::nullopt;
        // The one text serves as both English and subject, and there are no terms. Without a term
        // type it counts as a sentence.
        english = subject = *result;
        subjectType = m_entry.translationCard()->termType().value_or(QStringLiteral("sentence"));
        break;
    }
    case AskFamily::answer: {
        // Ways come before the extra terms, so the first way is the subject and the ways are the
        // last to be lost to the term limit. Ways "a" and "b" with the term "c" give subject "a"
        // and terms "b" and "c". Without ways, the first extra term becomes the subject.
        QStringList lines = englishOf(m_entry.answerCard()->ways());
        if (m_entry.answerCard()->more()) {
            for (const AskTerm& term : m_entry.answerCard()->more()->terms)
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
        const std::optional<ExpressBest>& best = m_entry.express()->best();
        if (!best)
            return std::nullopt;
        // The express model supplies both the joined English and the typed terms, while the
        // subject is the best alone, a sentence unless it has a term type.
        english = m_entry.express()->englishText();
        subject = best->best;
        subjectType = best->termType.value_or(QStringLiteral("sentence"));
        terms = m_entry.express()->linesWithKind();
        break;
    }
    // Grammar entries end here too: they can have follow-ups, but their threads are not organised
    // into notes.
    default:
        return std::nullopt;
    }

    // Dereferenced below without a test because the check for an answered turn above uses the same
    // condition by which organizedThread() counts rounds. The two conditions must stay in step.
    std::optional<OrganizedThread> organized = organizedThread(thread->turns, subject, subjectType, terms);
    AskOrganizePayload organize;
    organize.english = english;
    organize.source =
        m_entry.card()->family() == AskFamily::howToSay ? m_entry.card()->subject() : collapsed(m_entry.text());
    organize.rounds = organized->rounds;
    organize.payload = std::move(organized->payload);
    return organize;
}

} // namespace vantrop
