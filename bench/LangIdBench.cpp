// Native / mixed / English judgement of real translated text that the recogniser was not tuned on: ours (through the
// text classifier) against CLD2 hinted with the native language, per language and in total, the short mixed texts
// (60-99 characters) apart, the open-set top-1 accuracy, the time per text by length band and among all languages, in
// one run and again with each recogniser timed alone in a child process (`--alone=ours` or `--alone=cld2` runs one of
// those), and the memory a day's worth of texts leaves behind, each recogniser alone in a child process: one user's
// day, the texts of one native language and English through the text classifier (`--memory=ours:LANGUAGE` or
// `--memory=cld2:LANGUAGE` runs one), for every language, and every language's texts and the open set at once
// (`--memory=ours` or `--memory=cld2`).
//
// The texts come from scripts/make-langid-eval.py (not in the repository): the test half by default,
// `--half=tune` for the tuning half; `--accuracy` judges the texts and stops; `--memory` prints the memory figures
// and stops; `--misses=KIND:LANGUAGE` lists the texts of one kind and language that ours judged wrong, with the
// English probability (KIND: native, english, mixed, short (mixed of 60-99 characters), mixed-all and short-all (the
// same without the rule that both parts have words of their own) or phrase; or open, for the texts whose top language
// among all is wrong).
// `VANTROP_LANGID_EVAL` names their folder (default $XDG_CACHE_HOME/vantrop/langid-eval, or
// ~/.cache/vantrop/langid-eval).
#include "core/language/TextKindClassifier.h"
#include "platform/langid/LanguageRecognizer.h"

#include <benchmark/benchmark.h>
#include <cld2/public/compact_lang_det.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using vantrop::TextKind;
using vantrop::TextKindClassifier;

// The recogniser's languages: the open set.
const QStringList kOpenSet = {"en", "es", "pt", "fr", "de", "it", "nl", "id", "vi", "tr",
                              "pl", "sv", "da", "nb", "fi", "cs", "ro", "hu", "tl", "sw"};

struct Text {
    QString text;
    QByteArray utf8;
    QString tag;         // the native language the text is judged for
    CLD2::Language hint; // the same for CLD2
};

struct Language {
    QString tag;
    CLD2::Language hint = CLD2::UNKNOWN_LANGUAGE;
    std::vector<Text> native, phrase, mixed;
    std::vector<Text> mixedAll; // mixed texts whether or not both parts have words of their own
};

struct EvalSet {
    std::vector<Language> languages;
    std::vector<QString> english;
};

CLD2::Language cldLanguage(const QString& tag)
{
    if (tag == QLatin1String("nb"))
        return CLD2::NORWEGIAN;
    if (tag == QLatin1String("tl"))
        return CLD2::TAGALOG;
    return CLD2::GetLanguageFromName(tag.toLatin1().constData());
}

// The recogniser's code of a CLD2 answer; Norwegian is Bokmål, Malay reads as Indonesian as in the classifier.
QString fromCld(CLD2::Language language)
{
    const QString code = QString::fromLatin1(CLD2::LanguageCode(language));
    if (code == QLatin1String("no"))
        return QStringLiteral("nb");
    if (code == QLatin1String("ms"))
        return QStringLiteral("id");
    return code;
}

QString evalFolder()
{
    const QByteArray set = qgetenv("VANTROP_LANGID_EVAL");
    if (!set.isEmpty())
        return QString::fromLocal8Bit(set);
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    const QString base = cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : QString::fromLocal8Bit(cache);
    return base + QStringLiteral("/vantrop/langid-eval");
}

