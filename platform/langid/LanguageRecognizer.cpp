#include "platform/langid/LanguageRecognizer.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vantrop::platform {
namespace {

// Model: each word's language is a hidden state of a Markov chain that rarely switches, so a text is judged as
// runs of words rather than word by word; a word's evidence is the naive-Bayes sum over its character 2- and
// 3-grams (padded with a blank at each end). A hypothesis's probability is the expected share of words in it.
constexpr double kSwitchProbability = 0.005; // chance that the next word is in another language
constexpr double kTemperature = 1.5;         // overlapping grams are not independent: soften their sum
constexpr double kGramEvidenceCap = 2.0;     // most that one gram may favour one language, in nats
constexpr double kUnseenShare = 0.5;         // an unlisted gram: this share of the language's rarest listed one

constexpr int kMinGram = 2;
constexpr int kMaxGram = 3;
constexpr int kOrders = kMaxGram - kMinGram + 1;

const char kProfilesPath[] = ":/platform/langid/profiles.bin";

quint64 gramKey(const char32_t* scalars, int length)
{
    quint64 key = 0;
    for (int i = 0; i < length; ++i)
        key |= quint64(scalars[i] & 0x1FFFFF) << (21 * i);
    return key;
}

// The profiles as loaded: a row of log probabilities (NaN where a language lacks the gram) per known gram.
struct Profiles {
    QStringList codes;
    std::vector<double> unseen;        // per language and order: log probability of an unlisted gram
    QHash<quint64, quint32> rowOf;     // gram key -> row
    std::vector<float> logProbability; // row * codes.size() + language

    int languageIndex(const QString& code) const { return int(codes.indexOf(code)); }
};

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }

    template <typename T> T read()
    {
        T value{};
        if (!need(sizeof(T)))
            return value;
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, m_data.constData() + m_pos, sizeof(T));
        m_pos += qsizetype(sizeof(T));
        quint64 v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= quint64(bytes[i]) << (8 * i);
        return T(v);
    }

    QByteArray bytes(qsizetype count)
    {
        if (!need(size_t(count)))
            return {};
        QByteArray out = m_data.mid(m_pos, count);
        m_pos += count;
        return out;
    }

private:
    bool need(size_t count)
    {
        if (!m_ok || size_t(m_data.size() - m_pos) < count)
            m_ok = false;
        return m_ok;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

bool parseProfiles(const QByteArray& data, Profiles& out)
{
    Reader in(data);
    if (in.bytes(4) != QByteArrayLiteral("VLP1"))
        return false;
    const int languages = in.read<quint16>();
    if (languages > 255) // language indexes are single bytes
        return false;
    std::vector<std::array<double, kOrders>> totals(static_cast<size_t>(languages));
    for (int l = 0; l < languages && in.ok(); ++l) {
        const QByteArray code = in.bytes(in.read<quint8>());
        out.codes.append(QString::fromLatin1(code).toLower());
        for (int n = 0; n < kOrders; ++n)
            totals[size_t(l)][size_t(n)] = double(in.read<quint64>());
    }
    if (!in.ok() || languages == 0)
        return false;

    std::vector<std::array<double, kOrders>> rarest(static_cast<size_t>(languages));
    for (auto& r : rarest)
        r.fill(std::numeric_limits<double>::infinity());
    const quint32 grams = in.read<quint32>();
    const float absent = std::numeric_limits<float>::quiet_NaN();
    for (quint32 g = 0; g < grams && in.ok(); ++g) {
        const std::u32string gram = QString::fromUtf8(in.bytes(in.read<quint8>())).toStdU32String();
        const int entries = in.read<quint8>();
        const int order = int(gram.size());
        const bool usable = order >= kMinGram && order <= kMaxGram;
        quint32 row = 0;
        if (usable) {
            row = quint32(out.rowOf.size());
            out.rowOf.insert(gramKey(gram.data(), order), row);
            out.logProbability.resize(size_t(row + 1) * size_t(languages), absent);
        }
        for (int e = 0; e < entries && in.ok(); ++e) {
            const int language = in.read<quint8>();
            const double count = double(in.read<quint32>());
            if (!usable || language >= languages || count <= 0)
                continue;
            const int n = order - kMinGram;
            const double total = totals[size_t(language)][size_t(n)];
            if (total <= 0)
                continue;
            out.logProbability[size_t(row) * size_t(languages) + size_t(language)] = float(std::log(count / total));
            rarest[size_t(language)][size_t(n)] = std::min(rarest[size_t(language)][size_t(n)], count);
        }
    }
    if (!in.ok() || !in.atEnd())
        return false;

    out.unseen.resize(size_t(languages) * kOrders);
    for (int l = 0; l < languages; ++l) {
        for (int n = 0; n < kOrders; ++n) {
            const double total = totals[size_t(l)][size_t(n)];
            const double rare = std::isfinite(rarest[size_t(l)][size_t(n)]) ? rarest[size_t(l)][size_t(n)] : 1.0;
            out.unseen[size_t(l) * kOrders + size_t(n)] = std::log(kUnseenShare * rare / std::max(total, 1.0));
        }
    }
    return true;
}

const Profiles& profiles()
{
    static const Profiles loaded = [] {
        Profiles p;
        QFile file(QString::fromLatin1(kProfilesPath));
        if (!file.open(QIODevice::ReadOnly) || !parseProfiles(file.readAll(), p)) {
            qWarning("langid: the language profiles are missing or damaged");
            return Profiles{};
        }
        return p;
    }();
    return loaded;
}

class NgramRecognizer final : public LanguageRecognizer {
public:
    QList<LanguageHypothesis> hypotheses(QStringView text, const QStringList& constraints, int maximum) const override;
};

// Adds each language's evidence for one word (lower-case letters) to `score`.
void scoreWord(const Profiles& p, const std::vector<int>& languages, const std::u32string& word, double* score)
{
    const size_t k = languages.size();
    const size_t all = size_t(p.codes.size());
    std::u32string padded;
    padded.reserve(word.size() + 2);
    padded += U' ';
    padded += word;
    padded += U' ';
    std::array<double, 256> values{};
    for (int order = kMinGram; order <= kMaxGram; ++order) {
        for (size_t at = 0; at + size_t(order) <= padded.size(); ++at) {
            const auto found = p.rowOf.constFind(gramKey(padded.data() + at, order));
            if (found == p.rowOf.constEnd())
                continue;
            const float* row = p.logProbability.data() + size_t(found.value()) * all;
            bool listed = false;
            double best = -std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < k; ++i) {
                const int language = languages[i];
                const float v = row[language];
                listed = listed || !std::isnan(v);
                values[i] = std::isnan(v) ? p.unseen[size_t(language) * kOrders + size_t(order - kMinGram)] : v;
                best = std::max(best, values[i]);
            }
            if (!listed)
                continue; // no constraint language knows the gram: no evidence
            for (size_t i = 0; i < k; ++i)
                score[i] += std::max(values[i] - best, -kGramEvidenceCap) / kTemperature;
        }
    }
}

