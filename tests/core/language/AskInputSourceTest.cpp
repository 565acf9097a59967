/*
 * Checks when a pasted text is remembered as the source of the input and when it is forgotten.
 */
#include "core/language/AskInputSource.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(AskInputSource, RecordsOnlyAPasteIntoAnEmptyInput)
{
    AskInputSource source;
    // White space alone counts as an empty input, and the new text is recorded untrimmed.
    source.notePaste(QStringLiteral(" \n\t"), QStringLiteral(" \nhello world"));
    EXPECT_EQ(source.pasted, QStringLiteral(" \nhello world"));

    // An edit that leaves the pasted text unchanged keeps the record; one added character drops
    // it.
    source.noteEdit(QStringLiteral(" \nhello world"));
    EXPECT_EQ(source.pasted, QStringLiteral(" \nhello world"));
    source.noteEdit(QStringLiteral(" \nhello world!"));
    EXPECT_EQ(source.pasted, std::nullopt);

    source.notePaste(QString(), QStringLiteral("again"));
    // A paste into an input that holds text also clears the earlier record.
    source.notePaste(QStringLiteral("again"), QStringLiteral("again and again"));
    EXPECT_EQ(source.pasted, std::nullopt);

    source.notePaste(QString(), QStringLiteral("once more"));
    source.reset();
    EXPECT_EQ(source.pasted, std::nullopt);
}

} // namespace
} // namespace vantrop