bool load(const QString& path, EvalSet& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::map<QString, size_t> index;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().chopped(1).split('\t');
        if (fields.size() != 3)
            continue;
        const QByteArray& kind = fields[0];
        const QString tag = QString::fromLatin1(fields[1]);
        const QString text = QString::fromUtf8(fields[2]);
        if (kind == "english") {
            out.english.push_back(text);
            continue;
        }
        auto [at, added] = index.try_emplace(tag, out.languages.size());
        if (added)
            out.languages.push_back({tag, cldLanguage(tag), {}, {}, {}, {}});
        Language& language = out.languages[at->second];
        Text t{text, fields[2], tag, language.hint};
        if (kind == "native")
            language.native.push_back(t);
        else if (kind == "phrase")
            language.phrase.push_back(t);
        else if (kind == "mixed")
            language.mixed.push_back(t);
        else if (kind == "mixed-all")
            language.mixedAll.push_back(t);
    }
    return !out.languages.empty() && !out.english.empty();
}

TextKind bandOf(double englishProbability)
{
    if (englishProbability >= TextKindClassifier::englishAtLeast)
        return TextKind::english;
    return englishProbability <= TextKindClassifier::nativeAtMost ? TextKind::native : TextKind::mixed;
}

TextKind oursKind(const Text& t)
{
    return TextKindClassifier::classify(t.text, t.tag).value_or(TextKind::native);
}

// CLD2 reports up to three languages with their share of the text; the English share goes through the same bands.
TextKind cldKind(const Text& t)
{
    CLD2::Language languages[3];
    int percents[3];
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language top = CLD2::ExtDetectLanguageSummary(t.utf8.constData(), int(t.utf8.size()), true, nullptr, 0,
                                                              t.hint, languages, percents, &textBytes, &reliable);
    int english = 0;
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        if (languages[i] == CLD2::UNKNOWN_LANGUAGE)
            continue;
        total += percents[i];
        if (languages[i] == CLD2::ENGLISH)
            english += percents[i];
    }
    if (total == 0)
        return top == CLD2::ENGLISH ? TextKind::english : TextKind::native;
    return bandOf(double(english) / double(total));
}

QString oursTop(const QString& text)
{
    const auto h = vantrop::platform::ngramLanguageRecognizer().hypotheses(text, kOpenSet, 1);
    return h.isEmpty() ? QString() : h[0].language;
}

QString cldTop(const QByteArray& utf8)
{
    bool reliable = false;
    return fromCld(CLD2::DetectLanguage(utf8.constData(), int(utf8.size()), true, &reliable));
}

struct Share {
    int hit = 0;
    int all = 0;
    void add(bool ok)
    {
        hit += ok ? 1 : 0;
        ++all;
    }
    double percent() const { return all ? 100.0 * hit / all : 0.0; }
};

// Mixed texts of this many characters are short: one clause in each language.
constexpr qsizetype kShortMixedFrom = 60;
constexpr qsizetype kShortMixedTo = 99;

bool isShortMixed(const Text& t)
{
    return t.text.size() >= kShortMixedFrom && t.text.size() <= kShortMixedTo;
}

struct Row { // each [ours, cld2]
    Share native[2], english[2], mixed[2], shortMixed[2], mixedAll[2], shortMixedAll[2], phrase[2], open[2];
};

template <typename Pick> Share total(const std::map<QString, Row>& rows, Pick pick)
{
    Share s;
    for (const auto& [tag, row] : rows) {
        const Share& one = pick(row);
        s.hit += one.hit;
        s.all += one.all;
    }
    return s;
}

void printRow(const char* name, const Row& r)
{
    std::printf("%-6s %5d  %6.2f %6.2f   %6.2f %6.2f   %6.2f %6.2f   %4d %6.2f %6.2f   %4d %6.2f %6.2f   %4d %6.2f "
                "%6.2f   %6.2f %6.2f   %6.2f %6.2f\n",
                name, r.native[0].all, r.native[0].percent(), r.native[1].percent(), r.english[0].percent(),
                r.english[1].percent(), r.mixed[0].percent(), r.mixed[1].percent(), r.shortMixed[0].all,
                r.shortMixed[0].percent(), r.shortMixed[1].percent(), r.mixedAll[0].all, r.mixedAll[0].percent(),
                r.mixedAll[1].percent(), r.shortMixedAll[0].all, r.shortMixedAll[0].percent(),
                r.shortMixedAll[1].percent(), r.phrase[0].percent(), r.phrase[1].percent(), r.open[0].percent(),
                r.open[1].percent());
}

