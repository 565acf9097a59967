/*
 * Checks an English draft against fixed word tables and gives back the corrected text together
 * with every edit as a JSON change. writeAnswer() asks demoLanguage() which rules to use, splits
 * the draft into sentences and passes each one to checkSentence(), which appends to one shared
 * output string and one shared change list. Since that output grows across sentences, output
 * offsets refer to the whole corrected text, just as draft offsets refer to the whole draft.
 * Within a sentence, matchAt() compares words and a rule's condition then looks at the neighbours.
 * distilledPoints() later turns numbered items of a record into grammar points, using the same key
 * formula as change(), and questionSubject() picks the word or phrase a question is about.
 */
#include "support/standin/DemoWriting.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <span>

namespace vantrop::standin {
namespace {

// Goes in front of notes, meanings and titles. The corrected text never gets it, so output offsets
// need no allowance for it.
const QString mark = QStringLiteral("[stand-in] ");

// What a rule sees around the words it matched: the neighbouring words in lower case, and the matched text.
struct Around {
    // Empty at the start of a sentence, as neighbours are not taken from the sentence before; next
    // is likewise empty after the last word.
    QString previous;
    QString next;
    // Keeps the draft's own capitals, unlike the two neighbours, so a condition can tell "i" from
    // "I".
    QString matched;
};
using Condition = bool (*)(const Around&);

// Judges by spelling alone, on a lower-case word. The prefix lists hold the exceptions and are
// asked before the first letter is: "hour" gives true despite its h, "university" gives false
// despite its u, and "apple" falls through to the vowel test.
bool vowelSound(const QString& word)
{
    static const QStringList anWords{QStringLiteral("hour"), QStringLiteral("honest"), QStringLiteral("honour"),
                                     QStringLiteral("honor"), QStringLiteral("heir")};
    static const QStringList aPrefixes{QStringLiteral("uni"), QStringLiteral("use"),  QStringLiteral("usu"),
                                       QStringLiteral("one"), QStringLiteral("once"), QStringLiteral("eu")};
    // Needed before front() below, and it means that an "a" at the end of a sentence is not
    // changed.
    if (word.isEmpty())
        return false;
    if (std::any_of(anWords.cbegin(), anWords.cend(), [&](const QString& w) { return word.startsWith(w); }))
        return true;
    if (std::any_of(aPrefixes.cbegin(), aPrefixes.cend(), [&](const QString& p) { return word.startsWith(p); }))
        return false;
    return QStringLiteral("aeiou").contains(word.front());
}

bool oneOf(const QString& word, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == QLatin1StringView(w); });
}

bool always(const Around&)
{
    return true;
}
// Words are matched in lower case, so the rule for "i" also matches a correct "I". This condition
// keeps the correct one from being reported as a change.
bool lowerCaseI(const Around& a)
{
    return a.matched == u"i";
}
bool afterPlainSubject(const Around& a)
{
    return oneOf(a.previous, {"i", "you", "we", "they"});
}
bool afterThirdPerson(const Around& a)
{
    return oneOf(a.previous, {"he", "she", "it"});
}
bool afterI(const Around& a)
{
    return a.previous == u"i";
}
bool afterPluralSubject(const Around& a)
{
    return oneOf(a.previous, {"you", "we", "they"});
}
bool beforeVowelSound(const Around& a)
{
    return vowelSound(a.next);
}
// Not the plain opposite of beforeVowelSound(): with no next word both are false, so neither
// article rule fires at the end of a sentence.
bool beforeConsonantSound(const Around& a)
{
    return !a.next.isEmpty() && a.next.front().isLetter() && !vowelSound(a.next);
}
bool afterAt(const Around& a)
{
    return a.previous == u"at";
}
bool afterIn(const Around& a)
{
    return a.previous == u"in";
}
bool betweenIAndAgree(const Around& a)
{
    return a.previous == u"i" && a.next == u"agree";
}

// A replacement has a range in both texts. A removal has an empty range in the output, an
// insertion an empty one in the draft.
enum class Edit { replace, remove, insertBefore };

