#include "app/write/WriteResultModel.h"

#include "app/ui/LanguageWatch.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/UserDefaults.h"
#include "core/writing/TextScript.h"
#include "core/writing/WriteService.h"
#include "core/writing/WritingRecord.h"

#include <QPointer>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>

namespace vantrop {

namespace {

bool keepHintShown = false; // process-wide, main thread only

QString whitespaceNormal(QStringView text)
{
    return splitWords(text).join(QLatin1Char(' '));
}

QVariantList sortedItems(const QSet<int>& set)
{
    QList<int> values(set.begin(), set.end());
    std::sort(values.begin(), values.end());
    QVariantList items;
    items.reserve(values.size());
    for (const int value : values)
        items.append(value);
    return items;
}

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
        if (change.draftRange && !change.draftRange->fits(checkedSize))
            change.draftRange.reset();
        if (change.outputRange && !change.outputRange->fits(correctedSize))
            change.outputRange.reset();
    }
    result.groups.removeIf([&](const WriteGroup& group) {
        return !group.draftRange.fits(checkedSize) || !group.outputRange.fits(correctedSize);
    });
    return result;
}

} // namespace

WriteResultModel::WriteResultModel(UserDefaults* defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    m_whyOpen = readFlag(whyOpenKey); // after every member is built
    for (auto signal :
         {&WriteResultModel::resultChanged, &WriteResultModel::segmentsChanged, &WriteResultModel::revertedChanged,
          &WriteResultModel::keptChanged, &WriteResultModel::keepingChanged, &WriteResultModel::starredChanged,
          &WriteResultModel::starringChanged, &WriteResultModel::savedSentencesChanged,
          &WriteResultModel::savingSentencesChanged, &WriteResultModel::whyOpenChanged})
        connect(this, signal, this, &WriteResultModel::changed);
    connect(this, &WriteResultModel::resultChanged, this, &WriteResultModel::noticeChanged);
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &WriteResultModel::noticeChanged);
}

WriteResultModel::~WriteResultModel() = default;

QString WriteResultModel::resultModeName() const
{
    return rawValue(m_resultMode);
}

bool WriteResultModel::readFlag(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    return m_defaults ? m_defaults->boolValue(name) : m_localFlags.value(name, false);
}

void WriteResultModel::writeFlag(const char* key, bool value)
{
    const QString name = QString::fromLatin1(key);
    if (m_defaults)
        m_defaults->setBool(name, value);
    else
        m_localFlags.insert(name, value);
}

void WriteResultModel::clearPerResult()
{
    const bool hadReverted = !m_reverted.isEmpty();
    const bool hadKept = !m_kept.isEmpty();
    const bool hadKeeping = !m_keeping.isEmpty();
    const bool hadStarred = !m_starred.isEmpty();
    const bool hadStarring = !m_starring.isEmpty();
    const bool hadSaved = !m_savedSentences.isEmpty();
    const bool hadSaving = !m_savingSentences.isEmpty();
    m_reverted.clear();
    m_kept.clear();
    m_keeping.clear();
    m_starred.clear();
    m_starring.clear();
    m_savedSentences.clear();
    m_savingSentences.clear();
    if (hadReverted)
        Q_EMIT revertedChanged();
    if (hadKept)
        Q_EMIT keptChanged();
    if (hadKeeping)
        Q_EMIT keepingChanged();
    if (hadStarred)
        Q_EMIT starredChanged();
    if (hadStarring)
        Q_EMIT starringChanged();
    if (hadSaved)
        Q_EMIT savedSentencesChanged();
    if (hadSaving)
        Q_EMIT savingSentencesChanged();
}

void WriteResultModel::reset()
{
    ++m_generation;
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
    const QString checked = WriteService::clipText(text);
    m_result = withFittingRanges(std::move(result), checked.size());
    m_resultFor = std::move(text);
    m_resultMode = mode;
    m_recordId = uuidV7String();
    ++m_generation;

    const QString language = m_result->language.toLower();
    if (language == QLatin1String("und"))
        m_isEnglish = textScriptMix(checked) == 0;
    else
        m_isEnglish = m_result->isEnglish();

    if (mode == WriteMode::fix && m_isEnglish && !m_result->changes.isEmpty()) {
        m_diff.emplace(checked, m_result->corrected);
        m_hunkOwner = m_diff->changeIndexes(m_result->changes);
    } else {
        m_diff.reset();
        m_hunkOwner.clear();
    }
    clearPerResult();
    Q_EMIT resultChanged();
    Q_EMIT segmentsChanged();
}