struct Goal {
    const char* what;
    double atLeast;
    std::function<const Share&(const Row&)> pick;
};

// Judges every text of the set with both recognisers and prints the table and the goals. Returns the goals missed.
int printAccuracy(const EvalSet& set)
{
    std::map<QString, Row> rows;
    Share englishOpen[2];
    for (const QString& e : set.english) {
        englishOpen[0].add(oursTop(e) == QLatin1String("en"));
        englishOpen[1].add(cldTop(e.toUtf8()) == QLatin1String("en"));
    }
    for (const Language& l : set.languages) {
        Row& row = rows[l.tag];
        const QString expected = TextKindClassifier::recognizerCode(l.tag);
        for (const Text& t : l.native) {
            row.native[0].add(oursKind(t) == TextKind::native);
            row.native[1].add(cldKind(t) == TextKind::native);
            row.open[0].add(oursTop(t.text) == expected);
            row.open[1].add(cldTop(t.utf8) == expected);
        }
        for (const QString& e : set.english) {
            const Text t{e, e.toUtf8(), l.tag, l.hint};
            row.english[0].add(oursKind(t) == TextKind::english);
            row.english[1].add(cldKind(t) == TextKind::english);
        }
        for (const Text& t : l.mixed) {
            const bool ours = oursKind(t) == TextKind::mixed;
            const bool cld = cldKind(t) == TextKind::mixed;
            row.mixed[0].add(ours);
            row.mixed[1].add(cld);
            if (isShortMixed(t)) {
                row.shortMixed[0].add(ours);
                row.shortMixed[1].add(cld);
            }
        }
        for (const Text& t : l.mixedAll) {
            const bool ours = oursKind(t) == TextKind::mixed;
            const bool cld = cldKind(t) == TextKind::mixed;
            row.mixedAll[0].add(ours);
            row.mixedAll[1].add(cld);
            if (isShortMixed(t)) {
                row.shortMixedAll[0].add(ours);
                row.shortMixedAll[1].add(cld);
            }
        }
        for (const Text& t : l.phrase) {
            row.phrase[0].add(oursKind(t) != TextKind::english);
            row.phrase[1].add(cldKind(t) != TextKind::english);
        }
    }

    std::printf("%zu English texts; per native language, %% of texts judged right (ours, cld2):\n", set.english.size());
    std::printf("%-6s %5s  %-13s   %-13s   %-13s   %-18s   %-18s   %-18s   %-13s   %-13s\n", "lang", "texts", "native",
                "english", "mixed", "mixed 60-99", "mixed-all", "mixed-all 60-99", "phrase!=en", "open top-1");
    std::printf("(mixed: both parts have three words of their own; mixed-all: every native text joined to English)\n");
    for (const auto& [tag, row] : rows)
        printRow(tag.toLatin1().constData(), row);
    Row all;
    for (int w = 0; w < 2; ++w) {
        all.native[w] = total(rows, [w](const Row& r) -> const Share& { return r.native[w]; });
        all.english[w] = total(rows, [w](const Row& r) -> const Share& { return r.english[w]; });
        all.mixed[w] = total(rows, [w](const Row& r) -> const Share& { return r.mixed[w]; });
        all.shortMixed[w] = total(rows, [w](const Row& r) -> const Share& { return r.shortMixed[w]; });
        all.mixedAll[w] = total(rows, [w](const Row& r) -> const Share& { return r.mixedAll[w]; });
        all.shortMixedAll[w] = total(rows, [w](const Row& r) -> const Share& { return r.shortMixedAll[w]; });
        all.phrase[w] = total(rows, [w](const Row& r) -> const Share& { return r.phrase[w]; });
        all.open[w] = total(rows, [w](const Row& r) -> const Share& { return r.open[w]; });
    }
    printRow("all", all);
    std::printf("open-set English top-1: ours %.2f%%, cld2 %.2f%% (cld2 chooses among all its languages)\n",
                englishOpen[0].percent(), englishOpen[1].percent());

    const std::vector<Goal> goals = {
        {"pure native judged native", 98.0, [](const Row& r) -> const Share& { return r.native[0]; }},
        {"pure English judged english", 98.5, [](const Row& r) -> const Share& { return r.english[0]; }},
        {"mixed judged mixed", 95.0, [](const Row& r) -> const Share& { return r.mixed[0]; }},
        {"mixed of 60-99 judged mixed", 95.0, [](const Row& r) -> const Share& { return r.shortMixed[0]; }},
        {"mixed-all judged mixed", 95.0, [](const Row& r) -> const Share& { return r.mixedAll[0]; }},
        {"mixed-all of 60-99 judged mixed", 95.0, [](const Row& r) -> const Share& { return r.shortMixedAll[0]; }},
        {"native phrase not english", 97.0, [](const Row& r) -> const Share& { return r.phrase[0]; }},
    };
    int missed = 0;
    std::printf("goals (every language):\n");
    for (const Goal& g : goals) {
        QStringList below;
        for (const auto& [tag, row] : rows) {
            if (g.pick(row).all > 0 && g.pick(row).percent() < g.atLeast)
                below.append(QStringLiteral("%1 %2").arg(tag).arg(g.pick(row).percent(), 0, 'f', 2));
        }
        missed += below.isEmpty() ? 0 : 1;
        std::printf("  %-30s >= %5.1f%%  %s%s\n", g.what, g.atLeast,
                    below.isEmpty() ? "met" : "MISSED: ", below.join(QStringLiteral(", ")).toUtf8().constData());
    }
    const bool englishMet = englishOpen[0].percent() >= 98.0;
    missed += englishMet ? 0 : 1;
    std::printf("  %-30s >= %5.1f%%  %s (%.2f%%)\n", "open-set English top-1", 98.0, englishMet ? "met" : "MISSED",
                englishOpen[0].percent());
    return missed;
}

