/*
 * Checks the word diff from small parts to whole texts: splitting into tokens, comparing two
 * words, aligning token runs, then hunks, segments, reverts and the matching of hunks to reported
 * changes. The edit script and the change matching also run on random input against plain
 * reference versions kept here, which define the expected answer, including how ties fall. Hunk
 * offsets count UTF-16 units of the corrected text, and a hunk's index is what links it to its
 * segment and what revert takes to undo it.
 */
#include "core/writing/WordDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vantrop {
namespace {

// The view borrows the string's buffer, so the QString must outlive it and stay unchanged while
// the view is in use.
std::u16string_view view(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

DiffHunk hunk(int index, qsizetype start, qsizetype end, const char* oldText, const char* newText)
{
    return DiffHunk{index, start, end, q(oldText), q(newText)};
}

// The walk over a full table of longest common subsequences, written as plainly as possible.
std::string referenceScript(const std::vector<int>& a, const std::vector<int>& b)
{
    const size_t n = a.size(), m = b.size();
    // L[i][j] is the length of the longest common subsequence of a from i on and b from j on. The
    // extra row and column stay 0 for an exhausted side, so reading i + 1 and j + 1 needs no
    // check.
    std::vector<std::vector<int>> L(n + 1, std::vector<int>(m + 1, 0));
    // Filling runs from the end to the start because each cell needs the ones below and to the
    // right of it.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            L[i][j] = a[i] == b[j] ? L[i + 1][j + 1] + 1 : std::max(L[i + 1][j], L[i][j + 1]);
    std::string script;
    size_t i = 0, j = 0;
    // Equal heads are matched at once, and a tie goes to the deletion through >=. For a = 1 2 and
    // b = 2 1 both neighbours of L[0][0] hold 1, so the script is -=+ and not +=-. The j == m test
    // must precede the comparison, as L[i][j + 1] would then lie outside the row.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j])
            script += '=', ++i, ++j;
        else if (i < n && (j == m || L[i + 1][j] >= L[i][j + 1]))
            script += '-', ++i;
        else
            script += '+', ++j;
    }
    return script;
}

TEST(WordDiff, TokenizesWordsApostrophesAndSingleUnits)
{
    struct Case {
        const char* name;
        QString text;
        QStringList tokens;
    };
    // An apostrophe belongs to a word only with word characters on both sides, so "dogs'" gives
    // two tokens. The unpaired case puts the low surrogate before the high one, since the other
    // order would form a pair.
    for (const Case& c : std::initializer_list<Case>{
             {"inner apostrophes", q("don't rock'n'roll"), {q("don't"), q("rock'n'roll")}},
             {"curly apostrophe", q("it\u2019s"), {q("it\u2019s")}},
             {"trailing apostrophe", q("dogs'"), {q("dogs"), q("'")}},
             {"decimal number", q("3.5"), {q("3"), q("."), q("5")}},
             {"white space skipped", q(" \t\u00A0a\u3000b\n"), {q("a"), q("b")}},
             {"combining mark alone", q("e\u0301"), {q("e"), q("\u0301")}},
             {"a surrogate pair is one token", q("\U0001F600\U0001F44D"), {q("\U0001F600"), q("\U0001F44D")}},
             {"unpaired surrogates are one unit each",
              QString(QChar(0xDE00)) + QChar(0xD83D),
              {QString(QChar(0xDE00)), QString(QChar(0xD83D))}},
             {"other numbers are word units", q("x\u00B2\u2167"), {q("x\u00B2\u2167")}},
         }) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        for (const WordDiff::Token& token : WordDiff::tokenize(view(c.text)))
            texts.append(QString::fromUtf16(token.text.data(), qsizetype(token.text.size())));
        EXPECT_EQ(texts, c.tokens);
    }
    const std::vector<WordDiff::Token> tokens = WordDiff::tokenize(u"  ab, c");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].start, 4);
    EXPECT_EQ(tokens[1].end, 5);
}