QList<LanguageHypothesis> NgramRecognizer::hypotheses(QStringView text, const QStringList& constraints,
                                                      int maximum) const
{
    const Profiles& p = profiles();
    std::vector<int> languages;
    for (const QString& code : constraints) {
        const int index = p.languageIndex(code.toLower());
        if (index >= 0 && std::find(languages.begin(), languages.end(), index) == languages.end())
            languages.push_back(index);
    }
    if (maximum <= 0 || languages.empty())
        return {};
    const size_t k = languages.size();

    // Per word: the likelihood of each language relative to the word's best one.
    std::vector<double> emission;
    std::u32string word;
    const auto endWord = [&] {
        if (word.empty())
            return;
        const size_t base = emission.size();
        emission.resize(base + k, 0.0);
        scoreWord(p, languages, word, emission.data() + base);
        const double best = *std::max_element(emission.begin() + qsizetype(base), emission.end());
        for (size_t i = 0; i < k; ++i)
            emission[base + i] = std::exp(emission[base + i] - best);
        word.clear();
    };
    const QString normalized = text.toString().normalized(QString::NormalizationForm_C);
    for (const char32_t scalar : normalized.toUcs4()) {
        if (QChar::isLetter(scalar))
            word += QChar::toLower(scalar);
        else
            endWord();
    }
    endWord();
    const size_t words = emission.size() / k;
    if (words == 0)
        return {};

    // Forward-backward over the words, each step normalised.
    const double stay = k > 1 ? 1.0 - kSwitchProbability : 1.0;
    const double move = k > 1 ? kSwitchProbability / double(k - 1) : 0.0;
    std::vector<double> forward(words * k), backward(words * k, 1.0);
    const auto step = [&](const double* from, const double* weight, double* to) {
        double total = 0;
        for (size_t i = 0; i < k; ++i)
            total += from[i] * weight[i];
        double sum = 0;
        for (size_t i = 0; i < k; ++i) {
            to[i] = stay * from[i] * weight[i] + move * (total - from[i] * weight[i]);
            sum += to[i];
        }
        for (size_t i = 0; i < k; ++i)
            to[i] /= sum;
    };
    for (size_t w = 0; w < words; ++w) {
        double* f = forward.data() + w * k;
        if (w == 0)
            std::fill(f, f + k, 1.0 / double(k));
        else
            step(forward.data() + (w - 1) * k, emission.data() + (w - 1) * k, f);
    }
    for (size_t w = words - 1; w-- > 0;)
        step(backward.data() + (w + 1) * k, emission.data() + (w + 1) * k, backward.data() + w * k);

    std::vector<double> share(k, 0.0);
    for (size_t w = 0; w < words; ++w) {
        double sum = 0;
        for (size_t i = 0; i < k; ++i)
            sum += forward[w * k + i] * emission[w * k + i] * backward[w * k + i];
        for (size_t i = 0; i < k; ++i)
            share[i] += forward[w * k + i] * emission[w * k + i] * backward[w * k + i] / sum;
    }

    QList<LanguageHypothesis> out;
    for (size_t i = 0; i < k; ++i)
        out.append({p.codes[languages[i]], share[i] / double(words)});
    std::stable_sort(out.begin(), out.end(), [](const LanguageHypothesis& a, const LanguageHypothesis& b) {
        return a.probability > b.probability;
    });
    if (out.size() > maximum)
        out.resize(maximum);
    return out;
}

} // namespace

const LanguageRecognizer& ngramLanguageRecognizer()
{
    static const NgramRecognizer recognizer;
    return recognizer;
}

} // namespace vantrop::platform
