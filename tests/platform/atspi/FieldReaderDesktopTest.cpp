// The focused field of the helper application, read through the real accessibility bus.
#include "platform/atspi/FieldReader.h"
#include "platform/x11/DesktopWindows.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;
using test::DesktopHelper;
using test::spinUntil;
using Kind = FieldReader::Kind;
using Range = FieldReader::Range;

// The helper on the second monitor, with its application record and a reader.
class FieldReaderDesktop : public ::testing::Test {
protected:
    // The helper window must have reached the second monitor, which starts at x = 1920, before its
    // application record is looked up. A fatal failure here keeps GoogleTest from running the test
    // body, so the tests can use app without checking it.
    void SetUp() override
    {
        helper.show(QPoint(2100, 200));
        ASSERT_TRUE(spinUntil([&] { return helper.window().x() >= 1920; }, 2s));
        const auto found = windows->applicationOf(helper.windowId());
        ASSERT_TRUE(found);
        app = *found;
    }

    // Reads until the bus shows the expected kind (the helper's bridge answers once it is up).
    FieldReader::Outcome readExpecting(Kind kind)
    {
        // After 3 s without the expected kind, the last outcome comes back as it is. Callers
        // therefore check kind before they dereference field.
        FieldReader::Outcome outcome;
        spinUntil(
            [&] {
                outcome = reader->read(app);
                return outcome.kind == kind;
            },
            3s);
        return outcome;
    }

    // Members are destroyed in reverse order, so the reader and the window list go before the
    // helper they look at.
    DesktopHelper helper;
    std::unique_ptr<DesktopWindows> windows = makeX11DesktopWindows();
    std::unique_ptr<FieldReader> reader = makeAtspiFieldReader();
    RunningApplication app;
};

TEST_F(FieldReaderDesktop, ApplicationRecordComesFromTheWindow)
{
    EXPECT_EQ(app.pid, helper.pid());
    EXPECT_EQ(app.identity, QStringLiteral("vantropdesktophelper"));
    EXPECT_EQ(app.name, QStringLiteral("VantropDesktopHelper"));
    helper.focus("line");
    // Focus reaches the window system with a delay; activeApplication() is compared only once the
    // helper's window is the active one.
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == helper.windowId(); }, 2s));
    EXPECT_EQ(windows->activeApplication(), app);
}

TEST_F(FieldReaderDesktop, TextAndSelectionInUtf16UnitsPastAnEmoji)
{
    // In UTF-16 units "I" is 0, the space 1, the emoji 2 and 3, the next space 4, and "like" runs
    // from 5 to 8. So {5, 4} is the word and {2, 2} the whole surrogate pair.
    const QString text = QStringLiteral("I \U0001F600 like tea");
    helper.setText("line", text);
    helper.focus("line");
    struct Case {
        const char* name;
        Range selection;
    };
    for (const Case& c : {Case{"caret after the emoji", {5, 0}}, Case{"word after the emoji", {5, 4}},
                          Case{"the emoji itself", {2, 2}}}) {
        SCOPED_TRACE(c.name);
        helper.select("line", static_cast<int>(c.selection.location), static_cast<int>(c.selection.length));
        FieldReader::Outcome outcome;
        // A read can succeed while the bus still reports the previous selection, so the wait
        // covers the selection as well as the kind. The outcome that ended the wait is the one
        // whose text is checked.
        ASSERT_TRUE(spinUntil(
            [&] {
                outcome = reader->read(app);
                return outcome.kind == Kind::field && outcome.field->selection == c.selection;
            },
            3s));
        EXPECT_EQ(outcome.field->text, text);
    }
}

TEST_F(FieldReaderDesktop, PasswordFieldIsSecure)
{
    helper.setText("password", QStringLiteral("hunter2"));
    helper.focus("password");
    // A secure outcome carries no field at all, so the password's text cannot reach a caller
    // through it.
    const FieldReader::Outcome outcome = readExpecting(Kind::secure);
    EXPECT_EQ(outcome.kind, Kind::secure);
    EXPECT_FALSE(outcome.field);
}

TEST_F(FieldReaderDesktop, SelectionSetIsReadBack)
{
    // The emoji takes units 0 and 1, "one" 3 to 5 and "two" 7 to 9, so {7, 3} selects "two". The
    // text is 16 units long; {7, 300} would end at 307, and select() has to report false for it.
    const QString text = QStringLiteral("\U0001F600 one two three");
    helper.setText("multi", text);
    helper.focus("multi");
    const FieldReader::Outcome outcome = readExpecting(Kind::field);
    ASSERT_EQ(outcome.kind, Kind::field);
    EXPECT_TRUE(test::waitFor(reader->select(Range{7, 3}, *outcome.field)));
    EXPECT_EQ(helper.selection("multi"), std::make_pair(7, 3));
    EXPECT_FALSE(test::waitFor(reader->select(Range{7, 300}, *outcome.field)));
}

TEST_F(FieldReaderDesktop, CaretRectangleLiesInTheFieldOnTheSecondMonitor)
{
    helper.setText("line", QStringLiteral("ab\U0001F600cd"));
    helper.focus("line");
    // Units 2 and 3 are the emoji, so offset 4 puts the caret just before "c".
    helper.select("line", 4, 0);
    const FieldReader::Outcome outcome = readExpecting(Kind::field);
    ASSERT_EQ(outcome.kind, Kind::field);
    const std::optional<QRect> caret = reader->caretRect(*outcome.field);
    ASSERT_TRUE(caret);
    const QRect field = helper.geometry("line");
    EXPECT_GE(caret->x(), 1920);
    EXPECT_TRUE(field.contains(caret->center()))
        << caret->x() << "," << caret->y() << " in " << field.x() << "," << field.y();
    // the caret at 0 measures the first character, left of the emoji's
    helper.select("line", 0, 0);
    // caretRect() works on a field from a read, so the moved caret needs a new read.
    const FieldReader::Outcome atStart = readExpecting(Kind::field);
    ASSERT_EQ(atStart.kind, Kind::field);
    const std::optional<QRect> first = reader->caretRect(*atStart.field);
    ASSERT_TRUE(first);
    EXPECT_LT(first->x(), caret->x());
}

TEST_F(FieldReaderDesktop, ApplicationNotOnTheBusFails)
{
    RunningApplication gone = app;
    // Identity and name still match the helper; the changed pid alone has to make the read fail.
    gone.pid = 999999;
    EXPECT_EQ(reader->read(gone).kind, Kind::failed);
}

TEST_F(FieldReaderDesktop, FirstReadTurnsAssistiveTechnologiesOn)
{
    // The outcome is dropped: what counts is the side effect of reading.
    reader->read(app);
    EXPECT_TRUE(reader->isAccessibilityEnabled());
}

} // namespace
} // namespace vantrop::platform
