// The auto pop-up's consent window drawn light and dark to contact sheets (build/snapshots/autopop-consent-light.png
// and -dark.png) with every text whole, its Tab order, and the answer each way out of it gives.
#include "app/ui/Appearance.h"
#include "app/writebox/AutoPopConsent.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vantrop {
namespace {

// Each test makes its own consent windows on the engine of `views`. The windows are locals of the
// test bodies, so they are gone before the engine is.
class AutoPopConsentViewsTest : public ::testing::Test {
protected:
    void SetUp() override { QAccessible::setActive(true); }
    // Put here and not at the end of the drawing test, so the shared theme is also reset when an
    // ASSERT leaves that test early.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    test::QuickViews views;
};

TEST_F(AutoPopConsentViewsTest, RendersItsWholeTextsInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        AutoPopConsent consent(views.engine());
        consent.present();
        test::drainEvents();
        // The root is null when the view's QML did not load, so the ASSERT stops the test before
        // the lookups below use it.
        QQuickItem* root = consent.window().rootObject();
        ASSERT_TRUE(root);
        EXPECT_EQ(consent.window().title(), L::text(QStringLiteral("writeBox.auto.title")));
        for (const char* key :
             {"writeBox.auto.title", "writeBox.auto.consent", "writeBox.auto.consent.accessibility"}) {
            SCOPED_TRACE(key);
            QQuickItem* text = test::shownText(root, L::text(QString::fromLatin1(key)));
            ASSERT_TRUE(text);
            EXPECT_FALSE(test::isCut(text));
            // Maps the text's lower edge into the window: a text starting at y 100 and 40 high
            // ends at 140, which must not lie below the window's height. A text can be uncut and
            // still run out of the window.
            EXPECT_LE(text->mapToScene(QPointF(0, text->height())).y(), consent.window().height());
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet({{QStringLiteral("consent"), consent.window().grabWindow()}},
                                           dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 1);
        const QString path = folder + (dark ? u"/autopop-consent-dark.png"_qs : u"/autopop-consent-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(AutoPopConsentViewsTest, EachWayOutAnswersOnceAndClosesTheWindow)
{
    struct Case {
        const char* name;
        std::function<void(AutoPopConsent&)> act;
        bool agreed;
    };
    const QString agree = L::text(QStringLiteral("writeBox.auto.consent.agree"));
    const QString cancel = L::text(QStringLiteral("common.cancel"));
    // An ASSERT inside one of these functions leaves only that function. The loop then goes on,
    // and the check of the answers fails as well, because nothing was answered.
    const Case cases[] = {
        {"turn on", [&](AutoPopConsent& c) { ASSERT_TRUE(test::press(c.window().rootObject(), agree)); }, true},
        {"return on the first focus", [](AutoPopConsent& c) { QTest::keyClick(&c.window(), Qt::Key_Return); }, true},
        {"cancel", [&](AutoPopConsent& c) { ASSERT_TRUE(test::press(c.window().rootObject(), cancel)); }, false},
        {"return on cancel",
         [&](AutoPopConsent& c) {
             // Focus has to be moved first: Return on the control that starts with the focus
             // agrees, as the second case shows.
             ASSERT_TRUE(test::focusByName(c.window().rootObject(), cancel));
             QTest::keyClick(&c.window(), Qt::Key_Return);
         },
         false},
        {"escape", [](AutoPopConsent& c) { QTest::keyClick(&c.window(), Qt::Key_Escape); }, false},
        {"the window closed", [](AutoPopConsent& c) { c.window().close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoPopConsent consent(views.engine());
        // A list instead of a flag, so that an answer given twice shows up as two entries and
        // fails the comparison.
        std::vector<bool> answers;
        QObject::connect(&consent, &AutoPopConsent::answered, [&](bool agreed) { answers.push_back(agreed); });
        consent.present();
        // The key presses go to the window's focused item, so the window asks to be active and the
        // events are drained before the case acts.
        consent.window().requestActivate();
        test::drainEvents();
        c.act(consent);
        test::drainEvents();
        EXPECT_EQ(answers, std::vector<bool>{c.agreed});
        EXPECT_FALSE(consent.window().isVisible());
        // A late agreement on a window that has already answered must not be announced again,
        // whichever way it was closed.
        consent.agree();
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST_F(AutoPopConsentViewsTest, TabReachesBothAnswers)
{
    AutoPopConsent consent(views.engine());
    consent.present();
    test::drainEvents();
    test::expectTabReachesEveryControl(consent.window(), "consent");
    // Names both buttons, so the test also fails when one is missing and not just when Tab skips a
    // control that is there.
    for (const char* key : {"writeBox.auto.consent.agree", "common.cancel"})
        EXPECT_TRUE(test::control(consent.window().rootObject(), L::text(QString::fromLatin1(key)))) << key;
}

} // namespace
} // namespace vantrop