// One correction: the words it matches (lower case, one blank between them), what it does and why.
struct Rule {
    const char* words;
    const char* to; // the replacement, or the word inserted before the matched one; unused for remove
    Edit edit;
    const char* code; // the grammar category, also the change's kind
    const char* severity;
    const char* note;
    // Asked only after the words have matched; when it says no, the next rule in the list gets its
    // turn.
    Condition applies;
};

// Several rows may share a word when their conditions exclude each other: "is" becomes "am" after
// "i" and "are" after "you", "we" or "they". A new row needs lower-case words with single blanks
// and, unless it removes, a non-empty replacement, because the first letter of that text may be
// raised.
constexpr Rule fixRules[] = {
    {"teh", "the", Edit::replace, "spelling", "error", "\"teh\" is a common typing slip for \"the\".", always},
    {"recieve", "receive", Edit::replace, "spelling", "error", "I before E, except after C: \"receive\".", always},
    {"definately", "definitely", Edit::replace, "spelling", "error", "\"Definitely\" is spelled with -ite-.", always},
    {"alot", "a lot", Edit::replace, "spelling", "error", "\"A lot\" is two words.", always},
    {"dont", "don't", Edit::replace, "punctuation", "error", "The contraction needs an apostrophe.", always},
    {"i", "I", Edit::replace, "capitalization", "error", "The pronoun \"I\" is always a capital letter.", lowerCaseI},
    {"has", "have", Edit::replace, "agreement", "error",
     "After \"I\", \"you\", \"we\" and \"they\" the verb is \"have\", not \"has\".", afterPlainSubject},
    {"have", "has", Edit::replace, "agreement", "error", "After \"he\", \"she\" and \"it\" the verb is \"has\".",
     afterThirdPerson},
    {"is", "am", Edit::replace, "agreement", "error", "With \"I\" the verb \"be\" is \"am\".", afterI},
    {"is", "are", Edit::replace, "agreement", "error", "With \"you\", \"we\" and \"they\" the verb \"be\" is \"are\".",
     afterPluralSubject},
    {"are", "is", Edit::replace, "agreement", "error", "With \"he\", \"she\" and \"it\" the verb \"be\" is \"is\".",
     afterThirdPerson},
    {"a", "an", Edit::replace, "article", "error", "\"An\" goes before a vowel sound.", beforeVowelSound},
    {"an", "a", Edit::replace, "article", "error", "\"A\" goes before a consonant sound.", beforeConsonantSound},
    {"moment", "the", Edit::insertBefore, "article", "error", "\"At the moment\" needs \"the\".", afterAt},
    {"morning", "the", Edit::insertBefore, "article", "error", "\"In the morning\" needs \"the\".", afterIn},
    {"afternoon", "the", Edit::insertBefore, "article", "error", "\"In the afternoon\" needs \"the\".", afterIn},
    {"evening", "the", Edit::insertBefore, "article", "error", "\"In the evening\" needs \"the\".", afterIn},
    {"am", nullptr, Edit::remove, "verb", "error", "\"Agree\" is a verb: \"I agree\", not \"I am agree\".",
     betweenIAndAgree},
};

constexpr const char* contraction = "A contraction reads more naturally here.";
constexpr const char* spelledOut = "Formal writing spells contractions out.";

constexpr Rule naturalRules[] = {
    {"in order to", "to", Edit::replace, "style", "style", "\"To\" says the same in fewer words.", always},
    {"i am", "I'm", Edit::replace, "style", "style", contraction, always},
    {"do not", "don't", Edit::replace, "style", "style", contraction, always},
    {"it is", "it's", Edit::replace, "style", "style", contraction, always},
    {"very good", "great", Edit::replace, "style", "style", "One strong word reads better than \"very\" + word.",
     always},
    {"very big", "huge", Edit::replace, "style", "style", "One strong word reads better than \"very\" + word.", always},
};