TEST(WordDiff, KeysAndNearWords)
{
    EXPECT_EQ(WordDiff::foldKey(u"Don\u2019T"), u"dont");
    // Four units go in and four come out: U+0130, whose full lowercase form is two units, is left
    // as it is, so the length does not change.
    EXPECT_EQ(WordDiff::lowercased(u"\u00C9\u0130\u03A3Z"), u"\u00E9\u0130\u03C3z");
    EXPECT_EQ(WordDiff::editDistance(u"kitten", u"sitting"), 3);
    EXPECT_EQ(WordDiff::editDistance(u"", u"abc"), 3);

    // Edit distance alone does not decide: a third of the two letters in "go" rounds down to 0
    // edits, yet "goes" is near, whereas "a" and "an" are not. "there" and "theirs" differ by 2
    // edits, but 5 / 3 allows only 1.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool near;
    };
    for (const Case& c : std::initializer_list<Case>{
             {u"recieve", u"receive", true},
             {u"cat", u"dog", false},
             {u"go", u"went", false},
             {u"go", u"goes", true},
             {u",", u";", true},
             {u",", u"and", false},
             {u"a", u"an", false},
             {u"Paris", u"paris", true},
             {u"its", u"it's", true},
             // at most a third of the shorter word's length in edits, rounded down
             {u"cat", u"cut", true},
             {u"house", u"horse", true},
             {u"house", u"hxxse", false},
             {u"planet", u"plxnxt", true},
             {u"planet", u"pxxnxt", false},
             {u"there", u"theirs", false},
         }) {
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " / " + QString::fromUtf16(c.b).toStdString());
        EXPECT_EQ(WordDiff::isNearWord(c.a, c.b), c.near);
        EXPECT_EQ(WordDiff::isNearWord(c.b, c.a), c.near);
    }
}

// When the next match is as far ahead on both sides, the alignment takes the insertion first.
TEST(WordDiff, AlignmentLookAheadTieTakesTheInsertion)
{
    // At the front, each side finds its match one token ahead on the other. Taking the insertion
    // first emits "yellow", pairs "apple" with "apple" and leaves the old "yellow" as a removal.
    // The edit script settles its ties the other way, deletion first.
    const std::u16string_view before = u"apple yellow", after = u"yellow apple";
    const std::vector<WordDiff::Token> deleted = WordDiff::tokenize(before), inserted = WordDiff::tokenize(after);
    const auto text = [](std::span<const WordDiff::Token> tokens) {
        QStringList words;
        for (const WordDiff::Token& token : tokens)
            words.append(QString::fromUtf16(token.text.data(), qsizetype(token.text.size())));
        return words.join(u' ').toStdString();
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const WordDiff::AlignedPair& pair : WordDiff::align(deleted, inserted))
        pairs.emplace_back(text(pair.oldTokens), text(pair.newTokens));
    EXPECT_EQ(pairs,
              (std::vector<std::pair<std::string, std::string>>{{"", "yellow"}, {"apple", "apple"}, {"yellow", ""}}));
}

TEST(WordDiff, HunksOfTheExamples)
{
    struct Case {
        const char* name;
        QString original;
        QString corrected;
        QList<DiffHunk> hunks;
    };
    // With nothing near, "barks" is paired with "is" from the left and "barking" becomes an
    // insertion. A removal has an empty range at the next word of the corrected text, 5 for "so
    // very", or at the text's end, 9 in "We won it". A join or split gives one hunk, not two.
    for (const Case& c : std::initializer_list<Case>{
             {"identical", q("I like it."), q("I like it."), {}},
             {"white space only", q("I  like\nit"), q("I like it"), {}},
             {"near word", q("My sister go to school"), q("My sister goes to school"), {hunk(0, 10, 14, "go", "goes")}},
             {"removal anchored at the next word", q("I very like it"), q("I like it"), {hunk(0, 2, 2, "very", "")}},
             {"insertion", q("I like it"), q("I really like it"), {hunk(0, 2, 8, "", "really")}},
             {"join", q("every one"), q("everyone"), {hunk(0, 0, 8, "every one", "everyone")}},
             {"split", q("everyone"), q("every one"), {hunk(0, 0, 9, "everyone", "every one")}},
             {"one to one when nothing is near",
              q("dog barks"),
              q("the dog is barking"),
              {hunk(0, 0, 3, "", "the"), hunk(1, 8, 10, "barks", "is"), hunk(2, 11, 18, "", "barking")}},
             {"look-ahead among the inserted",
              q("Tom recieved it"),
              q("Tom has received it"),
              {hunk(0, 4, 7, "", "has"), hunk(1, 8, 16, "recieved", "received")}},
             {"look-ahead among the deleted",
              q("I am so very hapy"),
              q("I am happy"),
              {hunk(0, 5, 5, "so very", ""), hunk(1, 5, 10, "hapy", "happy")}},
             {"case differs", q("Paris"), q("paris"), {hunk(0, 0, 5, "Paris", "paris")}},
             {"empty original", q(""), q("abc def"), {hunk(0, 0, 7, "", "abc def")}},
             {"empty corrected", q("abc def"), q(""), {hunk(0, 0, 0, "abc def", "")}},
             {"both empty", q(""), q(""), {}},
             {"removal at the end", q("We won it all"), q("We won it"), {hunk(0, 9, 9, "all", "")}},
             {"changed punctuation", q("Hi, John; thanks"), q("Hi, John, thanks"), {hunk(0, 8, 9, ";", ",")}},
         }) {
        SCOPED_TRACE(c.name);
        const WordDiff diff(c.original, c.corrected);
        EXPECT_EQ(diff.hunks(), c.hunks);
        // The two lists run in parallel; referenceChangeIndexes relies on this when it indexes
        // rawHunks with positions from hunks.
        EXPECT_EQ(diff.rawHunks().size(), size_t(diff.hunks().size()));
    }
}