// Timing: the texts of each length band (in characters), native, mixed and English alike, through the text
// classifier (CLD2 hinted); and the open set: native and English texts, the top language among all (CLD2 unhinted).
struct Band {
    const char* name;
    qsizetype from, to;
    std::vector<Text> texts;
    bool open = false;
};

std::vector<Band>& bands()
{
    static std::vector<Band> all = {
        {"30-49", 30, 49, {}}, {"50-99", 50, 99, {}}, {"100+", 100, 1 << 20, {}}, {"open", 0, 1 << 20, {}, true}};
    return all;
}

void fillBands(const EvalSet& set)
{
    const auto put = [](const Text& t, bool open) {
        for (Band& b : bands()) {
            if (b.open == open && t.text.size() >= b.from && t.text.size() <= b.to)
                b.texts.push_back(t);
        }
    };
    for (const Language& l : set.languages) {
        for (const Text& t : l.native) {
            put(t, false);
            put(t, true);
        }
        for (const Text& t : l.mixed)
            put(t, false);
    }
    for (size_t i = 0; i < set.english.size(); ++i) {
        const Language& l = set.languages[i % set.languages.size()];
        const Text t{set.english[i], set.english[i].toUtf8(), l.tag, l.hint};
        put(t, false);
        put(t, true);
    }
}

