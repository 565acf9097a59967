/*
 * Keeps the state of one grammar check and maps its result back onto the text the user typed.
 * request() normalises and trims the text and fixes the mode and key of the check; showResult()
 * stores the answer with the edges and line-break style taken off before; handBackText() puts both
 * back. Whether there is a result depends on the phase and on the result model together, so a
 * change of either leads to updateHasResult(). GrammarRecordCache builds the saved record from a
 * card that has a result.
 */
#include "app/cards/GrammarModel.h"

#include "core/foundation/RawEnum.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/NativeText.h"
#include "core/writing/WriteService.h"
#include "core/writing/WritingRecord.h"

namespace vantrop {

namespace {

// The scalar that ends just before `end`, and its first unit.
std::pair<char32_t, qsizetype> scalarBefore(QStringView text, qsizetype end)
{
    // Needs end >= 1. A surrogate pair is taken as one scalar: with "a" followed by a pair, end 3
    // gives the pair's scalar and start 1. A lone surrogate is returned as its own unit.
    const QChar last = text[end - 1];
    if (last.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[end - 2], last), end - 2};
    return {last.unicode(), end - 1};
}

} // namespace

WhitespaceEdges whitespaceEdges(QStringView text)
{
    // White_Space scalars all lie in the BMP, so a surrogate is never white space.
    qsizetype lead = 0;
    while (lead < text.size() && isWhitespace(text[lead].unicode()))
        ++lead;
    qsizetype trail = text.size();
    // Stopping at lead keeps the two edges from overlapping. For " a\n" lead is 1 and trail moves
    // from 3 to 2, giving " " and "\n"; for two spaces lead is already 2, so the trailing edge is
    // empty.
    while (trail > lead) {
        const auto [scalar, start] = scalarBefore(text, trail);
        if (!isWhitespace(scalar))
            break;
        trail = start;
    }
    return {text.first(lead).toString(), text.sliced(trail).toString()};
}

GrammarModel::GrammarModel(UserDefaults* defaults, QObject* parent)
    : QObject(parent), m_check(new WriteResultModel(defaults, this))
{
    connect(m_check, &WriteResultModel::changed, this, &GrammarModel::checkChanged);
    connect(m_check, &WriteResultModel::resultChanged, this, &GrammarModel::updateHasResult);
}

QString GrammarModel::modeName() const
{
    return rawValue(m_mode);
}