// Some rows are the reverse of rows in the natural and friendly tables. They cannot undo each
// other, as a mode uses one of these tables and replaced text is not checked again.
constexpr Rule formalRules[] = {
    {"a lot of", "many", Edit::replace, "style", "style", "\"Many\" suits formal writing.", always},
    {"don't", "do not", Edit::replace, "style", "style", spelledOut, always},
    {"can't", "cannot", Edit::replace, "style", "style", spelledOut, always},
    {"won't", "will not", Edit::replace, "style", "style", spelledOut, always},
    {"i'm", "I am", Edit::replace, "style", "style", spelledOut, always},
    {"it's", "it is", Edit::replace, "style", "style", spelledOut, always},
    {"hi", "hello", Edit::replace, "style", "style", "\"Hello\" is the formal greeting.", always},
    {"hey", "hello", Edit::replace, "style", "style", "\"Hello\" is the formal greeting.", always},
    {"thanks", "thank you", Edit::replace, "style", "style", "\"Thank you\" is more formal.", always},
    {"ok", "all right", Edit::replace, "style", "style", "\"All right\" is more formal.", always},
    {"okay", "all right", Edit::replace, "style", "style", "\"All right\" is more formal.", always},
    {"yeah", "yes", Edit::replace, "style", "style", "\"Yes\" is more formal.", always},
    {"want", "would like", Edit::replace, "style", "style", "\"Would like\" is more polite.", always},
};

constexpr Rule friendlyRules[] = {
    {"thank you", "thanks", Edit::replace, "style", "style", "\"Thanks\" sounds warmer.", always},
    {"do not", "don't", Edit::replace, "style", "style", contraction, always},
    {"i am", "I'm", Edit::replace, "style", "style", contraction, always},
    {"will not", "won't", Edit::replace, "style", "style", contraction, always},
    {"cannot", "can't", Edit::replace, "style", "style", contraction, always},
    {"hello", "hi", Edit::replace, "style", "style", "\"Hi\" sounds friendlier.", always},
    {"regards", "cheers", Edit::replace, "style", "style", "\"Cheers\" sounds friendlier.", always},
};

// Rows without a replacement drop the word together with one neighbouring blank; checkSentence()
// chooses which blank.
constexpr Rule conciseRules[] = {
    {"due to the fact that", "because", Edit::replace, "style", "style", "\"Because\" says it in one word.", always},
    {"at this point in time", "now", Edit::replace, "style", "style", "\"Now\" says it in one word.", always},
    {"in order to", "to", Edit::replace, "style", "style", "\"To\" says the same in fewer words.", always},
    {"a lot of", "many", Edit::replace, "style", "style", "\"Many\" is shorter.", always},
    {"really", nullptr, Edit::remove, "style", "style", "The sentence is as clear without \"really\".", always},
    {"very", nullptr, Edit::remove, "style", "style", "The sentence is as clear without \"very\".", always},
    {"just", nullptr, Edit::remove, "style", "style", "The sentence is as clear without \"just\".", always},
    {"actually", nullptr, Edit::remove, "style", "style", "The sentence is as clear without \"actually\".", always},
    {"basically", nullptr, Edit::remove, "style", "style", "The sentence is as clear without \"basically\".", always},
};

// The rules of a mode: its own first, then the corrections every mode makes.
QList<const Rule*> rulesOf(const QString& mode)
{
    // Stays empty for a mode that is none of the four, which leaves just the common corrections.
    std::span<const Rule> own;
    if (mode == u"natural")
        own = naturalRules;
    else if (mode == u"formal")
        own = formalRules;
    else if (mode == u"friendly")
        own = friendlyRules;
    else if (mode == u"concise")
        own = conciseRules;
    // The pointers lead into the constant tables above, which live as long as the program, so the
    // list can be passed around freely.
    QList<const Rule*> rules;
    // The order decides, because the first rule that applies wins. In natural mode "i am" must be
    // tried before the single "i", or the "i" would be taken alone and the phrase never matched.
    for (const Rule& rule : own)
        rules.append(&rule);
    for (const Rule& rule : fixRules)
        rules.append(&rule);
    return rules;
}