TEST(WordDiff, ChangedEmojiAreWholeCharacters)
{
    // Both emoji are surrogate pairs with the same first unit, so a comparison unit by unit would
    // keep that half and report only the second. The hunk has to span the whole pair, 2 to 4.
    const WordDiff diff(q("I \U0001F600 it"), q("I \U0001F603 it"));
    ASSERT_EQ(diff.hunks().size(), 1);
    EXPECT_EQ(diff.hunks()[0], (DiffHunk{0, 2, 4, q("\U0001F600"), q("\U0001F603")}));
    EXPECT_EQ(diff.rawHunks()[0], (WordDiff::RawHunk{u"\U0001F600", u"\U0001F603"}));
    // A hunk's segment carries only its index and an empty text, so the wording has to come from
    // the hunk; unchanged text has index -1.
    EXPECT_EQ(diff.segments(), (QList<DiffSegment>{{q("I "), -1}, {QString(), 0}, {q(" it"), -1}}));

    struct Case {
        const char* name;
        const char* original;
        const char* corrected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"one emoji for another", "I \U0001F600 it", "I \U0001F603 it"},
             {"emoji of one block side by side", "Hi \U0001F600\U0001F601 you", "Hi \U0001F603\U0001F601 you"},
             {"a modifier changed", "ok \U0001F44D\U0001F3FD", "ok \U0001F44D\U0001F3FF!"},
             {"emoji beside changed words", "I lov \U0001F600 it\U0001F601", "I love \U0001F603 it\U0001F602"},
         }) {
        SCOPED_TRACE(c.name);
        const WordDiff changed(q(c.original), q(c.corrected));
        QSet<int> all;
        for (const DiffHunk& h : changed.hunks()) {
            all.insert(h.index);
            EXPECT_FALSE(h.oldText.contains(QChar(0xFFFD)) || h.newText.contains(QChar(0xFFFD)));
        }
        // This gives the original back because each pair of texts is spaced alike: white space
        // differences make no hunk, so revert would have nothing to undo for them.
        EXPECT_EQ(changed.revert(all), q(c.original));
    }
}

