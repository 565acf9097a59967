/*
 * Holds one check result with the text it belongs to and derives the displayed data from them on
 * request. Applying a result first drops ranges that do not fit, then may build a word diff and a
 * list that ties each hunk to a change. Undoing is stored only as a set of reverted hunks; undone
 * changes, the final text and the record are computed from it. The generation number advances with
 * every new result or reset, so saves still running for an earlier one can tell that they are
 * stale.
 */
#include "app/write/WriteResultModel.h"

#include "app/ui/LanguageWatch.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/TextHelpers.h"
#include "core/writing/TextScript.h"
#include "core/writing/WriteService.h"
#include "core/writing/WritingRecord.h"

#include <QVariantMap>

#include <algorithm>

namespace vantrop {

namespace {

// Puts single spaces between the words, so texts that differ only in their white space compare
// equal.
QString whitespaceNormal(QStringView text)
{
    return splitWords(text).join(QLatin1Char(' '));
}

// The caller passes the index because a change does not carry its own position, and a filtered
// list must still report positions in the full list.
QVariantMap changeItem(int index, const WriteChange& change)
{
    QStringList codes;
    for (const WritePoint& point : change.points)
        codes.append(point.code);
    return {{QStringLiteral("index"), index},
            {QStringLiteral("from"), change.from},
            {QStringLiteral("to"), change.to},
            {QStringLiteral("kind"), change.kind},
            {QStringLiteral("note"), change.note},
            {QStringLiteral("severity"), change.severity},
            {QStringLiteral("group"), change.group.value_or(-1)},
            {QStringLiteral("outputStart"), change.outputRange ? change.outputRange->start : -1},
            {QStringLiteral("outputEnd"), change.outputRange ? change.outputRange->end : -1},
            {QStringLiteral("codes"), codes}};
}

// The result with every range checked against the texts it indexes: a change range that does not fit is dropped,
// and so is a group whose ranges do not fit.
WriteResult withFittingRanges(WriteResult result, qsizetype checkedSize)
{
    const qsizetype correctedSize = result.corrected.size();
    for (WriteChange& change : result.changes) {
        // The two ranges are dropped independently, so a change may keep one without the other.
        // Draft ranges index the clipped text that was checked, not the whole text.
        if (change.draftRange && !change.draftRange->fits(checkedSize))
            change.draftRange.reset();
        if (change.outputRange && !change.outputRange->fits(correctedSize))
            change.outputRange.reset();
    }
    // A group's ranges are not optional, so the whole group goes. Changes that name it keep their
    // group number, which may then match no group.
    result.groups.removeIf([&](const WriteGroup& group) {
        return !group.draftRange.fits(checkedSize) || !group.outputRange.fits(correctedSize);
    });
    return result;
}

} // namespace

WriteResultModel::WriteResultModel(UserDefaults* defaults, QObject* parent)
    : QObject(parent), m_saves(new WriteSaves(*this, defaults)), m_whyPanel(new WhyPanel(defaults, this))
{
    for (auto signal :
         {&WriteResultModel::resultChanged, &WriteResultModel::segmentsChanged, &WriteResultModel::revertedChanged})
        connect(this, signal, this, &WriteResultModel::changed);
    for (auto signal :
         {&WriteSaves::keptChanged, &WriteSaves::keepingChanged, &WriteSaves::starredChanged,
          &WriteSaves::starringChanged, &WriteSaves::savedSentencesChanged, &WriteSaves::savingSentencesChanged})
        connect(m_saves, signal, this, &WriteResultModel::changed);
    connect(m_whyPanel, &WhyPanel::whyOpenChanged, this, &WriteResultModel::changed);
    // Forwarding goes one way: WriteSaves::changed is not among the sources connected above, so
    // the two do not call each other in a loop.
    connect(this, &WriteResultModel::changed, m_saves, &WriteSaves::changed);
    connect(this, &WriteResultModel::resultChanged, this, &WriteResultModel::noticeChanged);
    // The notice is translated text, so it must be read again when the interface language changes,
    // even with the same result.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &WriteResultModel::noticeChanged);
}

WriteResultModel::~WriteResultModel() = default;

QString WriteResultModel::resultModeName() const
{
    return rawValue(m_resultMode);
}

void WriteResultModel::clearPerResult()
{
    // Callers have already replaced or removed the result and its diff by now, so slots that react
    // to these signals do not see the old ones.
    const bool hadReverted = !m_reverted.isEmpty();
    m_reverted.clear();
    if (hadReverted)
        Q_EMIT revertedChanged();
    m_saves->clear();
}

void WriteResultModel::reset()
{
    // Advances even when there is nothing to clear, and before the saves are emptied, so a running
    // save finds a different number when it resumes.
    ++m_generation;
    // Read before anything is cleared, so that resetting an empty model sends no result signals.
    const bool had = m_result.has_value() || !m_resultFor.isEmpty() || m_diff.has_value();
    m_result.reset();
    m_resultFor.clear();
    m_diff.reset();
    m_hunkOwner.clear();
    clearPerResult();
    if (had) {
        Q_EMIT resultChanged();
        Q_EMIT segmentsChanged();
    }
}

void WriteResultModel::apply(WriteResult result, QString text, WriteMode mode)
{
    // Ranges and the diff refer to this clipped part, while m_resultFor keeps the whole text so
    // that finalText() can add the rest back.
    const QString checked = WriteService::clipText(text);
    m_result = withFittingRanges(std::move(result), checked.size());
    m_resultFor = std::move(text);
    m_resultMode = mode;
    m_recordId = uuidV7String();
    ++m_generation;

    const QString language = m_result->language.toLower();
    // Without a known language the text itself decides: a script mix of zero counts as English.
    if (language == QLatin1String("und"))
        m_isEnglish = textScriptMix(checked) == 0;
    else
        m_isEnglish = m_result->isEnglish();

    // Other results get no diff and no hunk owners, so their changes cannot be undone one by one
    // and finalText() uses the corrected text as a whole.
    if (mode == WriteMode::fix && m_isEnglish && !m_result->changes.isEmpty()) {
        m_diff.emplace(checked, m_result->corrected);
        // Runs parallel to the diff's hunks: the entry at a hunk's position names the change that
        // owns it. Diff and owners must be replaced together.
        m_hunkOwner = m_diff->changeIndexes(m_result->changes);
    } else {
        m_diff.reset();
        m_hunkOwner.clear();
    }
    // Old hunk and change indexes would point into the new result, so they go before the signals
    // make views read it.
    clearPerResult();
    Q_EMIT resultChanged();
    Q_EMIT segmentsChanged();
}

void WriteResultModel::takeMarks(const WriteResultModel& source)
{
    if (!m_result)
        return;
    QSet<int> reverted;
    // The owner list has one entry per hunk and is empty without a diff, in which case no reverted
    // hunk is taken over.
    for (const int hunk : source.m_reverted)
        if (hunk >= 0 && hunk < m_hunkOwner.size())
            reverted.insert(hunk);
    // The marks replace the present ones rather than being merged with them, and equal sets send
    // no signal.
    if (reverted != m_reverted) {
        m_reverted = std::move(reverted);
        Q_EMIT revertedChanged();
        Q_EMIT segmentsChanged();
    }
    m_saves->takeKept(*source.m_saves, m_result->changes.size());
}

bool WriteResultModel::isClean() const
{
    return m_result && m_resultMode == WriteMode::fix && m_isEnglish && m_result->changes.isEmpty() &&
           whitespaceNormal(m_result->corrected) == whitespaceNormal(m_resultFor);
}

std::optional<QString> WriteResultModel::notice() const
{
    if (!m_result)
        return std::nullopt;
    // Measured on the whole text and tested first, so a text that is both too long and truncated
    // shows only this note. The number in the message is written out separately from maxUnits, so
    // the two must be changed together.
    if (m_resultFor.size() > WriteService::maxUnits)
        return L::text(QStringLiteral("check.partial"), {{QStringLiteral("max"), QStringLiteral("2000")}});
    if (m_result->truncated)
        return L::text(QStringLiteral("check.truncated"));
    return std::nullopt;
}

QList<int> WriteResultModel::hunks(int change) const
{
    QList<int> owned;
    // With owners {0, 2, 0}, change 0 owns hunks 0 and 2, change 2 owns hunk 1, and change 1 owns
    // none.
    for (qsizetype i = 0; i < m_hunkOwner.size(); ++i)
        if (m_hunkOwner[i] == change)
            owned.append(static_cast<int>(i));
    return owned;
}

bool WriteResultModel::isUndone(int change) const
{
    const QList<int> owned = hunks(change);
    // all_of is true for an empty list, so without the first test a change that owns no hunks
    // would count as undone.
    return !owned.isEmpty() &&
           std::all_of(owned.begin(), owned.end(), [this](int hunk) { return m_reverted.contains(hunk); });
}

QSet<int> WriteResultModel::undoneChanges() const
{
    QSet<int> undone;
    if (!m_result)
        return undone;
    for (int c = 0; c < m_result->changes.size(); ++c)
        if (isUndone(c))
            undone.insert(c);
    return undone;
}

void WriteResultModel::toggleUndo(int change)
{
    const QList<int> owned = hunks(change);
    if (owned.isEmpty())
        return;
    // A partly reverted change is first reverted completely. If it owns hunks 0 and 2 and only 0
    // is reverted, the first call adds 2 and the second removes both.
    if (isUndone(change)) {
        for (const int hunk : owned)
            m_reverted.remove(hunk);
    } else {
        for (const int hunk : owned)
            m_reverted.insert(hunk);
    }
    Q_EMIT revertedChanged();
    Q_EMIT segmentsChanged();
}

std::optional<QString> WriteResultModel::finalText() const
{
    if (!m_result)
        return std::nullopt;
    // The corrected text may still differ in white space here, so returning the original keeps the
    // user's own spacing and line breaks.
    if (isClean())
        return m_resultFor;
    const QString body = m_diff ? m_diff->revert(m_reverted) : m_result->corrected;
    // Clipping again finds where the unchecked tail starts. If clipText() keeps 1990 of 2100
    // units, the last 110 are appended unchanged; if it keeps them all, the tail is empty.
    const qsizetype checked = WriteService::clipText(m_resultFor).size();
    return body + m_resultFor.mid(checked);
}

QList<std::pair<int, WriteChange>> WriteResultModel::visibleChanges() const
{
    QList<std::pair<int, WriteChange>> visible;
    if (!m_result)
        return visible;
    const QString whole = m_diff ? QString() : whitespaceNormal(m_resultFor);
    for (int c = 0; c < m_result->changes.size(); ++c) {
        const WriteChange& change = m_result->changes[c];
        // With a diff no change is filtered out. Without one, a change whose source is the whole
        // text would only repeat the result.
        if (!m_diff && whitespaceNormal(change.from) == whole)
            continue;
        // The original index is kept, so the list may skip numbers; hunks() and isUndone() expect
        // these indexes.
        visible.append({c, change});
    }
    return visible;
}

QList<SentenceGroups::Section> WriteResultModel::sections() const
{
    if (!m_result)
        return {};
    QList<int> indexes;
    for (const auto& [index, change] : visibleChanges())
        indexes.append(index);
    return SentenceGroups::sections(*m_result, indexes);
}

std::optional<JSONValue> WriteResultModel::recordJSON(WriteScene scene, const std::optional<QString>& app) const
{
    const std::optional<QString> output = finalText();
    // The output reflects the current undo state, so a record made after toggleUndo() differs from
    // one made before it.
    if (!m_result || !output || output->isEmpty())
        return std::nullopt;
    // The record id is created once in apply(), so records built repeatedly for the same result
    // share it.
    const QString text = makeRecordJSON(*m_result, undoneChanges(), m_resultFor, *output, m_resultMode, scene, app,
                                        std::nullopt, m_recordId);
    try {
        return JSONParser::parse(text);
    } catch (const std::exception&) {
        // Text that does not parse is reported as no record, and callers then stop the save they
        // were about to start.
        return std::nullopt;
    }
}

// ---- view items ----

QVariantList WriteResultModel::changeItems() const
{
    QVariantList items;
    if (!m_result)
        return items;
    for (int c = 0; c < m_result->changes.size(); ++c)
        items.append(changeItem(c, m_result->changes[c]));
    return items;
}

QVariantList WriteResultModel::visibleChangeItems() const
{
    QVariantList items;
    for (const auto& [index, change] : visibleChanges())
        items.append(changeItem(index, change));
    return items;
}

QVariantList WriteResultModel::segmentItems() const
{
    QVariantList items;
    if (!m_diff)
        return items;
    const QList<DiffHunk>& hunkList = m_diff->hunks();
    for (const DiffSegment& segment : m_diff->segments()) {
        // A negative hunk marks text that is the same on both sides.
        if (segment.hunk < 0) {
            items.append(QVariantMap{{QStringLiteral("text"), segment.text}, {QStringLiteral("hunk"), -1}});
            continue;
        }
        const DiffHunk& hunk = hunkList[segment.hunk];
        // A hunk carries both wordings and its state, so its plain text is left empty.
        items.append(QVariantMap{{QStringLiteral("text"), QString()},
                                 {QStringLiteral("hunk"), segment.hunk},
                                 {QStringLiteral("oldText"), hunk.oldText},
                                 {QStringLiteral("newText"), hunk.newText},
                                 {QStringLiteral("change"), m_hunkOwner.value(segment.hunk, -1)},
                                 {QStringLiteral("reverted"), m_reverted.contains(segment.hunk)}});
    }
    return items;
}

QVariantList WriteResultModel::revertedItems() const
{
    // A set has no fixed order; sorting gives views a stable list.
    return sortedItems(m_reverted);
}

QVariantList WriteResultModel::undoneItems() const
{
    return sortedItems(undoneChanges());
}

QVariantList WriteResultModel::sectionItems() const
{
    QVariantList items;
    if (!m_result)
        return items;
    // Computed once for all sections, since each call scans the hunks of every change.
    const QSet<int> undone = undoneChanges();
    for (const SentenceGroups::Section& section : sections()) {
        QVariantList changes;
        for (const int change : section.changes)
            changes.append(change);
        // A section without a group has only these two keys; the sentence keys are added below
        // when there is one.
        QVariantMap item{{QStringLiteral("group"), -1}, {QStringLiteral("changes"), changes}};
        if (section.group) {
            const WriteGroup& group = *section.group;
            item.insert(QStringLiteral("group"), group.group);
            item.insert(QStringLiteral("sentence"), group.sentence);
            item.insert(QStringLiteral("correctedText"), SentenceGroups::correctedText(group, *m_result));
            // Depends on what is undone, so the sections can change while the result stays the
            // same.
            item.insert(QStringLiteral("keptSentence"), SentenceGroups::keptSentence(group, *m_result, undone));
            item.insert(QStringLiteral("meaning"), SentenceGroups::meaning(group, *m_result));
        }
        items.append(item);
    }
    return items;
}

} // namespace vantrop
