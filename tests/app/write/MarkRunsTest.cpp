/*
 * Tests what a checked text looks like on screen: runs of marked text built from a word diff and
 * the set of reverted hunks, highlights of given wordings in a text, and the row of mode chips.
 * Nearly all the checks are tables that compare a whole list of runs or keys, so a wrong split,
 * order or style shows up as well as wrong text.
 */
#include "app/write/MarkRuns.h"
#include "app/write/ModeChips.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vantrop {

// Lets gtest print a run readably when a comparison fails. It is found through the namespace of
// its argument, so it stands outside the unnamed namespace. The names are indexed by the style's
// number and have to follow the order of MarkStyle.
void PrintTo(const MarkRun& run, std::ostream* os)
{
    static const char* const names[] = {"plain", "inserted", "removed", "reverted", "highlighted"};
    *os << names[int(run.style)] << "[" << run.text.toStdString() << "]";
}

namespace {

using S = MarkStyle;

TEST(MarkRuns, MarksEachKindOfChangeInPlace)
{
    // Here reverted holds the numbers of the hunks the user has undone, counted from 0.
    struct Case {
        const char* name;
        const char* original;
        const char* corrected;
        QSet<int> reverted;
        QList<MarkRun> runs;
    };
    // In the first case "go" becomes "goes": the old word, a plain space and the new word stand
    // side by side, though neither text contains both words. Undoing hunk 0 leaves only "go", in
    // the reverted style, and the extra space goes with the new word. For an undone insertion no
    // mark is left, and the text around it has to join into one plain run.
    for (const Case& c : std::initializer_list<Case>{
             {"replacement: old struck, one space, new",
              "She go to school.",
              "She goes to school.",
              {},
              {{"She ", S::plain},
               {"go", S::removed},
               {" ", S::plain},
               {"goes", S::inserted},
               {" to school.", S::plain}}},
             {"insertion: only the new words",
              "I have apple.",
              "I have an apple.",
              {},
              {{"I have ", S::plain}, {"an", S::inserted}, {" apple.", S::plain}}},
             {"removal before a word: a space after it",
              "I very like it.",
              "I like it.",
              {},
              {{"I ", S::plain}, {"very", S::removed}, {" like it.", S::plain}}},
             {"removal before a full stop: attached to it, apart from the word before",
              "It is done ok.",
              "It is done.",
              {},
              {{"It is done ", S::plain}, {"ok", S::removed}, {".", S::plain}}},
             {"an undone removal before a full stop",
              "It is done ok.",
              "It is done.",
              {0},
              {{"It is done ", S::plain}, {"ok", S::reverted}, {".", S::plain}}},
             {"an undone replacement: only its old words, dotted",
              "She go to school.",
              "She goes to school.",
              {0},
              {{"She ", S::plain}, {"go", S::reverted}, {" to school.", S::plain}}},
             {"an undone insertion: nothing shown, one space left",
              "I have apple.",
              "I have an apple.",
              {0},
              {{"I have apple.", S::plain}}},
             {"no changes: the text as it is", "All fine here.", "All fine here.", {}, {{"All fine here.", S::plain}}},
         }) {
        SCOPED_TRACE(c.name);
        const WordDiff diff(QString::fromUtf8(c.original), QString::fromUtf8(c.corrected));
        // Adjacent plain pieces have to arrive joined, since the lists are compared run by run.
        EXPECT_EQ(markedRuns(diff, c.reverted), c.runs);
    }
}

TEST(MarkRuns, TouchingMarksNeverRunTogether)
{
    // Each hunk is shown with a plain space on either side of its marks, whatever the diff's segments hold.
    const WordDiff diff(QStringLiteral("he go school yesterday"), QStringLiteral("He went to school yesterday"));
    // Several words change here, so marks of one hunk or of two could end up side by side.
    const QList<MarkRun> runs = markedRuns(diff, {});
    // Starts at 1, since each run is compared with the one before it.
    for (qsizetype i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        // Of two neighbours at least one has to be plain; otherwise a struck word and its
        // replacement would read as one word.
        EXPECT_FALSE(runs[i].style != S::plain && runs[i - 1].style != S::plain)
            << runs[i - 1].text.toStdString() << "|" << runs[i].text.toStdString();
    }
    // Reverting every hunk reads as the text before correction, spaces included.
    QSet<int> all;
    // Hunks are numbered from 0 without gaps, so this set names all of them.
    for (int h = 0; h < diff.hunks().size(); ++h)
        all.insert(h);
    // Links the display to the diff: the text of the runs has to equal what the diff itself gives
    // for the same reverted hunks.
    EXPECT_EQ(runsText(markedRuns(diff, all)), diff.revert(all));
}

TEST(MarkRuns, HighlightsTheFirstOccurrenceOfEachReplacement)
{
    // The replacements are searched for in the text as it stands, and the runs cover the whole
    // text, highlighted or not.
    struct Case {
        const char* name;
        QStringList replacements;
        QList<MarkRun> runs;
    };
    const QString text = QStringLiteral("We meet at noon, then meet again.");
    // In the overlap case "meet at" covers units 3 to 10 and "at noon" 8 to 15, ends not included,
    // so they merge into one highlight from 3 to 15. A repeated wording does not move on to its
    // next occurrence, and the search respects case.
    for (const Case& c : std::initializer_list<Case>{
             {"the first occurrence only",
              {QStringLiteral("meet")},
              {{"We ", S::plain}, {"meet", S::highlighted}, {" at noon, then meet again.", S::plain}}},
             {"the same replacement twice marks one place",
              {QStringLiteral("meet"), QStringLiteral("meet")},
              {{"We ", S::plain}, {"meet", S::highlighted}, {" at noon, then meet again.", S::plain}}},
             {"a replacement that does not occur, an empty one and another case mark nothing",
              {QStringLiteral("tomorrow"), QString(), QStringLiteral("MEET")},
              {{"We meet at noon, then meet again.", S::plain}}},
             {"overlapping finds make one highlight",
              {QStringLiteral("meet at"), QStringLiteral("at noon")},
              {{"We ", S::plain}, {"meet at noon", S::highlighted}, {", then meet again.", S::plain}}},
             {"at the very end",
              {QStringLiteral("again.")},
              {{"We meet at noon, then meet ", S::plain}, {"again.", S::highlighted}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(highlightedRuns(text, c.replacements), c.runs);
    }
    // An empty text gives no runs at all, not one empty run.
    EXPECT_EQ(highlightedRuns(QString(), {QStringLiteral("a")}), QList<MarkRun>());
}

TEST(ModeChips, ForeignTextsLeaveOutFixAndShowItAsNatural)
{
    struct Case {
        const char* name;
        bool foreign;
        WriteMode selected;
        QStringList keys;
        int marked; // position of the selected chip
    };
    // The expected keys also fix the order in which the chips are shown.
    const QStringList english{"write.mode.fix", "write.mode.natural", "write.mode.formal", "write.mode.friendly",
                              "write.mode.concise"};
    // One chip fewer, so the later ones move up: friendly is at position 3 in the English row and
    // at 2 here.
    const QStringList foreign{"write.mode.natural.fromForeign", "write.mode.formal", "write.mode.friendly",
                              "write.mode.concise"};
    // Fix has no chip of its own for a foreign text. A selection of fix marks position 0 there,
    // the natural chip, so the row never appears without a selected chip.
    for (const Case& c : std::initializer_list<Case>{
             {"english, fix", false, WriteMode::fix, english, 0},
             {"english, concise", false, WriteMode::concise, english, 4},
             {"foreign, fix shows natural", true, WriteMode::fix, foreign, 0},
             {"foreign, friendly", true, WriteMode::friendly, foreign, 2},
         }) {
        SCOPED_TRACE(c.name);
        const QList<ModeChip> chips = modeChips(c.foreign, c.selected);
        QStringList keys;
        for (const ModeChip& chip : chips)
            keys.append(chip.labelKey);
        EXPECT_EQ(keys, c.keys);
        // Checks every chip, so a second selected one fails as well as a missing one.
        for (int i = 0; i < chips.size(); ++i)
            EXPECT_EQ(chips[i].selected, i == c.marked) << i;
    }
}

} // namespace
} // namespace vantrop
