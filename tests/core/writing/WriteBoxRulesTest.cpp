#include "core/writing/WriteBoxRules.h"

#include <QString>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(WriteBoxRules, SentenceEnds)
{
    struct Case {
        const char* text;
        bool ends;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", false},
             {"   \n", false},
             {"Hello.", true},
             {"Really?", true},
             {"Stop!", true},
             {"你好。", true},
             {"本当？", true},
             {"すごい！", true},
             {"She said \u2018fine.\u2019", true},
             {"(See above.)", true},
             {"He said \"ok.\")", true},
             {"Done.  \n", true},
             {"Done.\r\n", true},
             {"Wait...", false},
             {"Hmm..", false},
             {"Wait\u2026", false},
             {"I was born in 1990.", false},
             {"Chapter \u0663.", false},
             {"It costs \u00BD.", true},
             {"Step 4\u20E3.", true}, // a digit with a combining mark is no single decimal scalar
             {"Talk to Mr.", false},
             {"see e.g.", false},
             {"(approx.", false},
             {"MR.", false},
             {"Ask\tDr.", false},
             {"Meet\u00A0Mr.", true}, // a no-break space does not separate words
             {"She lives in the U.S.", true},
             {"Hello. \u2019", false},
             {"\"", false},
             {".", true},
             {"Hi \U0001F44B\U0001F3FD!", true},
             {"Family \U0001F468\u200D\U0001F469\u200D\U0001F467.", true},
             {"Family \U0001F468\u200D\U0001F469\u200D\U0001F467", false},
             {"We met \U0001F468\u200D\U0001F469\u200D\U0001F467.\u201D", true},
             {"\u201CWe met \U0001F468\u200D\U0001F469\u200D\U0001F467\u201D", false},
             {"\u201CReady?\u201D)]", true},
             {"Ends with e\u0301.", true},
             {"Closer with a mark \u201D\u0301", false},
             {"A decomposed dot?\u0307", false},
             {"Fine.\u300D", true},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WriteBoxRules::endsSentence(QString::fromUtf8(c.text)), c.ends);
    }
    EXPECT_EQ(WriteBoxRules::sentencePause, std::chrono::milliseconds(500));
}

} // namespace
} // namespace vantrop