// Offsets count QString's UTF-16 units from the start of the whole draft, not of the sentence; end
// is one past the last letter.
struct Word {
    qsizetype start;
    qsizetype end;
    QString lower; // with the typographic apostrophe as "'"
};

QList<Word> wordsIn(const QString& text, qsizetype from, qsizetype to)
{
    // Inner apostrophes belong to the word, so "don't" is one word while "well-known" is two.
    // Digits and letters outside A to Z end a word.
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z]+(?:['\u2019][A-Za-z]+)*"));
    QList<Word> words;
    for (auto it = pattern.globalMatch(QStringView(text).sliced(from, to - from)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The match counts from the start of the slice, so `from` is added to get draft offsets.
        words.append(Word{from + match.capturedStart(), from + match.capturedEnd(),
                          match.captured().toLower().replace(u'\u2019', u'\'')});
    }
    return words;
}

bool onlySpaces(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The number of words of `rule` matched at words[k], or 0.
qsizetype matchAt(const Rule& rule, const QString& text, const QList<Word>& words, qsizetype k)
{
    // Splitting at single blanks gives one entry for each word, so "in order to" needs three
    // consecutive draft words.
    const QStringList wanted = QString::fromLatin1(rule.words).split(u' ');
    // Keeps a phrase from running past the sentence's last word and the index below within the
    // list.
    if (k + wanted.size() > words.size())
        return 0;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (words[k + i].lower != wanted[i])
            return 0;
        // The words alone are not enough: "a lot, of" holds the three words of "a lot of", but the
        // comma between them rules the match out. Line breaks and repeated blanks are accepted.
        if (i > 0 &&
            !onlySpaces(QStringView(text).sliced(words[k + i - 1].end, words[k + i].start - words[k + i - 1].end)))
            return 0;
    }
    return wanted.size();
}

// Counts runs between white space, unlike wordsIn(): "well-known" is one word here, and a dash
// standing alone counts as one too.
qsizetype wordCount(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
}

// Builds the JSON of one edit. An empty `from` marks an insertion and an empty `to` a removal. The
// key joins the code and the lower-case wrong form, or the inserted word when there is no wrong
// form: "an" to "a" gives "article.an", an added "the" gives "article.the".
JSONValue change(const QString& from, const QString& to, const Rule& rule, std::optional<int> group,
                 qsizetype draftStart, qsizetype draftEnd, qsizetype outputStart, qsizetype outputEnd)
{
    const QString code = QString::fromLatin1(rule.code);
    JSONObject object{
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("kind"), code},
        {QStringLiteral("note"), mark + QString::fromUtf8(rule.note)},
        {QStringLiteral("severity"), QString::fromLatin1(rule.severity)},
        {QStringLiteral("points"),
         JSONArray{JSONValue::object({{QStringLiteral("code"), code},
                                      {QStringLiteral("key"), code + u'.' + (from.isEmpty() ? to : from).toLower()},
                                      {QStringLiteral("from"), from},
                                      {QStringLiteral("to"), to}})}},
    };
    // Without grouping the member is left out altogether, not set to null.
    if (group)
        object.setValue(*group, QStringLiteral("group"));
    object.setValue(qint64(draftStart), QStringLiteral("draftStart"));
    object.setValue(qint64(draftEnd), QStringLiteral("draftEnd"));
    object.setValue(qint64(outputStart), QStringLiteral("outputStart"));
    object.setValue(qint64(outputEnd), QStringLiteral("outputEnd"));
    return JSONValue(std::move(object));
}

// The sentence [start, end) of `draft` checked into `output`, its changes appended.
void checkSentence(const QString& draft, qsizetype start, qsizetype end, const QList<const Rule*>& rules,
                   std::optional<int> group, QString& output, JSONArray& changes)
{
    const QList<Word> words = wordsIn(draft, start, end);
    qsizetype copied = start;
    qsizetype k = 0;
    while (k < words.size()) {
        qsizetype used = 0;
        for (const Rule* rule : rules) {
            const qsizetype n = matchAt(*rule, draft, words, k);
            if (n == 0)
                continue;
            const Word& first = words[k];
            const Word& last = words[k + n - 1];
            // Both neighbours come from the draft, not from the output, so an earlier edit does
            // not alter what a condition sees. In "i is" the second word still finds "i" before
            // it, although the output already holds "I".
            const Around around{k > 0 ? words[k - 1].lower : QString(),
                                k + n < words.size() ? words[k + n].lower : QString(),
                                draft.mid(first.start, last.end - first.start)};
            if (!rule->applies(around))
                continue;
            output += QStringView(draft).sliced(copied, first.start - copied);
            // Taken after the untouched text was added, so it is where this edit begins in the
            // whole output.
            qsizetype at = output.size();
            switch (rule->edit) {
            case Edit::replace: {
                QString to = QString::fromUtf8(rule->to);
                // Keeps a capital at the start: "Teh" becomes "The". The recorded change holds the
                // text as it was finally written.
                if (around.matched.front().isUpper())
                    to.front() = to.front().toUpper();
                output += to;
                copied = last.end;
                changes.push_back(change(around.matched, to, *rule, group, first.start, last.end, at, output.size()));
                break;
            }
            case Edit::remove:
                copied = last.end;
                // The bound comes first because a removed word may be the last thing in the draft,
                // where there is no character left to read.
                if (copied < end && draft[copied].isSpace()) {
                    ++copied; // the blank after the word goes with it
                } else if (output.endsWith(u' ')) {
                    // In concise mode "Not really." has a full stop after the removed word, so the
                    // blank already written is dropped instead and the result is "Not.". The
                    // position must then be taken again, 3 instead of 4.
                    output.chop(1); // else the one before it
                    at = output.size();
                }
                changes.push_back(change(around.matched, QString(), *rule, group, first.start, last.end, at, at));
                break;
            case Edit::insertBefore: {
                const QString to = QString::fromUtf8(rule->to);
                output += to + u' ';
                // The matched word is not consumed here but copied with the text that follows. For
                // "at moment" the output gets "the " first, and the recorded output range covers
                // "the" without its blank.
                copied = first.start;
                changes.push_back(change(QString(), to, *rule, group, first.start, first.start, at, at + to.size()));
                break;
            }
            }
            used = n;
            break;
        }
        // Skips every word the rule used, or one word when none applied. An edited word is not
        // looked at again: in formal mode "alot of" becomes "a lot of" and is not turned into
        // "many" afterwards.
        k += std::max<qsizetype>(used, 1);
    }
    // Brings over the rest of the sentence with its end mark, or the whole sentence unchanged when
    // there were no edits.
    output += QStringView(draft).sliced(copied, end - copied);
}

} // namespace