void timeTexts(benchmark::State& state, const Band* band, bool ours)
{
    for (auto _ : state) {
        for (const Text& t : band->texts) {
            if (band->open && ours)
                benchmark::DoNotOptimize(oursTop(t.text));
            else if (band->open)
                benchmark::DoNotOptimize(cldTop(t.utf8));
            else
                benchmark::DoNotOptimize(ours ? oursKind(t) : cldKind(t));
        }
    }
    state.counters["per_text"] = benchmark::Counter(
        double(band->texts.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Keeps each run's time per text for the comparison printed after the runs.
class Collecting : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perText; // seconds, per benchmark: the fastest of its repetitions

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const auto found = r.counters.find("per_text");
            if (r.run_type != Run::RT_Iteration || found == r.counters.end())
                continue;
            const std::string name = r.run_name.str();
            const auto kept = perText.find(name);
            if (kept == perText.end() || found->second.value < kept->second)
                perText[name] = found->second.value; // the fastest repetition: the least disturbed by other load
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Prints the texts of one kind and language that the text classifier judges wrong, with the English probability.
void printMisses(const EvalSet& set, const QString& spec)
{
    const QString kind = spec.section(u':', 0, 0);
    const QString tag = spec.section(u':', 1, 1);
    if (kind == QLatin1String("open")) {
        std::vector<QString> texts = tag == QLatin1String("en") ? set.english : std::vector<QString>{};
        for (const Language& l : set.languages) {
            if (l.tag == tag) {
                for (const Text& t : l.native)
                    texts.push_back(t.text);
            }
        }
        const QString expected = TextKindClassifier::recognizerCode(tag);
        for (const QString& t : texts) {
            const QString top = oursTop(t);
            if (top != expected)
                std::printf("%s  %s\n", top.toLatin1().constData(), t.toUtf8().constData());
        }
        return;
    }
    for (const Language& l : set.languages) {
        if (l.tag != tag)
            continue;
        const bool shortMixed = kind == QLatin1String("short") || kind == QLatin1String("short-all");
        const bool all = kind == QLatin1String("mixed-all") || kind == QLatin1String("short-all");
        std::vector<Text> texts = kind == QLatin1String("native")                ? l.native
                                  : all                                          ? l.mixedAll
                                  : kind == QLatin1String("mixed") || shortMixed ? l.mixed
                                                                                 : l.phrase;
        if (shortMixed)
            std::erase_if(texts, [](const Text& t) { return !isShortMixed(t); });
        if (kind == QLatin1String("english")) {
            texts.clear();
            for (const QString& e : set.english)
                texts.push_back({e, e.toUtf8(), l.tag, l.hint});
        }
        for (const Text& t : texts) {
            const TextKind got = oursKind(t);
            const bool right = kind == QLatin1String("phrase") ? got != TextKind::english
                               : shortMixed || all             ? got == TextKind::mixed
                                                               : vantrop::rawLatin1(got) == kind.toLatin1();
            if (right)
                continue;
            double english = 0;
            for (const auto& h : vantrop::platform::ngramLanguageRecognizer().hypotheses(
                     t.text, {TextKindClassifier::recognizerCode(tag), QStringLiteral("en")}, 2)) {
                if (h.language == QLatin1String("en"))
                    english = h.probability;
            }
            std::printf("%.3f  %s\n", english, t.utf8.constData());
        }
    }
}

// Resident memory of this process in KiB: private (anonymous), the pages of mapped files (such as the word lists and
// CLD2's tables, which count as resident as long as they are in), and the proportional set size (shared pages divided
// among the processes that map them).
struct Resident {
    long anonKiB = 0;
    long fileKiB = 0;
    long pssKiB = 0;
};
Resident resident()
{
    Resident r;
    const auto field = [](const QByteArray& text, const char* name) {
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == name)
                return fields[1].toLong();
        }
        return 0L;
    };
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        r.anonKiB = field(text, "RssAnon:");
        r.fileKiB = field(text, "RssFile:") + field(text, "RssShmem:");
    }
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (rollup.open(QIODevice::ReadOnly))
        r.pssKiB = field(rollup.readAll(), "Pss:");
    return r;
}

