/*
 * Turns a write result model into a flat list of maps for a QML view, together with the title, the
 * kinds line and the keep-all values. A new model, a model change, a new colour or label and a
 * language change all end in refresh(), which builds everything from scratch in locals, stores it
 * and signals once. Colours and labels need a rebuild because they are written into the change
 * text of the entries. Each entry starts from blank() and overwrites what applies, and change rows
 * come either flat or under their sentence header.
 */
#include "app/write/WhyList.h"

#include "app/ui/LanguageWatch.h"
#include "app/write/SentenceStarState.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/L.h"
#include "core/writing/GrammarKeep.h"
#include "core/writing/SentenceGroups.h"

#include <QHash>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

namespace vantrop {
namespace {

QString coloured(const QString& text, const QColor& colour, bool struck = false)
{
    // Escaping comes before the tags are added, so a less-than sign in the text shows as typed and
    // cannot open a tag.
    const QString escaped = text.toHtmlEscaped();
    const QString inner = struck ? QStringLiteral("<s>") + escaped + QStringLiteral("</s>") : escaped;
    // HexRgb writes the colour as #rrggbb, so an alpha value in it is dropped.
    return QStringLiteral("<font color=\"%1\">%2</font>").arg(colour.name(QColor::HexRgb), inner);
}

// The language pack's name of a change kind; the server's own word for a kind no pack names.
QString kindName(const QString& kind)
{
    static const QString family = QStringLiteral("grammar.cat.");
    // An empty kind stays empty and is not looked up; refresh() relies on that to leave it out of
    // the kinds line.
    return kind.isEmpty() ? kind : L::text(family + kind, {}, L::Fallback{kind});
}

} // namespace

// Every key an entry has, so that a header and a row read alike.
QVariantMap WhyList::blank()
{
    return {{QStringLiteral("header"), false},
            {QStringLiteral("hasGroup"), false},
            {QStringLiteral("group"), -1},
            {QStringLiteral("labelKey"), QString()},
            {QStringLiteral("labelArgs"), QVariantMap()},
            {QStringLiteral("sentence"), QString()},
            {QStringLiteral("changes"), QVariantList()},
            {QStringLiteral("starOffered"), false},
            {QStringLiteral("star"), noSentenceStar()},
            {QStringLiteral("index"), -1},
            {QStringLiteral("ordinal"), 0},
            {QStringLiteral("indented"), false},
            {QStringLiteral("kind"), QString()},
            {QStringLiteral("isError"), false},
            {QStringLiteral("undone"), false},
            {QStringLiteral("changeText"), QString()},
            {QStringLiteral("note"), QString()},
            {QStringLiteral("keepable"), false},
            {QStringLiteral("savedWithSentence"), false},
            {QStringLiteral("kept"), false},
            {QStringLiteral("keptCount"), 0},
            {QStringLiteral("keeping"), false},
            {QStringLiteral("translation"), false},
            {QStringLiteral("starred"), false},
            {QStringLiteral("starring"), false},
            {QStringLiteral("undoable"), false}};
}

namespace {

QVariantList intList(const QList<int>& values)
{
    QVariantList list;
    for (const int v : values)
        list.append(v);
    return list;
}

} // namespace

WhyList::WhyList(QObject* parent) : QObject(parent)
{
    // Kind names are looked up while the entries are built, so a new language shows only after a
    // rebuild.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &WhyList::refresh);
}

void WhyList::setCheck(WriteResultModel* check)
{
    if (check == m_check)
        return;
    // Cut before the pointer changes, else the previous model would go on triggering refreshes of
    // this list.
    disconnect(m_connection);
    m_check = check;
    if (check)
        m_connection = connect(check, &WriteResultModel::changed, this, &WhyList::refresh);
    Q_EMIT checkChanged();
    refresh();
}

void WhyList::setStyle(QColor& member, const QColor& value)
{
    // Setting the same colour again stops here, which spares a rebuild of all the entries.
    if (member == value)
        return;
    member = value;
    Q_EMIT stylesChanged();
    refresh();
}

void WhyList::setAddLabel(const QString& label)
{
    if (label == m_addLabel)
        return;
    m_addLabel = label;
    Q_EMIT stylesChanged();
    refresh();
}

void WhyList::setRemoveLabel(const QString& label)
{
    if (label == m_removeLabel)
        return;
    m_removeLabel = label;
    Q_EMIT stylesChanged();
    refresh();
}

QString WhyList::changeText(const QString& from, const QString& to, bool hasDiff) const
{
    // Non-breaking spaces, because rich text collapses a run of ordinary ones into a single space.
    const QString arrow = QStringLiteral("&nbsp;&nbsp;\u2192&nbsp;&nbsp;");
    const QString arrowPiece = QStringLiteral("<font color=\"%1\">%2</font>").arg(m_mutedColor.name(), arrow);
    const QString added = coloured(to, m_newColor);
    // With a word diff the old text is struck through: "their" to "there" gives struck "their",
    // the arrow, then "there". A pure insertion or deletion has only one side, so a label takes
    // the place of the arrow.
    if (hasDiff) {
        const QString removed = coloured(from, m_oldColor, true);
        if (!from.isEmpty() && !to.isEmpty())
            return removed + arrowPiece + added;
        // Also taken when both sides are empty. Label and text are joined without a separator, so
        // a space between them has to be part of the label.
        if (to.isEmpty())
            return coloured(m_removeLabel, m_mutedColor) + removed;
        return coloured(m_addLabel, m_mutedColor) + added;
    }
    // Without a word diff the old text is not struck and has its own colour; with no old text the
    // new one stands alone, without label or arrow.
    if (from.isEmpty())
        return added;
    return coloured(from, m_fromColor) + arrowPiece + added;
}

void WhyList::refresh()
{
    bool shown = false;
    QString titleKey;
    int count = 0;
    int sentences = 0;
    QString kinds;
    QVariantList remaining;
    bool busy = false;
    int keptTotal = 0;
    QVariantList entries;

    const WriteResultModel* check = m_check;
    // Each pair holds a change's index in the result and the change itself. A null model, a
    // missing result or a clean one gives an empty list, and the initial values above then clear
    // the view.
    const QList<std::pair<int, WriteChange>> visible =
        check && check->result() && !check->isClean() ? check->visibleChanges() : QList<std::pair<int, WriteChange>>();
    if (!visible.isEmpty()) {
        const WriteResult& result = *check->result();
        const bool hasDiff = check->hasDiff();
        const QSet<int> undone = check->undoneChanges();
        shown = true;
        count = int(visible.size());
        titleKey = hasDiff ? QStringLiteral("check.why")
                           : (check->isEnglish() ? QStringLiteral("check.why.changed")
                                                 : QStringLiteral("check.why.expressions"));
        QStringList kindList;
        for (const auto& [index, change] : visible) {
            const QString name = kindName(change.kind);
            // Duplicates are found by the displayed name, so two kinds with the same name appear
            // once, in the order of first appearance.
            if (!name.isEmpty() && !kindList.contains(name))
                kindList.append(name);
        }
        kinds = kindList.join(QStringLiteral(" \u00b7 "));

        // keepable() is given the kept changes as a set of indexes, so the keys of the kept map
        // are copied out first.
        QSet<int> keptKeys;
        for (auto it = check->saves()->kept().cbegin(); it != check->saves()->kept().cend(); ++it)
            keptKeys.insert(it.key());
        for (const int i : GrammarKeep::keepable(check->saves()->keepCandidates(), keptKeys)) {
            remaining.append(i);
            // One remaining change that is being kept is enough to make the whole keep-all control
            // busy.
            busy = busy || check->saves()->keeping().contains(i);
        }
        keptTotal = int(check->saves()->kept().size());

        // The displayed number is the position among the visible changes, counted from 1: visible
        // indexes 0, 2 and 5 get 1, 2 and 3. A section row whose index is not visible falls back
        // to index + 1, so index 3 shows as 4.
        QHash<int, int> ordinals;
        for (qsizetype p = 0; p < visible.size(); ++p)
            ordinals.insert(visible[p].first, int(p) + 1);
        // Builds the entry of one change. `index` has to be its index in the result, since the
        // undone, kept, starred and hunk lookups all go by it. The captures are references to
        // locals of this block, so the lambda must not outlive it.
        auto row = [&](int index, const WriteChange& change, bool indented) {
            const bool isUndone = undone.contains(index);
            const bool keepable = GrammarKeep::isKeepable(change.severity, isUndone);
            QVariantMap entry = blank();
            for (auto [key, value] : std::initializer_list<std::pair<QString, QVariant>>{
                     {QStringLiteral("index"), index},
                     {QStringLiteral("ordinal"), ordinals.value(index, index + 1)},
                     {QStringLiteral("indented"), indented},
                     {QStringLiteral("kind"), kindName(change.kind)},
                     {QStringLiteral("isError"), change.severity == QLatin1String("error")},
                     {QStringLiteral("undone"), isUndone},
                     {QStringLiteral("changeText"), changeText(change.from, change.to, hasDiff)},
                     {QStringLiteral("note"), change.note},
                     {QStringLiteral("keepable"), keepable},
                     {QStringLiteral("savedWithSentence"), keepable && check->saves()->isSavedWithSentence(index)},
                     {QStringLiteral("kept"), check->saves()->kept().contains(index)},
                     {QStringLiteral("keptCount"), check->saves()->kept().value(index, 0)},
                     {QStringLiteral("keeping"), check->saves()->keeping().contains(index)},
                     {QStringLiteral("translation"), change.severity == QLatin1String("translation")},
                     {QStringLiteral("starred"), check->saves()->starred().contains(index)},
                     {QStringLiteral("starring"), check->saves()->starring().contains(index)},
                     {QStringLiteral("undoable"), hasDiff && !check->hunks(index).isEmpty()},
                 })
                entry.insert(key, value);
            return entry;
        };

        const QList<SentenceGroups::Section> sections =
            result.hasGroups() ? check->sections() : QList<SentenceGroups::Section>();
        // Without sections the rows follow the visible order unindented, and the sentence count
        // stays 0.
        if (sections.isEmpty()) {
            for (const auto& [index, change] : visible)
                entries.append(row(index, change, false));
        } else {
            for (const SentenceGroups::Section& section : sections) {
                QVariantMap header = blank();
                header.insert(QStringLiteral("header"), true);
                header.insert(QStringLiteral("hasGroup"), section.group.has_value());
                if (const std::optional<WriteGroup>& g = section.group) {
                    ++sentences;
                    const QList<int> applied = SentenceGroups::ordinals(*g, result, undone);
                    QList<int> changes;
                    // Ordinals count from 1 and row indexes from 0, so applied ordinals 2 and 4
                    // become changes 1 and 3.
                    for (const int o : applied)
                        changes.append(o - 1);
                    // Sentences 2 to 4 get the range label with both numbers; 3 to 3 gets the
                    // single label with n = 3.
                    const bool range = g->sentenceFrom < g->sentenceTo;
                    header.insert(QStringLiteral("group"), g->group);
                    header.insert(QStringLiteral("labelKey"), range ? QStringLiteral("grammar.sentence.range")
                                                                    : QStringLiteral("grammar.sentence.n"));
                    header.insert(QStringLiteral("labelArgs"),
                                  range ? QVariantMap{{QStringLiteral("from"), g->sentenceFrom},
                                                      {QStringLiteral("to"), g->sentenceTo}}
                                        : QVariantMap{{QStringLiteral("n"), g->sentenceFrom}});
                    header.insert(QStringLiteral("sentence"), SentenceGroups::keptSentence(*g, result, undone));
                    header.insert(QStringLiteral("changes"), intList(changes));
                    // A star needs a change that is still applied and a corrected text that is not
                    // empty. Otherwise the header keeps the star from blank(), whose group is -1.
                    const bool savable = !applied.isEmpty() && !SentenceGroups::correctedText(*g, result).isEmpty();
                    header.insert(QStringLiteral("starOffered"), savable);
                    if (savable)
                        header.insert(QStringLiteral("star"), sentenceStarState(*check, *g));
                } else {
                    // Changes that belong to no sentence: the header keeps group -1 and does not
                    // add to the sentence count.
                    header.insert(QStringLiteral("labelKey"), QStringLiteral("grammar.sentence.other"));
                }
                entries.append(header);
                for (const int n : section.changes) {
                    // These indexes come from the section rather than from the visible list, so
                    // they are checked against the result before the access; one out of range gets
                    // no row.
                    if (n >= 0 && n < result.changes.size())
                        entries.append(row(n, result.changes[n], true));
                }
            }
        }
    }

    // The old values are not compared, so listChanged follows each refresh even when nothing
    // differs. All members are set before the signal, so a handler that reads several properties
    // sees values of the same pass.
    m_shown = shown;
    m_titleKey = titleKey;
    m_count = count;
    m_sentenceCount = sentences;
    m_kinds = kinds;
    m_keepRemaining = remaining;
    m_keepBusy = busy;
    m_keptTotal = keptTotal;
    m_entries = entries;
    Q_EMIT listChanged();
}

} // namespace vantrop
