#include "capture/ocr/OcrText.h"

#include "capture/ocr/OcrUnits.h"

#include <QSet>

#include <optional>
#include <vector>

namespace vantrop {

// Gives one unit out for each unit in, so offsets stay valid. A capital of another length is
// refused: ß would become SS, so it is kept as ß.
QString OcrUnits::upperKeepingLength(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text[i].unicode();
        if (u >= u'a' && u <= u'z') {
            u = char16_t(u - (u'a' - u'A'));
        } else if (isPlainNonASCII(u)) {
            const QString upper = QString(QChar(u)).toUpper();
            if (upper.size() == 1) {
                u = upper[0].unicode();
            }
        }
        dst[i] = QChar(u);
    }
    return out;
}

namespace {

using OcrUnits::upperKeepingLength;

// Entries go through the same upper-casing as the cores; a different conversion could make lookups
// fail.
QSet<QString> upperSet(std::initializer_list<const char16_t*> words)
{
    QSet<QString> set;
    set.reserve(qsizetype(words.size()));
    for (const char16_t* word : words) {
        set.insert(upperKeepingLength(QStringView(word)));
    }
    return set;
}

// Verbs, auxiliaries and adverbs that follow the pronoun.
const QSet<QString>& followers()
{
    // Built once, on first use. Contractions appear with the straight apostrophe and with U+2019
    // because lookup does not unify the two.
    static const QSet<QString> set = upperSet({
        u"am",          u"was",          u"have",       u"had",           u"will",       u"would",
        u"can",         u"could",        u"should",     u"shall",         u"may",        u"might",
        u"must",        u"do",           u"did",        u"don't",         u"don\u2019t", u"didn't",
        u"didn\u2019t", u"can't",        u"can\u2019t", u"cannot",        u"couldn't",   u"couldn\u2019t",
        u"won't",       u"won\u2019t",   u"wouldn't",   u"wouldn\u2019t", u"shouldn't",  u"shouldn\u2019t",
        u"haven't",     u"haven\u2019t", u"hadn't",     u"hadn\u2019t",   u"wasn't",     u"wasn\u2019t",
        u"think",       u"thought",      u"know",       u"knew",          u"want",       u"wanted",
        u"need",        u"needed",       u"like",       u"liked",         u"love",       u"loved",
        u"hate",        u"hated",        u"hope",       u"hoped",         u"see",        u"saw",
        u"feel",        u"felt",         u"believe",    u"believed",      u"guess",      u"guessed",
        u"mean",        u"meant",        u"say",        u"said",          u"told",       u"get",
        u"got",         u"go",           u"went",       u"came",          u"made",       u"took",
        u"found",       u"heard",        u"remember",   u"remembered",    u"forget",     u"forgot",
        u"wish",        u"wished",       u"wonder",     u"wondered",      u"agree",      u"agreed",
        u"understand",  u"understood",   u"realize",    u"realized",      u"realise",    u"realised",
        u"decided",     u"tried",        u"started",    u"looked",        u"asked",      u"used",
        u"suppose",     u"expect",       u"expected",   u"promise",       u"promised",   u"recommend",
        u"suggest",     u"doubt",        u"admit",      u"apologize",     u"apologise",  u"appreciate",
        u"bet",         u"figured",      u"imagine",    u"imagined",      u"noticed",    u"prefer",
        u"recall",      u"suspect",      u"trust",      u"assume",        u"also",       u"just",
        u"really",      u"never",        u"always",     u"still",         u"already",    u"often",
        u"usually",     u"actually",     u"personally", u"definitely",    u"probably",   u"certainly",
        u"sometimes",   u"rarely",       u"finally",
    });
    return set;
}

// Nouns that a number follows.
const QSet<QString>& numberingNouns()
{
    static const QSet<QString> set = upperSet({
        u"chapter", u"chap",    u"ch",      u"step",   u"page",     u"p",       u"pp",       u"part",     u"pt",
        u"section", u"sec",     u"figure",  u"fig",    u"table",    u"no",      u"nr",       u"number",   u"num",
        u"level",   u"lvl",     u"vol",     u"volume", u"lesson",   u"unit",    u"day",      u"week",     u"month",
        u"year",    u"rule",    u"phase",   u"stage",  u"round",    u"grade",   u"class",    u"room",     u"item",
        u"option",  u"version", u"ver",     u"v",      u"question", u"q",       u"exercise", u"ex",       u"book",
        u"act",     u"scene",   u"episode", u"ep",     u"season",   u"article", u"art",      u"clause",   u"paragraph",
        u"para",    u"line",    u"row",     u"column", u"col",      u"floor",   u"gate",     u"platform", u"track",
        u"top",     u"game",    u"match",   u"test",   u"case",     u"note",    u"appendix", u"example",  u"problem",
        u"task",    u"slide",   u"tip",     u"point",  u"reason",   u"way",     u"rank",     u"place",    u"team",
        u"player",  u"group",   u"stop",    u"exit",   u"route",    u"bus",     u"flight",   u"seat",     u"box",
        u"block",   u"suite",   u"zone",    u"score",  u"vs",
    });
    return set;
}

// After these a lone 1 is probably a number, so "at 1 am" is left alone.
const QSet<QString>& numberPrepositions()
{
    static const QSet<QString> set = upperSet(
        {u"at", u"by", u"until", u"till", u"from", u"after", u"before", u"around", u"since", u"about", u"past", u"to"});
    return set;
}

const QSet<QString>& contractionEndings()
{
    static const QSet<QString> set = upperSet({u"m", u"ve", u"ll", u"d"});
    return set;
}

// The bar counts as core because it can be a misread I; as punctuation it would land in the prefix
// and never be tested.
bool isCoreUnit(char16_t u)
{
    return OcrUnits::isASCIILetter(u) || OcrUnits::isASCIIDigit(u) || u == u'|' ||
           (OcrUnits::isPlainNonASCII(u) && (OcrUnits::isLetterCategory(QChar::category(char32_t(u))) ||
                                             QChar::category(char32_t(u)) == QChar::Number_DecimalDigit));
}

bool containsDecimalDigit(QStringView text)
{
    for (QChar c : text) {
        if (OcrUnits::isDecimalDigit(c.unicode())) {
            return true;
        }
    }
    return false;
}

bool isMisreadFirstUnit(QChar c)
{
    return c == u'1' || c == u'l' || c == u'|';
}

// The split texts of one line's words, taken once per line.
struct LineCores {
    // Views into the words' text, so the line must outlive them; both vectors are indexed by word
    // position.
    std::vector<OcrText::CoreSplit> splits;
    std::vector<QString> upperCores;
};

LineCores lineCores(const OcrLine& line)
{
    LineCores cores;
    cores.splits.reserve(line.words().size());
    cores.upperCores.reserve(line.words().size());
    for (const OcrWordPtr& word : line.words()) {
        cores.splits.push_back(OcrText::splitCore(word->text()));
        cores.upperCores.push_back(upperKeepingLength(cores.splits.back().core));
    }
    return cores;
}

// Word i follows a numbering noun, a number preposition or a word with a digit.
bool followsNumberWord(const LineCores& cores, std::size_t i)
{
    if (i == 0) {
        return false;
    }
    // Compares the core, so "Step:" counts as STEP; the last word of the previous line is not
    // consulted.
    const QString& previous = cores.upperCores[i - 1];
    return numberingNouns().contains(previous) || numberPrepositions().contains(previous) ||
           containsDecimalDigit(previous);
}

// Another word of the line holds a number: a core longer than one unit with a digit, or a lone digit other than 1.
bool lineHasOtherNumber(const LineCores& cores, std::size_t i)
{
    for (std::size_t j = 0; j < cores.splits.size(); ++j) {
        if (j == i) {
            continue;
        }
        const QStringView core = cores.splits[j].core;
        if (core.size() > 1 && containsDecimalDigit(core)) {
            return true;
        }
        // A lone 1 proves nothing, as it may itself be a misread pronoun.
        if (core.size() == 1 && OcrUnits::isASCIIDigit(core[0].unicode()) && core[0] != u'1') {
            return true;
        }
    }
    return false;
}

// Reads core[1], so the core needs at least two units; the caller ensures more than two.
bool isMisreadContraction(const LineCores& cores, std::size_t i)
{
    const QStringView core = cores.splits[i].core;
    const QChar apostrophe = core[1];
    if (apostrophe != u'\'' && apostrophe != QChar(0x2019)) {
        return false;
    }
    return contractionEndings().contains(upperKeepingLength(core.mid(2))) && !followsNumberWord(cores, i);
}

std::optional<QString> misreadReplacement(const LineCores& cores, std::size_t i)
{
    const OcrText::CoreSplit& split = cores.splits[i];
    if (split.core.isEmpty() || !isMisreadFirstUnit(split.core[0])) {
        return std::nullopt;
    }
    // "#1" is a numbering, whatever word comes next.
    if (split.prefix.contains(u'#')) {
        return std::nullopt;
    }
    if (split.core.size() == 1) {
        // The last word gets an empty next, which is not among the followers, so a lone unit at
        // the line's end is never changed.
        const bool last = i + 1 == cores.splits.size();
        const QString next = last ? QString() : cores.upperCores[i + 1];
        if (!followers().contains(next) || followsNumberWord(cores, i)) {
            return std::nullopt;
        }
        if (next == QLatin1String("AM") && lineHasOtherNumber(cores, i)) {
            return std::nullopt;
        }
        return split.prefix.toString() + u'I' + split.suffix.toString();
    }
    // For "l'll," the core is "l'll" and LL is a known ending, so the result is "I" plus "'ll"
    // plus the suffix ",".
    if (split.core.size() > 2 && isMisreadContraction(cores, i)) {
        return split.prefix.toString() + u'I' + split.core.mid(1).toString() + split.suffix.toString();
    }
    return std::nullopt;
}

// Cheap test before the per-word work: some word holds a unit that can start a misread core.
bool mayHoldMisreadI(const OcrLine& line)
{
    for (const OcrWordPtr& word : line.words()) {
        // May answer yes for words such as "hello"; that costs some work but changes nothing, as
        // the full test still decides.
        for (QChar c : word->text()) {
            if (isMisreadFirstUnit(c)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The three views laid end to end give the text again. '"don't,' splits into '"', 'don't' and ',';
// text without a core unit goes wholly into the prefix.
OcrText::CoreSplit OcrText::splitCore(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && !isCoreUnit(text[first].unicode())) {
        ++first;
    }
    if (first == text.size()) {
        return {text, {}, {}};
    }
    qsizetype end = text.size();
    // Needs no lower bound, because the unit at first is a core unit and stops it.
    while (!isCoreUnit(text[end - 1].unicode())) {
        --end;
    }
    return {text.first(first), text.sliced(first, end - first), text.sliced(end)};
}

// Keeps the number and order of lines and of words. A line's replacements are all worked out from
// its original cores before any word is rebuilt, so one repair cannot sway the judgement of its
// neighbour.
OcrLines OcrText::fixMisreadI(const OcrLines& lines)
{
    OcrLines out;
    out.reserve(lines.size());
    for (const OcrLinePtr& line : lines) {
        if (!mayHoldMisreadI(*line)) {
            out.push_back(line);
            continue;
        }
        const LineCores cores = lineCores(*line);
        std::vector<std::optional<QString>> replacements(cores.splits.size());
        bool changed = false;
        for (std::size_t i = 0; i < cores.splits.size(); ++i) {
            replacements[i] = misreadReplacement(cores, i);
            changed = changed || replacements[i].has_value();
        }
        // Reached when the cheap test said yes but no word was judged misread; the original line
        // is shared.
        if (!changed) {
            out.push_back(line);
            continue;
        }
        // Lines are immutable, so a new one is made; words without a replacement are shared with
        // the old line.
        std::vector<OcrWordPtr> words;
        words.reserve(line->words().size());
        for (std::size_t i = 0; i < replacements.size(); ++i) {
            const OcrWordPtr& word = line->words()[i];
            words.push_back(replacements[i] ? word->withText(*replacements[i]) : word);
        }
        out.push_back(makeOcrLine(std::move(words)));
    }
    return out;
}

} // namespace vantrop