void WriteResultModel::reloadWhyOpen()
{
    const bool open = readFlag(whyOpenKey);
    if (m_whyOpen == open)
        return;
    m_whyOpen = open;
    Q_EMIT whyOpenChanged();
}

void WriteResultModel::setWhyOpen(bool open)
{
    if (m_remembersWhy)
        writeFlag(whyOpenKey, open);
    if (m_whyOpen == open)
        return;
    m_whyOpen = open;
    Q_EMIT whyOpenChanged();
}

void WriteResultModel::takeMarks(const WriteResultModel& source)
{
    if (!m_result)
        return;
    QSet<int> reverted;
    for (const int hunk : source.m_reverted)
        if (hunk >= 0 && hunk < m_hunkOwner.size())
            reverted.insert(hunk);
    QMap<int, int> kept;
    for (auto it = source.m_kept.begin(); it != source.m_kept.end(); ++it)
        if (it.key() >= 0 && it.key() < m_result->changes.size())
            kept.insert(it.key(), it.value());
    if (reverted != m_reverted) {
        m_reverted = std::move(reverted);
        Q_EMIT revertedChanged();
        Q_EMIT segmentsChanged();
    }
    if (kept != m_kept) {
        m_kept = std::move(kept);
        Q_EMIT keptChanged();
    }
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
    if (m_resultFor.size() > WriteService::maxUnits)
        return L::text(QStringLiteral("check.partial"), {{QStringLiteral("max"), QStringLiteral("2000")}});
    if (m_result->truncated)
        return L::text(QStringLiteral("check.truncated"));
    return std::nullopt;
}

QList<int> WriteResultModel::hunks(int change) const
{
    QList<int> owned;
    for (qsizetype i = 0; i < m_hunkOwner.size(); ++i)
        if (m_hunkOwner[i] == change)
            owned.append(static_cast<int>(i));
    return owned;
}

