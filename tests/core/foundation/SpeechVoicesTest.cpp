/*
 * Pins down how stored voice names turn into usable ones and how the accent is picked. Normalizing
 * reduces a stored value to one of the three choices a user can have, and voice() then swaps in
 * the British counterpart when asked. The accent is therefore not part of the stored choice. The
 * later tests cover the server voice check and the accent's own text forms.
 */
#include "core/foundation/SpeechVoices.h"

#include <gtest/gtest.h>

using namespace vantrop;

TEST(SpeechVoices, NormalizesStoredVoicesAndChoosesTheAccent)
{
    struct Case {
        std::optional<QString> stored;
        QString normalized;
        QString british;
        bool serverVoice; // of the normalised value
    };
    // The HD quality survives normalizing while gender and accent do not: "male-us-hd" becomes
    // "female-us-hd", and asking for British gives "female-gb-hd". Absent, empty and unknown
    // values fall back to "female-us-ava". "system" has no British form and stays the same for
    // both accents.
    for (const Case& c : std::initializer_list<Case>{
             {std::nullopt, "female-us-ava", "female-gb", true},
             {QStringLiteral("female-us"), "female-us-ava", "female-gb", true},
             {QStringLiteral("female-us-ava"), "female-us-ava", "female-gb", true},
             {QStringLiteral("female-gb"), "female-us-ava", "female-gb", true},
             {QStringLiteral("FEMALE-US-AVA"), "female-us-ava", "female-gb", true},
             {QStringLiteral("robot"), "female-us-ava", "female-gb", true},
             {QString(), "female-us-ava", "female-gb", true},
             {QStringLiteral("female-us-hd"), "female-us-hd", "female-gb-hd", true},
             {QStringLiteral("male-us-hd"), "female-us-hd", "female-gb-hd", true},
             {QStringLiteral("female-gb-hd"), "female-us-hd", "female-gb-hd", true},
             {QStringLiteral("system"), "system", "system", false},
         }) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(SpeechVoices::normalize(c.stored), c.normalized);
        EXPECT_EQ(SpeechVoices::voice(c.stored, false), c.normalized);
        EXPECT_EQ(SpeechVoices::voice(c.stored, true), c.british);
        EXPECT_EQ(SpeechVoices::isServerVoice(SpeechVoices::normalize(c.stored)), c.serverVoice);
        // Whatever was stored, the normalized value must be one that the list of choices offers.
        EXPECT_TRUE(SpeechVoices::choices().contains(SpeechVoices::normalize(c.stored)));
    }
    EXPECT_EQ(SpeechVoices::choices(), QStringList({"system", "female-us-ava", "female-us-hd"}));
}

TEST(SpeechVoices, OnlyStorableCloudVoicesAreServerVoices)
{
    // The check takes its input as it stands, without normalizing first. "female-gb" is therefore
    // refused here, although it normalizes to a server voice in the test above.
    EXPECT_FALSE(SpeechVoices::isServerVoice(std::nullopt));
    EXPECT_FALSE(SpeechVoices::isServerVoice(QStringLiteral("system")));
    EXPECT_FALSE(SpeechVoices::isServerVoice(QStringLiteral("female-gb")));
    EXPECT_FALSE(SpeechVoices::isServerVoice(QStringLiteral("female-us")));
    EXPECT_TRUE(SpeechVoices::isServerVoice(QStringLiteral("female-us-hd")));
}

TEST(SpeechAccent, RawValuesAreExactButTheBritishTestIgnoresCase)
{
    EXPECT_EQ(fromRaw<SpeechAccent>(QStringLiteral("uk")), SpeechAccent::uk);
    // The enum lookup compares exact text, so "UK" finds no case, while isUK() accepts it.
    EXPECT_EQ(fromRaw<SpeechAccent>(QStringLiteral("UK")), std::nullopt);
    EXPECT_EQ(SpeechAccents::locale(SpeechAccent::us), QStringLiteral("en-US"));
    EXPECT_EQ(SpeechAccents::locale(SpeechAccent::uk), QStringLiteral("en-GB"));
    for (const char* text : {"uk", "UK", "Uk"})
        EXPECT_TRUE(SpeechAccents::isUK(QString::fromLatin1(text))) << text;
    // Case is ignored but spaces are not trimmed, and "gb" does not count even though the locale
    // is "en-GB".
    for (const char* text : {" uk", "us", "gb", ""})
        EXPECT_FALSE(SpeechAccents::isUK(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(SpeechAccents::isUK(std::nullopt));
}