TEST(WordDiff, FastWalkEqualsTheFullTable)
{
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // One to six symbols make repeats and therefore ties frequent, and ties are where a faster
        // walk could pick another script of equal length.
        const int alphabet = 1 + int(random() % 6);
        // Lengths stay below 25, or below 80 in every tenth round, which is also one of the rounds
        // with unrelated sequences.
        const unsigned longest = round % 10 == 0 ? 80 : 25;
        std::vector<int> a(random() % longest), b(random() % longest);
        for (int& x : a)
            x = int(random() % unsigned(alphabet));
        b = a;
        // Mostly similar sequences, sometimes unrelated ones.
        if (round % 5 == 0) {
            b.resize(random() % longest); // unrelated, of any length
            for (int& x : b)
                x = int(random() % unsigned(alphabet));
        } else {
            for (int edits = int(random() % 6); edits > 0; --edits) {
                // The position may be one past the end, where an insertion appends; erasing and
                // replacing do nothing there, as no element exists.
                const size_t at = b.empty() ? 0 : random() % (b.size() + 1);
                switch (random() % 3) {
                case 0:
                    b.insert(b.begin() + long(at), int(random() % unsigned(alphabet)));
                    break;
                case 1:
                    if (at < b.size())
                        b.erase(b.begin() + long(at));
                    break;
                default:
                    if (at < b.size())
                        b[at] = int(random() % unsigned(alphabet));
                }
            }
        }
        const std::string expected = referenceScript(a, b);
        SCOPED_TRACE(round);
        // The extra arguments below choose another route through the computation and must not show
        // in the result, down to the order of - and + in ties.
        ASSERT_EQ(WordDiff::editScript(a, b), expected);
        ASSERT_EQ(WordDiff::editScript(a, b, 0), expected);     // the bit table
        ASSERT_EQ(WordDiff::editScript(a, b, 6), expected);     // gives up part way
        ASSERT_EQ(WordDiff::editScript(a, b, 0, 64), expected); // the table in blocks of one row
    }
}

TEST(WordDiff, Segments)
{
    EXPECT_EQ(WordDiff(q("same text"), q("same text")).segments(), (QList<DiffSegment>{{q("same text"), -1}}));
    EXPECT_TRUE(WordDiff(q(""), q("")).segments().isEmpty());
    EXPECT_EQ(WordDiff(q("I very like it"), q("I like it")).segments(),
              (QList<DiffSegment>{{q("I "), -1}, {QString(), 0}, {q("like it"), -1}}));
    // Hunks at the very start and end get no empty plain segment beside them, whereas the single
    // space between hunks 1 and 2 is a segment of its own.
    EXPECT_EQ(WordDiff(q("dog barks"), q("the dog is barking")).segments(),
              (QList<DiffSegment>{{QString(), 0}, {q(" dog "), -1}, {QString(), 1}, {q(" "), -1}, {QString(), 2}}));
}

TEST(WordDiff, RevertPutsTheOriginalWordingBack)
{
    struct Case {
        const char* name;
        QString original;
        QString corrected;
        QSet<int> hunks;
        QString expected;
    };
    // Taking out "really" alone would leave two spaces, so one goes with it: the one after, or at
    // the text's end the one before. The comma in "Hi, John" takes none, otherwise the words would
    // join as "HiJohn". Indexes without a hunk are ignored.
    for (const Case& c : std::initializer_list<Case>{
             {"restored word gets a space after", q("I very like it"), q("I like it"), {0}, q("I very like it")},
             {"one of two hunks", q("I am so very hapy"), q("I am happy"), {0}, q("I am so very happy")},
             {"both hunks", q("I am so very hapy"), q("I am happy"), {0, 1}, q("I am so very hapy")},
             {"added word leaves with the space after it", q("I like it"), q("I really like it"), {0}, q("I like it")},
             {"added word at the end leaves with the space before it",
              q("I like it"),
              q("I like it a lot"),
              {0},
              q("I like it")},
             {"added comma alone", q("Hi John"), q("Hi, John"), {0}, q("Hi John")},
             {"restored word at the end gets a space before",
              q("We won it all"),
              q("We won it"),
              {0},
              q("We won it all")},
             {"empty set", q("I very like it"), q("I like it"), {}, q("I like it")},
             {"unknown indexes", q("I very like it"), q("I like it"), {-1, 5}, q("I like it")},
             {"every replacement", q("He go to scool"), q("He goes to school"), {0, 1}, q("He go to scool")},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WordDiff(c.original, c.corrected).revert(c.hunks), c.expected);
    }
}