// Guesses from the scripts of the letters alone, so any text that is at least half Latin letters
// counts as "en", whatever its language. Digits, blanks and punctuation have no say.
QString demoLanguage(const QString& text)
{
    int latin = 0, han = 0, kana = 0, hangul = 0, cyrillic = 0, letters = 0;
    // Goes by whole code points, so a character stored as a surrogate pair is counted once and
    // with its proper script.
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        ++letters;
        switch (QChar::script(c)) {
        case QChar::Script_Latin:
            ++latin;
            break;
        case QChar::Script_Han:
            ++han;
            break;
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            ++kana;
            break;
        case QChar::Script_Hangul:
            ++hangul;
            break;
        case QChar::Script_Cyrillic:
            ++cyrillic;
            break;
        default:
            break;
        }
    }
    if (letters == 0)
        return QStringLiteral("und");
    if (2 * latin >= letters)
        return QStringLiteral("en");
    // Asked before the counts are compared, because Japanese mixes both scripts: "東京に行く" has three
    // Han letters and two kana, and would come out as "zh" by the larger count.
    if (kana > 0)
        return QStringLiteral("ja");
    const std::array<std::pair<int, const char*>, 3> others{{{hangul, "ko"}, {han, "zh"}, {cyrillic, "ru"}}};
    // On a tie the first entry wins, so Hangul goes before Han and Han before Cyrillic. If all
    // three are zero, as for Greek, the answer is "und".
    const auto most = std::max_element(others.cbegin(), others.cend(),
                                       [](const auto& a, const auto& b) { return a.first < b.first; });
    return most->first > 0 ? QString::fromLatin1(most->second) : QStringLiteral("und");
}

