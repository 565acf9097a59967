/*
 * Holds the state of one express card, filled in two stages, and renders it as joined English,
 * labelled lines or plain text. begin() must come first; then applyMore() or markFailed() ends the
 * pending state. The private setters signal only real changes, so a view is not told about values
 * that stayed the same. Gestures are passed to the owner's closures after a check, and the owner
 * reports a finished save back through setBestSaved() or markLineSaved().
 */
#include "app/cards/ExpressModel.h"

#include <QSet>

namespace vantrop {

namespace {

// The empty test is required, since back() may not be called on an empty string.
bool endsWithAny(const QString& text, QStringView marks)
{
    return !text.isEmpty() && marks.contains(text.back());
}

// Counts the steps from blank to non-blank, so repeated or outer blanks add nothing, while a
// free-standing dash counts as a word: "well - yes" gives 3.
int wordCount(const QString& text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

template <typename T> QVariantList toVariants(const QList<T>& values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T& value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

} // namespace

// Filtering is finished before joining, so a dropped last line leaves no separator behind.
// "Sure!", " sure! ", "no way", "" and "ok" become "Sure! no way; ok"; of repeats the first
// spelling is kept.
QString joinEnglishLines(const QStringList& lines)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString folded = trimmed.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        kept.append(trimmed);
    }
    QString joined;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        joined += kept[i];
        if (i + 1 < kept.size())
            joined += endsWithAny(kept[i], u".!?\u2026") ? QStringLiteral(" ") : QStringLiteral("; ");
    }
    return joined;
}

// A single word stays "word" whatever its ending, so "Stop!" is a word and "Stop it!" a sentence.
// An ellipsis does not end a sentence here, so "Go on…" is a phrase. Empty text has no words and
// also gives "word".
QString englishLineKind(const QString& text)
{
    const int words = wordCount(text);
    if (words < 2)
        return QStringLiteral("word");
    if (words <= 5)
        return endsWithAny(text, u".!?") ? QStringLiteral("sentence") : QStringLiteral("phrase");
    return QStringLiteral("sentence");
}

ExpressModel::ExpressModel(QObject* parent) : QObject(parent) {}

QVariantList ExpressModel::alternativeItems() const
{
    return toVariants(m_alternatives);
}

QVariantList ExpressModel::termItems() const
{
    return toVariants(m_terms);
}

// The owner's actions are kept, so the emptied card can be filled again without connecting it
// anew.
void ExpressModel::reset()
{
    setBest(std::nullopt);
    setAsked({});
    setAlternatives({});
    setTerms({});
    setTip({});
    setPending(false);
    setFailed(false);
    setBestSaved(false);
}

void ExpressModel::begin(ExpressBest best, QString asked)
{
    setBest(std::move(best));
    setAsked(std::move(asked));
    setAlternatives({});
    setTerms({});
    setTip({});
    setPending(true);
    setFailed(false);
    setBestSaved(false);
}

// Builds both lists completely before storing them, so each list signals once at most. Each line
// gets a new id, and lines are compared by id as well, so applying the same reply twice replaces
// the lines and loses their saved marks.
void ExpressModel::applyMore(const ExpressMore& more)
{
    if (!m_best)
        return;
    const QString bestKey = ExpressService::cacheKey(m_best->best);
    const QString meaning = askedText();
    QList<ExpressLine> alternatives;
    for (const ExpressAlternative& alternative : more.alternatives) {
        // The limit counts kept lines, not received ones: if the first of four alternatives
        // repeats the best phrasing, the other three all fit.
        if (alternatives.size() == maxAlternatives)
            break;
        if (ExpressService::cacheKey(alternative.english).compare(bestKey, Qt::CaseInsensitive) == 0)
            continue;
        // The asked text becomes the meaning of every alternative, as each is another answer to
        // the same question.
        alternatives.append({QUuid::createUuid(), alternative.english, alternative.tag, meaning, false});
    }
    QList<ExpressLine> terms;
    // first() needs a count within the list, hence the minimum: two terms give 2, five give 3. The
    // gloss serves both as the shown second text and as the meaning to save.
    for (const ExpressTerm& term : more.terms.first(std::min<qsizetype>(more.terms.size(), maxTerms)))
        terms.append({QUuid::createUuid(), term.english, term.chinese, term.chinese, false});
    setAlternatives(std::move(alternatives));
    setTerms(std::move(terms));
    setTip(more.tip);
    setPending(false);
}

void ExpressModel::markFailed()
{
    setPending(false);
    setFailed(true);
}

// Line ids are copied with the lines, so an id from the source card finds the same line here. The
// best phrasing, the asked text and the best phrasing's saved mark stay this card's own; later
// changes in the source do not follow.
void ExpressModel::takeMore(const ExpressModel& source)
{
    setAlternatives(source.m_alternatives);
    setTerms(source.m_terms);
    setTip(source.m_tip);
    setPending(false);
    setFailed(source.m_failed);
}

void ExpressModel::setBestSaved(bool saved)
{
    if (m_bestSaved == saved)
        return;
    m_bestSaved = saved;
    Q_EMIT bestSavedChanged();
}