TEST(WordDiff, ChangeMatchingPasses)
{
    const auto change = [](const char* from, const char* to) {
        WriteChange c;
        c.from = q(from);
        c.to = q(to);
        return c;
    };
    struct Case {
        const char* name;
        QString original;
        QString corrected;
        QList<WriteChange> changes;
        // One entry per hunk, not per change: the index of the change it matched, or -1.
        QList<int> expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"no hunks", q("same"), q("same"), {change("a", "b")}, {}},
             {"no changes", q("I has it"), q("I have it"), {}, {-1}},
             {"exact first pass beats an earlier contained match",
              q("I has it"),
              q("I have it"),
              {change("I has", "I have"), change("has", "have")},
              {1}},
             {"contained in the second pass", q("I has it"), q("I have it"), {change("I has", "I have")}, {0}},
             {"second pass ignores case", q("I has it"), q("I have it"), {change("Has", "Have")}, {0}},
             {"first of two matches wins",
              q("I has it"),
              q("I have it"),
              {change("x", "y"), change("has", "have"), change("has", "have")},
              {1}},
             {"white space does not count in the first pass",
              q("every one came"),
              q("everyone came"),
              {change("every  one", "everyone")},
              {0}},
             {"insertion takes the first change whose to contains it",
              q("I like it"),
              q("I really like it"),
              {change("zzz", "qqq"), change("anything", "really like")},
              {1}},
             {"several hunks name one change",
              q("dog barks"),
              q("the dog is barking"),
              {change("dog barks", "the dog is barking")},
              {0, 0, 0}},
             {"no match", q("I has it"), q("I have it"), {change("she", "her")}, {-1}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WordDiff(c.original, c.corrected).changeIndexes(c.changes), c.expected);
    }
    EXPECT_TRUE(WordDiff::containsTokens(u"I Has a cat", u"has a"));
    // An empty run is never contained, so a caller with an empty side has to skip this test for
    // it, as the reference matcher does.
    EXPECT_FALSE(WordDiff::containsTokens(u"has", u""));
    EXPECT_FALSE(WordDiff::containsTokens(u"has", u"has a"));
    EXPECT_EQ(WordDiff::joinedTokens(u" a,b  c "), u"a , b c");
}

// The matching by the plain rule: every hunk against every change in order.
QList<int> referenceChangeIndexes(const WordDiff& diff, const QList<WriteChange>& changes)
{
    // -1 marks a hunk as still free; both passes stop at the first change that fits, so the lowest
    // index wins.
    QList<int> answer(diff.hunks().size(), -1);
    const auto units = [](const QString& text) { return view(text); };
    for (qsizetype k = 0; k < answer.size(); ++k) {
        const WordDiff::RawHunk& raw = diff.rawHunks()[size_t(k)];
        for (qsizetype c = 0; c < changes.size() && answer[k] < 0; ++c) {
            if (WordDiff::joinedTokens(units(changes[c].from)) == WordDiff::joinedTokens(raw.oldUnits) &&
                WordDiff::joinedTokens(units(changes[c].to)) == WordDiff::joinedTokens(raw.newUnits))
                answer[k] = int(c);
        }
    }
    // Only hunks without an exact match are tried here. Merging this test into the loop above
    // would let an earlier change that merely contains the hunk beat a later equal one.
    for (qsizetype k = 0; k < answer.size(); ++k) {
        const WordDiff::RawHunk& raw = diff.rawHunks()[size_t(k)];
        for (qsizetype c = 0; c < changes.size() && answer[k] < 0; ++c) {
            // The empty checks are needed since containsTokens is false for an empty run; without
            // them no pure insertion or removal could match in this pass.
            if ((raw.oldUnits.empty() || WordDiff::containsTokens(units(changes[c].from), raw.oldUnits)) &&
                (raw.newUnits.empty() || WordDiff::containsTokens(units(changes[c].to), raw.newUnits)))
                answer[k] = int(c);
        }
    }
    return answer;
}

TEST(WordDiff, ChangeMatchingFollowsThePlainRule)
{
    // Few words, so that runs repeat, overlap and occur in several changes; case differs between the two passes.
    const char* const words[] = {"a", "b", "c", "A", "don't", "\U0001F600", ",", "d"};
    std::mt19937 random(11);
    const auto text = [&](unsigned longest) {
        QString result;
        for (unsigned n = random() % longest; n > 0; --n)
            result += q(words[random() % std::size(words)]) + QLatin1Char(' ');
        return result;
    };
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        const QString original = text(14), corrected = text(14);
        QList<WriteChange> changes;
        // Up to seven changes with at most four words a side. A side can come out empty, which an
        // exact match with a pure insertion or removal needs.
        for (unsigned n = random() % 8; n > 0; --n) {
            WriteChange change;
            change.from = text(5);
            change.to = text(5);
            changes.append(change);
        }
        const WordDiff diff(original, corrected);
        ASSERT_EQ(diff.changeIndexes(changes), referenceChangeIndexes(diff, changes));
    }
}

} // namespace
} // namespace vantrop