JSONValue writeAnswer(const QString& draft, const QString& mode, bool groupBySentence)
{
    const QString language = demoLanguage(draft);
    // With no rules a text in another language passes through unchanged, yet its sentences are
    // still split and counted.
    const QList<const Rule*> rules = language == u"en" ? rulesOf(mode) : QList<const Rule*>();
    // An end mark counts only before white space or at the end of the draft, so "3.14" stays whole
    // and "Wait..." ends at its last dot. The size test comes first so that nothing past the end
    // is read.
    const auto isEnd = [&](qsizetype i) {
        return (draft[i] == u'.' || draft[i] == u'!' || draft[i] == u'?') &&
               (i + 1 == draft.size() || draft[i + 1].isSpace());
    };
    QString output;
    JSONArray changes, groups;
    int sentenceIndex = 0;
    qsizetype pos = 0;
    while (pos < draft.size()) {
        // Blanks between sentences go straight to the output and belong to no sentence, so line
        // breaks and spacing there survive.
        while (pos < draft.size() && draft[pos].isSpace())
            output += draft[pos++];
        if (pos >= draft.size())
            break;
        const qsizetype start = pos;
        while (pos < draft.size() && !isEnd(pos))
            ++pos;
        // Steps over the mark so that it belongs to its sentence. It also moves on when a sentence
        // consists of the mark alone, which keeps the outer loop from standing still. A last
        // sentence without a mark simply ends with the draft.
        if (pos < draft.size())
            ++pos; // the end mark
        const qsizetype outputStart = output.size();
        // The index passed here is the same as the "group" of the entry added below, which ties
        // each change to its sentence.
        checkSentence(draft, start, pos, rules, groupBySentence ? std::optional(sentenceIndex) : std::nullopt, output,
                      changes);
        const QString sentence = draft.mid(start, pos - start);
        if (groupBySentence) {
            groups.push_back(JSONValue::object({
                {QStringLiteral("group"), sentenceIndex},
                {QStringLiteral("sentenceFrom"), sentenceIndex},
                {QStringLiteral("sentenceTo"), sentenceIndex},
                {QStringLiteral("draftStart"), qint64(start)},
                {QStringLiteral("draftEnd"), qint64(pos)},
                {QStringLiteral("outputStart"), qint64(outputStart)},
                {QStringLiteral("outputEnd"), qint64(output.size())},
                {QStringLiteral("sentence"), sentence},
                {QStringLiteral("correctedSentence"), output.mid(outputStart)},
                {QStringLiteral("words"), qint64(wordCount(sentence))},
                {QStringLiteral("meaning"), mark + QStringLiteral("What this sentence says.")},
            }));
        }
        // Counted with or without grouping, as "sentenceCount" is reported either way.
        ++sentenceIndex;
    }
    return JSONValue::object({
        {QStringLiteral("language"), language},
        {QStringLiteral("corrected"), output},
        {QStringLiteral("meaning"), mark + QStringLiteral("What the whole text says.")},
        {QStringLiteral("changes"), std::move(changes)},
        {QStringLiteral("truncated"), false},
        {QStringLiteral("sentenceCount"), sentenceIndex},
        {QStringLiteral("groups"), std::move(groups)},
    });
}

