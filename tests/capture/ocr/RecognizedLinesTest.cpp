/*
 * Feeds scripted recognition results to recognizedLines and checks the lines that come out,
 * including the repair of a misread I, and the log entry when language data is missing.
 */
#include "capture/ocr/RecognizedLines.h"

#include "support/FakeTextRecognizer.h"
#include "support/LogCapture.h"
#include "support/OcrTestLines.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace Qt::StringLiterals;
using platform::Recognition;
using platform::RecognitionStatus;

// Waits for the fake's answer so that tests can stay synchronous. The image is null because the
// result comes from the answers queue, which a test fills before calling this.
Recognition recognized(test::FakeTextRecognizer& ocr)
{
    QFuture<Recognition> future = ocr.recognizeText(QImage(), 0, 1, 0);
    future.waitForFinished();
    return future.result();
}

TEST(RecognizedLines, WordsBecomeLinesThroughTheRepair)
{
    test::FakeTextRecognizer ocr;
    ocr.answers.push_back(
        {RecognitionStatus::ok,
         {{{{u"1"_s, 10, 20, 6, 14, 91}, {u"think"_s, 22, 18, 40, 16, 95}}}, {}, {{{u"next"_s, 10, 50, 30, 14, 80}}}}});
    const OcrLines lines = recognizedLines(recognized(ocr));
    ASSERT_EQ(lines.size(), 2u); // the empty line makes no line
    EXPECT_EQ(test::lineTexts(lines), (QStringList{u"I think"_s, u"next"_s}));
    EXPECT_EQ(lines[0]->words()[0]->box(), (Box{10, 20, 6, 14}));
    // Horizontally the words span 10 to 62, vertically 18 to 34, hence 52 by 16. The repaired
    // first word still counts with its original box.
    EXPECT_EQ(lines[0]->box(), (Box{10, 18, 52, 16}));
    EXPECT_EQ(lines[0]->height(), 16);
    EXPECT_TRUE(recognizedLines(Recognition{}).empty());
}

TEST(RecognizedLines, MissingLanguageDataIsLoggedAsAnError)
{
    test::LogCapture log;
    test::FakeTextRecognizer ocr;
    ocr.answers.push_back({RecognitionStatus::noLanguageData, {}});
    // A failed recognition yields an empty list instead of an exception, so the log entry is what
    // tells it from an image without text.
    EXPECT_TRUE(recognizedLines(recognized(ocr)).empty());
    const QStringList entries = log.lines(u"screenshot.ocr"_s);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.front().startsWith(u"ERROR "_s));
    ASSERT_EQ(ocr.calls.size(), 1u);
}

} // namespace
} // namespace vantrop
