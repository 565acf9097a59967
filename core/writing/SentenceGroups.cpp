/*
 * Divides a write result into its sentence groups and rebuilds single sentences from it. A change
 * is tied to a group by number alone: groupChanges does this matching for keptSentence and
 * ordinals, while sections matches for itself because it must keep the caller's order of indexes.
 * No state is held between calls, so change indexes must come from the same result that is passed
 * in.
 */
#include "core/writing/SentenceGroups.h"

#include "core/foundation/TextHelpers.h"
#include "core/language/NativeText.h"

#include <algorithm>
#include <vector>

namespace vantrop {

int SentenceGroups::wordCount(const QString& text)
{
    return NativeText::letterWordCount(text);
}

QString SentenceGroups::meaning(const WriteGroup& group, const WriteResult& result)
{
    const std::optional<WriteGroup> single = result.singleGroup();
    return trimmed(single && *single == group ? result.meaning : group.meaning);
}

QString SentenceGroups::correctedText(const WriteGroup& group, const WriteResult& result)
{
    const std::optional<WriteGroup> single = result.singleGroup();
    return trimmed(single && *single == group ? result.corrected : group.correctedSentence);
}

QList<int> SentenceGroups::groupChanges(const WriteGroup& group, const WriteResult& result)
{
    QList<int> indexes;
    for (qsizetype k = 0; k < result.changes.size(); ++k) {
        if (result.changes[k].group == group.group)
            indexes.append(int(k));
    }
    return indexes;
}

QList<SentenceGroups::Section> SentenceGroups::sections(const WriteResult& result, const QList<int>& changes)
{
    QSet<int> numbers;
    for (const WriteGroup& group : result.groups)
        numbers.insert(group.group);
    // An index outside the change list yields no number, which equals no group's number below.
    const auto groupOf = [&result](int index) -> std::optional<int> {
        if (index < 0 || index >= result.changes.size())
            return std::nullopt;
        return result.changes[index].group;
    };

    QList<Section> sections;
    for (const WriteGroup& group : result.groups) {
        QList<int> inGroup;
        for (const int index : changes) {
            if (groupOf(index) == group.group)
                inGroup.append(index);
        }
        if (!inGroup.isEmpty())
            sections.append(Section{group, inGroup});
    }
    // Changes with no number, an unknown number or an index out of range end up here, so no given
    // index is dropped.
    QList<int> rest;
    for (const int index : changes) {
        const std::optional<int> number = groupOf(index);
        if (!number || !numbers.contains(*number))
            rest.append(index);
    }
    if (!rest.isEmpty())
        sections.append(Section{std::nullopt, rest});
    return sections;
}

QString SentenceGroups::keptSentence(const WriteGroup& group, const WriteResult& result, const QSet<int>& undone)
{
    QString units = result.corrected;
    const UnitRange output = group.outputRange;
    if (!output.fits(units.size()))
        return group.correctedSentence;

    struct Candidate {
        UnitRange range;
        QString from;
    };
    std::vector<Candidate> candidates;
    for (const int index : groupChanges(group, result)) {
        if (!undone.contains(index))
            continue;
        const WriteChange& change = result.changes[index];
        if (!change.outputRange)
            continue;
        const UnitRange range = *change.outputRange;
        // An empty range, where the correction removed text, is accepted inside the sentence but
        // not at its end.
        if (range.start >= output.start && range.start < output.end && range.end <= output.end &&
            range.start <= range.end)
            candidates.push_back({range, change.from});
    }
    // Going from the last range to the first keeps the earlier positions valid while the text
    // changes length.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.range.start > b.range.start; });

    // The end moves with each replacement: for a sentence at 10 to 30, putting 4 units back over
    // 12 to 15 moves it to 31. The start stays put, since no accepted range begins before it.
    qsizetype end = output.end;
    for (const Candidate& candidate : candidates) {
        if (candidate.range.end > end)
            continue;
        units.replace(candidate.range.start, candidate.range.length(), candidate.from);
        end += candidate.from.size() - candidate.range.length();
    }
    return trimmed(stringFromUTF16Slice(QStringView(units).sliced(output.start, end - output.start)));
}

QList<int> SentenceGroups::ordinals(const WriteGroup& group, const WriteResult& result, const QSet<int>& excluding)
{
    QList<int> numbers;
    // For group changes 0, 2 and 3 with 2 excluded, this gives 1 and 4.
    for (const int index : groupChanges(group, result)) {
        if (!excluding.contains(index))
            numbers.append(index + 1);
    }
    return numbers;
}

} // namespace vantrop