// A day's worth of texts for one contender, alone in this process, five times over with long texts pasted in now and
// then (up to 200 000 characters), on four threads as a pool would: with a language (`who` "ours:LANGUAGE"), one
// user's day, the texts of that language and the English ones judged for it through the text classifier, the one call
// the application makes; without, every text of the set judged for its language and among all languages. Prints how
// much the resident memory grew from after the first text.
int memoryChild(const EvalSet& set, const QString& who)
{
    const bool ours = who.section(u':', 0, 0) == QLatin1String("ours");
    const QString only = who.section(u':', 1, 1);
    std::vector<Text> texts;
    for (const Language& l : set.languages) {
        if (!only.isEmpty() && l.tag != only)
            continue;
        texts.insert(texts.end(), l.native.begin(), l.native.end());
        texts.insert(texts.end(), l.mixed.begin(), l.mixed.end());
        texts.insert(texts.end(), l.mixedAll.begin(), l.mixedAll.end());
        texts.insert(texts.end(), l.phrase.begin(), l.phrase.end());
        if (!only.isEmpty()) {
            for (const QString& e : set.english)
                texts.push_back({e, e.toUtf8(), l.tag, l.hint});
        }
    }
    if (texts.empty())
        return 2;
    const auto judge = [&](const Text& t) {
        if (ours) {
            benchmark::DoNotOptimize(oursKind(t));
            if (only.isEmpty())
                benchmark::DoNotOptimize(oursTop(t.text));
        } else {
            benchmark::DoNotOptimize(cldKind(t));
            if (only.isEmpty())
                benchmark::DoNotOptimize(cldTop(t.utf8));
        }
    };
    judge(texts.front()); // loads what the contender loads once
    const Resident before = resident();
    std::vector<std::thread> threads;
    for (size_t w = 0; w < 4; ++w) {
        threads.emplace_back([&, w] {
            for (int round = 0; round < 5; ++round) {
                for (size_t i = w; i < texts.size(); i += 4) {
                    judge(texts[i]);
                    if (i % 997 == 0) { // a long paste: many texts of its language in a row
                        QString text;
                        for (size_t j = i; text.size() < qsizetype(2000 + (i * 37) % 198000);
                             j = (j + 1) % texts.size())
                            text += texts[j].text + QLatin1Char(' ');
                        judge({text, text.toUtf8(), texts[i].tag, texts[i].hint});
                    }
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    const Resident after = resident();
    std::printf("grew-kib %ld %ld %ld\n", after.anonKiB - before.anonKiB, after.fileKiB - before.fileKiB,
                after.pssKiB - before.pssKiB);
    return 0;
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 3 ? (fields[0] + ' ' + fields[1] + ' ' + fields[2]).toStdString() : "unknown";
}

// The growth of one memory child in MiB; negative where it failed.
struct Growth {
    double anon = -1;
    double file = -1;
    double pss = -1;

    bool ok() const { return anon >= -0.5; }
    double resident() const { return anon + file; }
};

Growth memoryGrowth(const char* self, const QString& half, const QString& who)
{
    const std::string command =
        std::string("'") + self + "' --half=" + half.toStdString() + " --memory=" + who.toStdString();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    long anon = 0, file = 0, pss = 0;
    bool read = false;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        read = read || std::sscanf(line, "grew-kib %ld %ld %ld", &anon, &file, &pss) == 3;
    if (pclose(pipe) != 0 || !read)
        return {};
    return {double(anon) / 1024, double(file) / 1024, double(pss) / 1024};
}

// Prints the memory figures, ours and CLD2's each in children of their own; returns whether the goal holds: a user's
// day (every language in turn) leaves at most kMemoryGoalMiB more resident memory, mapped pages counted.
bool printMemory(const char* self, const QString& half, const EvalSet& set)
{
    constexpr double kMemoryGoalMiB = 8;
    std::printf("memory after a day's texts, each contender alone in its own process (MiB grown: resident = private + "
                "mapped pages; pss, of which pages this process has read too count half: `--memory` alone reads none), "
                "load average %s:\n",
                loadAverage().c_str());
    std::printf("  one user's day (the texts of one language and English, through the text classifier):\n");
    double worst = 0;
    QString worstTag;
    bool failed = false;
    for (const Language& l : set.languages) {
        const Growth ours = memoryGrowth(self, half, QStringLiteral("ours:") + l.tag);
        const Growth cld = memoryGrowth(self, half, QStringLiteral("cld2:") + l.tag);
        failed = failed || !ours.ok() || !cld.ok();
        std::printf("    %-4s ours resident %+6.1f (private %+5.1f, mapped %+5.1f) pss %+6.1f | cld2 resident %+5.1f "
                    "(private %+5.1f, mapped %+5.1f) pss %+5.1f\n",
                    l.tag.toLatin1().constData(), ours.resident(), ours.anon, ours.file, ours.pss, cld.resident(),
                    cld.anon, cld.file, cld.pss);
        if (ours.ok() && ours.resident() >= worst) {
            worst = ours.resident();
            worstTag = l.tag;
        }
    }
    const bool met = !failed && worst <= kMemoryGoalMiB;
    std::printf("  one user's day, the most of any language: ours resident %+.1f MiB (%s) (goal at most +%.0f MiB) "
                "%s\n",
                worst, worstTag.toLatin1().constData(), kMemoryGoalMiB, met ? "met" : "MISSED");
    const Growth ours = memoryGrowth(self, half, QStringLiteral("ours"));
    const Growth cld = memoryGrowth(self, half, QStringLiteral("cld2"));
    std::printf("  every language's texts and the open set in one process (no user's day; every word list is read): "
                "ours resident %+.1f (private %+.1f, mapped %+.1f) pss %+.1f | cld2 resident %+.1f (private %+.1f, "
                "mapped %+.1f) pss %+.1f\n",
                ours.resident(), ours.anon, ours.file, ours.pss, cld.resident(), cld.anon, cld.file, cld.pss);
    return met;
}

// Times one contender alone in a child process (`--alone=ours|cld2`): its time per text, by benchmark name.
std::map<std::string, double> timeAlone(const char* self, const QString& half, const char* who)
{
    const std::string command =
        std::string("'") + self + "' --half=" + half.toStdString() + " --alone=" + who + " --benchmark_color=false";
    std::map<std::string, double> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char line[256];
    char name[64];
    double seconds = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const char* at = std::strstr(line, "alone-per-text ");
        if (at != nullptr && std::sscanf(at, "alone-per-text %63s %lf", name, &seconds) == 2)
            out[name] = seconds;
    }
    if (pclose(pipe) != 0)
        out.clear();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // The first call loads the profiles; it must come before anything else touches the recogniser.
    const auto start = std::chrono::steady_clock::now();
    vantrop::platform::ngramLanguageRecognizer().hypotheses(QStringLiteral("first call"), {"es", "en"}, 2);
    const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    QString half = QStringLiteral("test");
    QString misses;
    QString memory;
    QString alone;
    bool accuracyOnly = false;
    bool memoryOnly = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--half=", 7) == 0)
            half = QString::fromLatin1(argv[i] + 7);
        else if (std::strncmp(argv[i], "--misses=", 9) == 0)
            misses = QString::fromLatin1(argv[i] + 9);
        else if (std::strncmp(argv[i], "--memory=", 9) == 0)
            memory = QString::fromLatin1(argv[i] + 9);
        else if (std::strncmp(argv[i], "--alone=", 8) == 0)
            alone = QString::fromLatin1(argv[i] + 8);
        else if (std::strcmp(argv[i], "--accuracy") == 0)
            accuracyOnly = true;
        else if (std::strcmp(argv[i], "--memory") == 0)
            memoryOnly = true;
        else
            rest.push_back(argv[i]);
    }
    // Repetitions in random order, so that a burst of other load on the machine does not fall on one side only.
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(rest.begin(), rest.end(), [](const char* a) { return std::strstr(a, "repetitions"); })) {
        rest.push_back(repetitions);
        rest.push_back(interleave);
    }
    int restCount = int(rest.size());

    const QString path = evalFolder() + QStringLiteral("/langid-%1.tsv").arg(half);
    EvalSet set;
    if (!load(path, set)) {
        std::fprintf(
            stderr,
            "LangIdBench: no evaluation set at %s\n"
            "  make it with: python3 scripts/make-langid-eval.py [FOLDER]  (then VANTROP_LANGID_EVAL=FOLDER)\n",
            path.toLocal8Bit().constData());
        return 2;
    }
    if (!misses.isEmpty()) {
        printMisses(set, misses);
        return 0;
    }
    if (!memory.isEmpty())
        return memoryChild(set, memory);
    const QByteArray self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    if (memoryOnly)
        return printMemory(self.constData(), half, set) ? 0 : 1;
    // Alone: only the benchmarks of one contender in this process (a filter given after it wins).
    static std::string filter;
    if (!alone.isEmpty()) {
        filter = std::string("--benchmark_filter=^") + (alone == QLatin1String("ours") ? "Ours/" : "Cld2/");
        rest.insert(rest.begin() + 1, filter.data());
        restCount = int(rest.size());
    }
    int missed = 0;
    if (alone.isEmpty()) {
        std::printf("evaluation set: %s, load average %s\n", path.toLocal8Bit().constData(), loadAverage().c_str());
        missed = printAccuracy(set);
        if (accuracyOnly)
            return missed == 0 ? 0 : 1;
        std::printf("first call (profile load): %.2f ms (goal < 20 ms)\n", firstMs);
        missed += firstMs < 20.0 ? 0 : 1;
        missed += printMemory(self.constData(), half, set) ? 0 : 1;
    }

    fillBands(set);
    for (const Band& b : bands()) {
        benchmark::RegisterBenchmark((std::string("Ours/") + b.name).c_str(), timeTexts, &b, true);
        benchmark::RegisterBenchmark((std::string("Cld2/") + b.name).c_str(), timeTexts, &b, false);
    }
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!alone.isEmpty()) {
        for (const auto& [name, seconds] : reporter.perText)
            std::printf("alone-per-text %s %.9g\n", name.c_str(), seconds);
        return 0;
    }

    // The same again with each contender alone in a child process of its own, twice, in the order ours, cld2, cld2,
    // ours: the machine's speed drifts over the minutes this takes, and each keeps its faster child per band.
    std::map<std::string, double> oursAlone;
    std::map<std::string, double> cldAlone;
    const auto keepFaster = [](std::map<std::string, double>& kept, const std::map<std::string, double>& times) {
        for (const auto& [name, seconds] : times) {
            const auto [at, added] = kept.emplace(name, seconds);
            if (!added)
                at->second = std::min(at->second, seconds);
        }
    };
    for (const char* who : {"ours", "cld2", "cld2", "ours"})
        keepFaster(std::strcmp(who, "ours") == 0 ? oursAlone : cldAlone, timeAlone(self.constData(), half, who));
    std::printf("time per text (bands: ours through the text classifier, cld2 hinted; open: the top language among "
                "all, cld2 unhinted), in one run | each alone in its own process; load average %s:\n",
                loadAverage().c_str());
    int slower = 0;
    for (const Band& b : bands()) {
        const std::string ours = std::string("Ours/") + b.name;
        const std::string cld = std::string("Cld2/") + b.name;
        const auto perText = [](const std::map<std::string, double>& times, const std::string& name) {
            const auto found = times.find(name);
            return found == times.end() ? -1.0 : found->second;
        };
        const double oursTogether = perText(reporter.perText, ours), cldTogether = perText(reporter.perText, cld);
        const double oursApart = perText(oursAlone, ours), cldApart = perText(cldAlone, cld);
        if (oursTogether <= 0 || cldTogether <= 0)
            continue;
        const double goal = b.open ? 2.0 : 1.0;
        const double together = oursTogether / cldTogether;
        const double apart = oursApart > 0 && cldApart > 0 ? oursApart / cldApart : -1.0;
        const bool met = together <= goal && apart >= 0 && apart <= goal;
        slower += met ? 0 : 1;
        std::printf("  %-6s %5zu texts  ours %7.2f us  cld2 %7.2f us  ratio %.2f | ours %7.2f us  cld2 %7.2f us  "
                    "ratio %.2f  (goal at most %.1f) %s\n",
                    b.name, b.texts.size(), oursTogether * 1e6, cldTogether * 1e6, together, oursApart * 1e6,
                    cldApart * 1e6, apart, goal, met ? "met" : "MISSED");
    }
    std::printf("load average at the end: %s\ngoals missed: %d\n", loadAverage().c_str(), missed + slower);
    return 0;
}