// Gives one point for each number, those of `asked` first and then those of `chosen`. A number in
// both lists gives two points.
JSONArray distilledPoints(const JSONValue& record, const JSONArray& asked, const JSONArray& chosen)
{
    const JSONValue itemsValue = record.member("items").value_or(JSONValue());
    const JSONArray items = itemsValue.arrayValue().value_or(JSONArray());
    const auto textOf = [](const JSONValue& value, const char* name) {
        return value.member(QLatin1StringView(name)).value_or(JSONValue()).stringValue().value_or(QString());
    };
    JSONArray points;
    for (const JSONArray* list : {&asked, &chosen}) {
        for (const JSONValue& number : *list) {
            const double ordinal = number.numberValue().value_or(0);
            // Item numbers start at 1, so 2 picks items[1]. The range is checked while the number
            // is still a double, because converting a negative or huge one to size_t is undefined;
            // a value that is no number counts as 0 and fails the check.
            const JSONValue item =
                ordinal >= 1 && ordinal <= double(items.size()) ? items[size_t(ordinal) - 1] : JSONValue();
            const JSONValue pointsValue = item.member("points").value_or(JSONValue());
            // Just the first point of an item is used, and an item without points falls back on
            // its own members below.
            const JSONValue point = pointsValue.arrayValue().value_or(JSONArray()).empty()
                                        ? JSONValue()
                                        : pointsValue.arrayValue()->front();
            const QString from = textOf(item, "from");
            const QString to = textOf(item, "to");
            QString code = textOf(point, "code");
            if (code.isEmpty())
                code = textOf(item, "kind");
            if (code.isEmpty())
                code = QStringLiteral("other");
            QString key = textOf(point, "key");
            // The same formula as in change(), so an item that lacks a key gets the one its change
            // would have had.
            if (key.isEmpty())
                key = code + u'.' + (from.isEmpty() ? to : from).toLower();
            // An empty side tells insertion and removal apart, as in change(). Passing both texts
            // in one arg() call keeps a "%1" or "%2" inside the first text from being filled in by
            // the second.
            const QString title = from.isEmpty() ? QStringLiteral("Adding \"%1\"").arg(to)
                                  : to.isEmpty() ? QStringLiteral("Leaving out \"%1\"").arg(from)
                                                 : QStringLiteral("\"%1\", not \"%2\"").arg(to, from);
            // The number goes back just as it was given. The note is copied without adding the
            // mark, since a note made by change() already starts with it.
            points.push_back(JSONValue::object({
                {QStringLiteral("ordinal"), number},
                {QStringLiteral("title"), mark + title},
                {QStringLiteral("rule"), textOf(item, "note")},
                {QStringLiteral("category"), code},
                {QStringLiteral("key"), key},
                {QStringLiteral("wrongForm"), from},
                {QStringLiteral("rightForm"), to},
            }));
        }
    }
    return points;
}

// Prefers a quoted phrase, then the last longer word, then the whole question.
QString questionSubject(const QString& question)
{
    // Single quotes need a blank, a bracket or the start before them and a blank, punctuation or
    // the end after them, so the apostrophe in "don't" does not open a quotation.
    static const QRegularExpression quoted(
        QStringLiteral("\"([^\"]+)\"|\u201c([^\u201d]+)\u201d|(?:^|[\\s(])'([^']+)'(?=$|[\\s.,;:!?)])"));
    if (const QRegularExpressionMatch match = quoted.match(question); match.hasMatch()) {
        // Each form of quotation has its own group and one match fills just one of them, so the
        // loop looks for the one with text.
        for (int i = 1; i <= 3; ++i) {
            if (match.capturedLength(i) > 0)
                return match.captured(i).trimmed();
        }
    }
    // Takes three characters or more, beginning with a letter: "What does teh mean?" gives "mean",
    // while "a or an?" has no such word and comes back whole.
    static const QRegularExpression word(QStringLiteral("\\p{L}[\\p{L}'\u2019-]{2,}"));
    QString last;
    for (auto it = word.globalMatch(question); it.hasNext();)
        last = it.next().captured();
    return last.isEmpty() ? question.trimmed() : last;
}

} // namespace vantrop::standin