bool WriteResultModel::isUndone(int change) const
{
    const QList<int> owned = hunks(change);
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
    if (isClean())
        return m_resultFor;
    const QString body = m_diff ? m_diff->revert(m_reverted) : m_result->corrected;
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
        if (!m_diff && whitespaceNormal(change.from) == whole)
            continue;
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

QList<GrammarKeep::Change> WriteResultModel::keepCandidates() const
{
    QList<GrammarKeep::Change> candidates;
    for (const auto& [index, change] : visibleChanges()) {
        QStringList codes;
        for (const WritePoint& point : change.points)
            codes.append(point.code);
        candidates.append({index, change.severity, codes, isUndone(index)});
    }
    return candidates;
}

bool WriteResultModel::isSavedWithSentence(int change) const
{
    if (!m_result || change < 0 || change >= m_result->changes.size())
        return false;
    const WriteChange& c = m_result->changes[change];
    return c.severity == QLatin1String("unnatural") && c.group && m_savedSentences.contains(*c.group);
}

std::optional<JSONValue> WriteResultModel::recordJSON(WriteScene scene, const std::optional<QString>& app) const
{
    const std::optional<QString> output = finalText();
    if (!m_result || !output || output->isEmpty())
        return std::nullopt;
    const QString text = makeRecordJSON(*m_result, undoneChanges(), m_resultFor, *output, m_resultMode, scene, app,
                                        std::nullopt, m_recordId);
    try {
        return JSONParser::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool WriteResultModel::isKeepable(int change) const
{
    if (!m_result || change < 0 || change >= m_result->changes.size())
        return false;
    return GrammarKeep::isKeepable(m_result->changes[change].severity, isUndone(change));
}

// ---- actions ----

void WriteResultModel::star(int change, SaveTerm save, Snack snack, Announce announce)
{
    if (!m_result || change < 0 || change >= m_result->changes.size() || m_starred.contains(change) ||
        m_starring.contains(change))
        return;
    const WriteChange& c = m_result->changes[change];
    const QString term = trimmed(c.to);
    if (term.isEmpty())
        return;
    const QString before = trimmed(c.from);
    m_starring.insert(change);
    Q_EMIT starringChanged();
    spawnOnMain(runStar(change, term, before, std::move(save), std::move(snack), std::move(announce)));
}

QCoro::Task<> WriteResultModel::runStar(int change, QString term, QString before, SaveTerm save, Snack snack,
                                        Announce announce)
{
    QPointer<WriteResultModel> self(this);
    const quint64 generation = m_generation;
    std::optional<QString> message;
    std::optional<SaveResult> result;
    try {
        auto pending = save(term, before);
        const SaveResult saved = co_await std::move(pending);
        if (!self || self->m_generation != generation)
            co_return;
        m_starring.remove(change);
        m_starred.insert(change);
        Q_EMIT starredChanged();
        result = saved;
        message = L::text(saved.queued ? QStringLiteral("snack.queued") : QStringLiteral("snack.savedTerm"),
                          {{QStringLiteral("term"), term}});
    } catch (const CancellationError&) {
        if (!self || self->m_generation != generation)
            co_return;
        m_starring.remove(change);
    } catch (const std::exception& error) {
        if (!self || self->m_generation != generation)
            co_return;
        m_starring.remove(change);
        const auto* api = dynamic_cast<const ApiError*>(&error);
        message = L::text(QStringLiteral("snack.saveFailed"),
                          {{QStringLiteral("error"), api ? api->message() : L::text(QStringLiteral("error.unknown"))}});
    }
    Q_EMIT starringChanged();
    if (message && result && announce)
        announce(*result, *message);
    else if (message && snack)
        snack(*message);
}

void WriteResultModel::keep(QList<int> changes, RecordProvider record, MessagesProvider messages,
                            GrammarNotesSource& source, KeepCompletion completion)
{
    QList<int> chosen;
    for (const int index : changes)
        if (!m_kept.contains(index) && !m_keeping.contains(index) && !chosen.contains(index))
            chosen.append(index);
    if (chosen.isEmpty())
        return;
    const std::optional<JSONValue> rec = record ? record() : std::nullopt;
    if (!rec)
        return;
    QList<GrammarMessage> msgs = messages ? messages(chosen) : QList<GrammarMessage>();
    for (const int index : chosen)
        m_keeping.insert(index);
    Q_EMIT keepingChanged();
    spawnOnMain(runKeep(chosen, *rec, std::move(msgs), &source, std::move(completion)));
}

QCoro::Task<> WriteResultModel::runKeep(QList<int> chosen, JSONValue record, QList<GrammarMessage> messages,
                                        GrammarNotesSource* source, KeepCompletion completion)
{
    QPointer<WriteResultModel> self(this);
    const quint64 generation = m_generation;
    QList<int> numbers;
    for (const int index : chosen)
        numbers.append(index + 1);
    const QString actionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    std::optional<KeepOutcome> outcome;
    try {
        auto pending = source->distill(std::move(record), numbers, std::move(messages), actionId);
        const KeepResult reply = co_await std::move(pending);
        if (!self || self->m_generation != generation)
            co_return;
        bool keptAny = false;
        for (const int index : chosen) {
            m_keeping.remove(index);
            if (reply.kept.contains(index + 1)) {
                m_kept.insert(index, reply.kept.value(index + 1));
                keptAny = true;
            }
        }
        if (keptAny)
            Q_EMIT keptChanged();
        const bool all =
            std::all_of(chosen.begin(), chosen.end(), [this](int index) { return m_kept.contains(index); });
        if (all) {
            const bool hint = !keepHintShown;
            keepHintShown = true;
            outcome = KeepOutcome::kept(hint);
        } else {
            outcome = KeepOutcome::partly();
        }
    } catch (...) {
        if (!self || self->m_generation != generation)
            co_return;
        for (const int index : chosen)
            m_keeping.remove(index);
        outcome = KeepOutcome::failed(std::current_exception());
    }
    Q_EMIT keepingChanged();
    if (completion)
        completion(*outcome);
}

void WriteResultModel::saveSentence(WriteGroup group, QString meaning, RecordProvider record,
                                    GrammarNotesSource& source, SentenceCompletion completion)
{
    const QSet<int> undone = undoneChanges();
    const QList<int> ordinals = m_result ? SentenceGroups::ordinals(group, *m_result, undone) : QList<int>();
    const QString corrected =
        m_result ? SentenceGroups::keptSentence(group, *m_result, undone) : group.correctedSentence;
    const QString m = trimmed(meaning);
    if (m_savedSentences.contains(group.group) || m_savingSentences.contains(group.group) || ordinals.isEmpty() ||
        m.isEmpty() || SentenceGroups::isTooLong(corrected))
        return;
    const std::optional<JSONValue> rec = record ? record() : std::nullopt;
    if (!rec)
        return;
    m_savingSentences.insert(group.group);
    Q_EMIT savingSentencesChanged();
    spawnOnMain(
        runSaveSentence(group.group, *rec, group.sentence, corrected, ordinals, m, &source, std::move(completion)));
}

QCoro::Task<> WriteResultModel::runSaveSentence(int group, JSONValue record, QString sentence, QString corrected,
                                                QList<int> ordinals, QString meaning, GrammarNotesSource* source,
                                                SentenceCompletion completion)
{
    QPointer<WriteResultModel> self(this);
    const quint64 generation = m_generation;
    std::optional<SentenceSaveOutcome> outcome;
    try {
        auto pending = source->saveSentence(std::move(record), sentence, corrected, ordinals, meaning);
        co_await std::move(pending);
        if (!self || self->m_generation != generation)
            co_return;
        m_savingSentences.remove(group);
        m_savedSentences.insert(group);
        Q_EMIT savedSentencesChanged();
        const bool first = !readFlag(sentenceHintKey);
        if (first)
            writeFlag(sentenceHintKey, true);
        outcome = SentenceSaveOutcome::saved(first);
    } catch (...) {
        if (!self || self->m_generation != generation)
            co_return;
        m_savingSentences.remove(group);
        outcome = SentenceSaveOutcome::failed(std::current_exception());
    }
    Q_EMIT savingSentencesChanged();
    if (completion)
        completion(*outcome);
}

void WriteResultModel::resetKeepHintForTests()
{
    keepHintShown = false;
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
        if (segment.hunk < 0) {
            items.append(QVariantMap{{QStringLiteral("text"), segment.text}, {QStringLiteral("hunk"), -1}});
            continue;
        }
        const DiffHunk& hunk = hunkList[segment.hunk];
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
    return sortedItems(m_reverted);
}

QVariantList WriteResultModel::undoneItems() const
{
    return sortedItems(undoneChanges());
}

QVariantList WriteResultModel::keptItems() const
{
    QVariantList items;
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        items.append(it.key());
    return items;
}

QVariantList WriteResultModel::keepingItems() const
{
    return sortedItems(m_keeping);
}

QVariantList WriteResultModel::starredItems() const
{
    return sortedItems(m_starred);
}

QVariantList WriteResultModel::starringItems() const
{
    return sortedItems(m_starring);
}

QVariantList WriteResultModel::savedSentenceItems() const
{
    return sortedItems(m_savedSentences);
}

QVariantList WriteResultModel::savingSentenceItems() const
{
    return sortedItems(m_savingSentences);
}

QVariantList WriteResultModel::sectionItems() const
{
    QVariantList items;
    if (!m_result)
        return items;
    const QSet<int> undone = undoneChanges();
    for (const SentenceGroups::Section& section : sections()) {
        QVariantList changes;
        for (const int change : section.changes)
            changes.append(change);
        QVariantMap item{{QStringLiteral("group"), -1}, {QStringLiteral("changes"), changes}};
        if (section.group) {
            const WriteGroup& group = *section.group;
            item.insert(QStringLiteral("group"), group.group);
            item.insert(QStringLiteral("sentence"), group.sentence);
            item.insert(QStringLiteral("correctedText"), SentenceGroups::correctedText(group, *m_result));
            item.insert(QStringLiteral("keptSentence"), SentenceGroups::keptSentence(group, *m_result, undone));
            item.insert(QStringLiteral("meaning"), SentenceGroups::meaning(group, *m_result));
        }
        items.append(item);
    }
    return items;
}

QVariantList WriteResultModel::keepRemainingItems() const
{
    const QList<int> keptKeys = m_kept.keys();
    QVariantList items;
    for (const int change : GrammarKeep::keepable(keepCandidates(), QSet<int>(keptKeys.begin(), keptKeys.end())))
        items.append(change);
    return items;
}

} // namespace vantrop