bool ExpressModel::markLineSaved(const QUuid& id)
{
    // Pairs each list with its signal, so that only the list holding the line is announced.
    for (auto [lines, changed] : {std::pair{&m_alternatives, &ExpressModel::alternativesChanged},
                                  std::pair{&m_terms, &ExpressModel::termsChanged}}) {
        for (ExpressLine& line : *lines) {
            if (line.id != id)
                continue;
            // exchange() sets the mark and returns the old one. The first call gets false and
            // signals; a repeated call gets true, stays silent and still reports the line as
            // found.
            if (!std::exchange(line.saved, true))
                Q_EMIT(this->*changed)();
            return true;
        }
    }
    return false;
}

// Returns a copy, which stays valid when the lists are replaced later.
std::optional<ExpressLine> ExpressModel::line(const QUuid& id) const
{
    for (const QList<ExpressLine>* lines : {&m_alternatives, &m_terms}) {
        for (const ExpressLine& line : *lines) {
            if (line.id == id)
                return line;
        }
    }
    return std::nullopt;
}

QString ExpressModel::askedText() const
{
    return m_best && !m_best->ask.isEmpty() ? m_best->ask : m_asked;
}

QString ExpressModel::englishText() const
{
    if (!m_best)
        return {};
    QStringList lines{m_best->best};
    for (const QList<ExpressLine>* list : {&m_alternatives, &m_terms}) {
        for (const ExpressLine& line : *list)
            lines.append(line.english);
    }
    return joinEnglishLines(lines);
}

// The best phrasing is left out and repeats are kept, unlike in englishText().
QList<std::pair<QString, QString>> ExpressModel::linesWithKind() const
{
    QList<std::pair<QString, QString>> pairs;
    for (const QList<ExpressLine>* list : {&m_alternatives, &m_terms}) {
        for (const ExpressLine& line : *list)
            pairs.append({line.english, englishLineKind(line.english)});
    }
    return pairs;
}

// Optional parts vanish together with their headings and brackets: a line "See you" with the tag
// "casual" gives "- See you [casual]", and without a tag just "- See you".
QString ExpressModel::copyText() const
{
    if (!m_best)
        return {};
    QStringList lines;
    lines.append(QStringLiteral("Best: ") + m_best->best +
                 (m_best->note.isEmpty() ? QString() : QStringLiteral(" (") + m_best->note + u')'));
    if (!m_alternatives.isEmpty()) {
        lines.append(QStringLiteral("Other ways to say it:"));
        for (const ExpressLine& line : m_alternatives)
            lines.append(QStringLiteral("- ") + line.english +
                         (line.sub.isEmpty() ? QString() : QStringLiteral(" [") + line.sub + u']'));
    }
    if (!m_terms.isEmpty()) {
        lines.append(QStringLiteral("Key words:"));
        for (const ExpressLine& line : m_terms)
            lines.append(QStringLiteral("- ") + line.english +
                         (line.sub.isEmpty() ? QString() : QStringLiteral(" = ") + line.sub));
    }
    if (!m_tip.isEmpty())
        lines.append(QStringLiteral("Tip: ") + m_tip);
    return lines.join(u'\n');
}

void ExpressModel::speak(const QString& english)
{
    if (m_actions.speak)
        m_actions.speak(english);
}

void ExpressModel::copyBest()
{
    if (m_best && m_actions.copy)
        m_actions.copy(m_best->best);
}

// The saved mark is not set here; it waits for the owner to report success, so a failed save can
// be tried again.
void ExpressModel::saveBest()
{
    if (m_best && !m_bestSaved && m_actions.saveBest)
        m_actions.saveBest();
}

void ExpressModel::save(const QString& lineId)
{
    // A text that is no valid id parses to the null id, which matches no line built by
    // applyMore(), so nothing is saved.
    const QUuid id(lineId);
    const std::optional<ExpressLine> found = line(id);
    if (found && !found->saved && m_actions.save)
        m_actions.save(id);
}

void ExpressModel::setAlternatives(QList<ExpressLine> lines)
{
    // The comparison covers ids and saved marks too, so lists with equal texts but new ids still
    // count as a change.
    if (m_alternatives == lines)
        return;
    m_alternatives = std::move(lines);
    Q_EMIT alternativesChanged();
}

void ExpressModel::setTerms(QList<ExpressLine> lines)
{
    if (m_terms == lines)
        return;
    m_terms = std::move(lines);
    Q_EMIT termsChanged();
}

void ExpressModel::setTip(QString tip)
{
    if (m_tip == tip)
        return;
    m_tip = std::move(tip);
    Q_EMIT tipChanged();
}

void ExpressModel::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    Q_EMIT pendingChanged();
}

void ExpressModel::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    Q_EMIT failedChanged();
}

void ExpressModel::setAsked(QString asked)
{
    if (m_asked == asked)
        return;
    m_asked = std::move(asked);
    Q_EMIT askedChanged();
}

void ExpressModel::setBest(std::optional<ExpressBest> best)
{
    if (m_best == best)
        return;
    m_best = std::move(best);
    Q_EMIT bestChanged();
}

} // namespace vantrop
