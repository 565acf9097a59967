/*
 * Recomputes the meaning line and its star whenever the model reports a change or another model is
 * set, and signals only when one of the three values differs.
 */
#include "app/write/ResultLines.h"

#include "app/write/SentenceStarState.h"
#include "app/write/WriteResultModel.h"
#include "core/writing/SentenceGroups.h"

namespace vantrop {

ResultLines::ResultLines(QObject* parent) : QObject(parent) {}

void ResultLines::setCheck(WriteResultModel* check)
{
    if (check == m_check)
        return;
    // Without this the previous model's changes would still trigger a refresh here.
    disconnect(m_connection);
    m_check = check;
    if (check)
        m_connection = connect(check, &WriteResultModel::changed, this, &ResultLines::refresh);
    Q_EMIT checkChanged();
    refresh();
}

void ResultLines::refresh()
{
    // The locals start at their empty values, so a null model or one without a result clears what
    // was shown before.
    QString meaning;
    bool offered = false;
    QVariantMap star = noSentenceStar();
    if (m_check && m_check->result()) {
        const WriteResult& result = *m_check->result();
        meaning = result.meaning;
        if (const std::optional<WriteGroup> group = result.singleGroup(); group && !m_check->isClean()) {
            offered = !SentenceGroups::ordinals(*group, result, m_check->undoneChanges()).isEmpty();
            if (offered)
                star = sentenceStarState(*m_check, *group);
        }
    }
    if (meaning == m_meaning && offered == m_starOffered && star == m_star)
        return;
    m_meaning = meaning;
    m_starOffered = offered;
    m_star = star;
    Q_EMIT linesChanged();
}

} // namespace vantrop