void GrammarModel::setMode(WriteMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

QString GrammarModel::sceneName() const
{
    return rawValue(m_scene);
}

void GrammarModel::setScene(WriteScene scene)
{
    if (m_scene == scene)
        return;
    m_scene = scene;
    Q_EMIT sceneChanged();
}

void GrammarModel::setPhase(Phase phase)
{
    // Failed is entered through setFailed(), which also brings the text; any other phase clears
    // it.
    Q_ASSERT(phase != Phase::Failed);
    if (m_phase == phase && m_failureText.isEmpty())
        return;
    m_phase = phase;
    m_failureText.clear();
    Q_EMIT phaseChanged();
    updateHasResult();
}

void GrammarModel::setFailed(QString text)
{
    // A different text while already Failed is announced again, since failureText shares the
    // phaseChanged signal.
    if (m_phase == Phase::Failed && m_failureText == text)
        return;
    m_phase = Phase::Failed;
    m_failureText = std::move(text);
    Q_EMIT phaseChanged();
    updateHasResult();
}

void GrammarModel::setShowMarks(bool show)
{
    if (m_showMarks == show)
        return;
    m_showMarks = show;
    Q_EMIT showMarksChanged();
}

void GrammarModel::setInputHeight(qreal height)
{
    if (qFuzzyCompare(m_inputHeight, height))
        return;
    m_inputHeight = height;
    Q_EMIT inputHeightChanged();
}

bool GrammarModel::hasResult() const
{
    return m_phase == Phase::Done && m_check->hasResult();
}

void GrammarModel::updateHasResult()
{
    // m_hasResult holds the last announced value, so the signal is emitted only when the answer
    // flips, whichever of the two sources changed.
    const bool now = hasResult();
    if (now == m_hasResult)
        return;
    m_hasResult = now;
    Q_EMIT hasResultChanged();
}

void GrammarModel::showResult(WriteResult result, QString text, WriteMode mode, QString key, WhitespaceEdges edges,
                              bool crlf)
{
    m_check->apply(std::move(result), std::move(text), mode);
    m_resultKey = std::move(key);
    m_edges = std::move(edges);
    m_crlf = crlf;
    // The phase is set last, so a handler of phaseChanged finds the key, edges and line-break
    // style of this result.
    setPhase(Phase::Done);
}

std::optional<GrammarRequest> GrammarModel::request(const QString& text, const std::optional<QString>& native) const
{
    GrammarRequest request;
    request.unified = text;
    request.unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    request.text = trimmed(request.unified);
    if (request.text.isEmpty())
        return std::nullopt;
    request.clipped = WriteService::clipText(request.text);
    // Only the request switches from fix to natural; the card's own mode stays as picked. The key
    // below is built from the switched mode.
    request.mode =
        m_mode == WriteMode::fix && NativeText::looksNative(request.clipped, native) ? WriteMode::natural : m_mode;
    request.scene = m_scene;
    request.key = WriteService::cacheKey(request.clipped, request.mode, request.scene);
    // Read from the original text, because unified no longer holds any "\r\n". For " hi\r\n"
    // unified is " hi\n", text is "hi" and crlf is true.
    request.crlf = text.contains(QStringLiteral("\r\n"));
    return request;
}

void GrammarModel::showResult(const GrammarRequest& request, WriteResult result)
{
    m_check->apply(std::move(result), request.text, request.mode);
    m_resultKey = request.key;
    // Taken from unified and not from request.text, whose ends are already trimmed.
    m_edges = whitespaceEdges(request.unified);
    m_crlf = request.crlf;
    // Must follow apply(), as isEnglish() is asked about the result just applied.
    if (!m_check->isEnglish() && m_mode == WriteMode::fix)
        setMode(WriteMode::natural);
    setPhase(Phase::Done);
}

std::optional<QString> GrammarModel::handBackText() const
{
    const std::optional<QString> body = m_check->finalText();
    if (!hasResult() || !body)
        return std::nullopt;
    QString text = m_edges.lead + *body + m_edges.trail;
    if (m_crlf) {
        // Existing "\r\n" is first reduced to "\n", or the second step would make "\r\r\n" of it.
        // "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    }
    return text;
}

void GrammarModel::addTextView(QObject* view)
{
    if (!view)
        return;
    // Drops destroyed views and an earlier entry of this view, so each view is listed once, the
    // last added at the end.
    m_textViews.removeIf([view](const QPointer<QObject>& held) { return !held || held == view; });
    m_textViews.append(view);
}

QList<QObject*> GrammarModel::textViews() const
{
    QList<QObject*> views;
    for (const QPointer<QObject>& held : m_textViews)
        if (held)
            views.append(held.data());
    return views;
}

std::optional<QString> GrammarRecordCache::record(const GrammarModel& grammar, const QString& draft,
                                                  const QString& output, const CaptureSource& source)
{
    if (!grammar.hasResult())
        return std::nullopt;
    const QString key = grammar.resultKey() + QLatin1Char('|') + output;
    // m_json is tested as well, so a matching key without a stored record leads to a new build.
    if (m_key == key && m_json)
        return m_json;
    // The id depends on the result key alone. If an undo changes the output from "A" to "B", the
    // record is rebuilt but keeps its id.
    if (m_id.isEmpty() || m_resultKey != grammar.resultKey()) {
        m_id = uuidV7String();
        m_resultKey = grammar.resultKey();
    }
    const WriteResultModel& check = *grammar.check();
    m_json = makeRecordJSON(*check.result(), check.undoneChanges(), draft, output, check.resultMode(), grammar.scene(),
                            source.app, source.host, m_id);
    m_key = key;
    return m_json;
}

} // namespace vantrop
