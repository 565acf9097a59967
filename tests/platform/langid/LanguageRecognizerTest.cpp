#include "platform/langid/LanguageRecognizer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>
#include <vector>

using vantrop::platform::LanguageHypothesis;
using vantrop::platform::ngramLanguageRecognizer;

namespace {

double englishShare(const char* text, const char* native)
{
    const QList<LanguageHypothesis> h =
        ngramLanguageRecognizer().hypotheses(QString::fromUtf8(text), {QString::fromLatin1(native), "en"}, 2);
    for (const LanguageHypothesis& one : h) {
        if (one.language == QLatin1String("en"))
            return one.probability;
    }
    ADD_FAILURE() << "no English hypothesis";
    return -1;
}

} // namespace

TEST(LanguageRecognizer, EnglishProbabilityFollowsTheShareOfEnglishWords)
{
    EXPECT_LE(englishShare("¿Puedes ayudarme a mover los muebles este sábado por la mañana?", "es"), 0.15);
    EXPECT_GE(englishShare("Can you help me move the furniture this Saturday morning?", "es"), 0.85);
    const double half = englishShare("¿Puedes ayudarme a mover los muebles, this Saturday morning?", "es");
    EXPECT_GT(half, 0.15);
    EXPECT_LT(half, 0.85);
}

TEST(LanguageRecognizer, KnowsEveryLanguageItIsAskedFor)
{
    // The codes the text classifier asks for, after its mapping ("ms" -> "id", "no"/"nn" -> "nb").
    for (const char* code : {"es", "pt", "fr", "de", "it", "nl", "id", "vi", "tr", "pl", "sv", "da", "nb", "fi", "cs",
                             "ro", "hu", "tl", "sw"}) {
        SCOPED_TRACE(code);
        const QList<LanguageHypothesis> h =
            ngramLanguageRecognizer().hypotheses(QStringLiteral("hello world"), {QString::fromLatin1(code), "en"}, 2);
        ASSERT_EQ(h.size(), 2);
        EXPECT_NEAR(h[0].probability + h[1].probability, 1.0, 1e-9);
        EXPECT_GE(h[0].probability, h[1].probability);
    }
}

TEST(LanguageRecognizer, AnswersOnlyWithinTheConstraints)
{
    const auto& r = ngramLanguageRecognizer();
    const QString german = QStringLiteral("Wir fahren im Sommer mit der ganzen Familie ans Meer.");

    const QList<LanguageHypothesis> three = r.hypotheses(german, {"fr", "de", "en"}, 3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[0].language, "de");
    EXPECT_GT(three[0].probability, 0.9);

    const QList<LanguageHypothesis> capped = r.hypotheses(german, {"fr", "de", "en"}, 1);
    ASSERT_EQ(capped.size(), 1);
    EXPECT_EQ(capped[0], three[0]);

    // Unknown codes are ignored, repeated ones count once; letter case of codes does not matter.
    const QList<LanguageHypothesis> one = r.hypotheses(german, {"xx", "FR", "fr"}, 2);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], (LanguageHypothesis{"fr", 1.0}));

    EXPECT_TRUE(r.hypotheses(german, {"xx", "zz"}, 2).isEmpty());
    EXPECT_TRUE(r.hypotheses(german, {}, 2).isEmpty());
    EXPECT_TRUE(r.hypotheses(german, {"de", "en"}, 0).isEmpty());
}

TEST(LanguageRecognizer, TextWithoutLettersHasNoHypotheses)
{
    for (const char* text : {"", "   ", "12:45 -- 3.5%", "?!"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ngramLanguageRecognizer().hypotheses(QString::fromUtf8(text), {"es", "en"}, 2).isEmpty());
    }
}

TEST(LanguageRecognizer, CaseAndCompositionDoNotChangeTheAnswer)
{
    const auto& r = ngramLanguageRecognizer();
    const QString composed = QString::fromUtf8("Mañana vamos a la playa con mis amigos, if it doesn't rain.");
    const QList<LanguageHypothesis> base = r.hypotheses(composed, {"es", "en"}, 2);
    EXPECT_EQ(r.hypotheses(composed.toUpper(), {"es", "en"}, 2), base);
    EXPECT_EQ(r.hypotheses(composed.normalized(QString::NormalizationForm_D), {"es", "en"}, 2), base);
}

TEST(LanguageRecognizer, SameAnswerFromManyThreads)
{
    const QString text = QString::fromUtf8("Ich komme heute etwas später, because my train is delayed again.");
    const QList<LanguageHypothesis> expected = ngramLanguageRecognizer().hypotheses(text, {"de", "en"}, 2);
    std::vector<QList<LanguageHypothesis>> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = ngramLanguageRecognizer().hypotheses(text, {"de", "en"}, 2); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& one : got)
        EXPECT_EQ(one, expected);
}
