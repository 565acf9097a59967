// The onboarding model: the first step, the moves between steps, the language choice, the permission rows and the
// relaunch for screen capture.
#include "OnboardingTestHost.h"

#include "app/onboarding/OnboardingModel.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using Step = OnboardingModel::Step;
using Kind = platform::HotkeyCenter::Kind;
// The tests write and read this key directly. It holds a step as a number, and reading 0 means
// that no step is waiting.
const QString resumeKey = QStringLiteral("onboardingResumeStep");

// The host and the fake system are declared before the model, so they are destroyed after it and
// outlive its use of them. The finish callback captures this, so a Fixture must stay where it was
// built.
struct Fixture {
    test::OnboardingTestHost host;
    test::FakeSystem system;
    std::unique_ptr<OnboardingModel> model;
    int finishes = 0;

    Fixture() { make(); }
    // Builds a fresh model on the same host and system, for tests that must change the host before
    // construction. The finish count carries over from the earlier model.
    void make()
    {
        model = std::make_unique<OnboardingModel>(host, system.system());
        model->setFinish([this] { ++finishes; });
    }
};

TEST(OnboardingModelTest, FirstStepComesFromTheStoredStepOnce)
{
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool includeLanguageStep;
        Step expected;
    };
    // A stored 1, 3 or 4 wins whatever includeLanguageStep says. With nothing stored, or a number
    // outside the steps such as 0, 7 or -2, that flag alone decides between Language and Welcome.
    const Case cases[] = {
        {"nothing stored, with the language step", std::nullopt, true, Step::Language},
        {"nothing stored, without it", std::nullopt, false, Step::Welcome},
        {"permissions stored wins over the language step", 3, true, Step::Permissions},
        {"sign-in stored", 4, false, Step::Login},
        {"language stored without the language step", 1, false, Step::Language},
        {"zero is no step", 0, true, Step::Language},
        {"seven is no step", 7, false, Step::Welcome},
        {"negative is no step", -2, true, Step::Language},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OnboardingTestHost host;
        if (c.stored)
            host.defaults.setInt(resumeKey, *c.stored);
        EXPECT_EQ(OnboardingModel::firstStep(host.defaults, c.includeLanguageStep), c.expected);
        // Holds for the rejected numbers too: a stored 7 or -2 is used up by the first call, just
        // like a valid step.
        EXPECT_EQ(host.defaults.intValue(resumeKey), 0);
        // The key was removed, so a second window starts afresh.
        EXPECT_EQ(OnboardingModel::firstStep(host.defaults, false), Step::Welcome);
    }
}

TEST(OnboardingModelTest, NextMovesForwardAndFinishesWhenSignedIn)
{
    struct Case {
        const char* name;
        Step from;
        bool signedIn;
        Step expected;
        int finishes;
    };
    // Being signed in matters only when leaving Permissions: from Welcome the model still goes to
    // Permissions without finishing. Finishing calls the callback and leaves the step where it
    // was.
    const Case cases[] = {
        {"language to welcome", Step::Language, false, Step::Welcome, 0},
        {"welcome to permissions", Step::Welcome, true, Step::Permissions, 0},
        {"permissions to sign-in when signed out", Step::Permissions, false, Step::Login, 0},
        {"permissions finish when signed in", Step::Permissions, true, Step::Permissions, 1},
        {"sign-in stays", Step::Login, false, Step::Login, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Set after the fixture has built its model, so the case passes only if the model asks the
        // host later than its construction.
        f.host.signedIn = c.signedIn;
        f.model->setStep(c.from);
        f.model->next();
        EXPECT_EQ(f.model->step(), c.expected);
        EXPECT_EQ(f.finishes, c.finishes);
    }
}

TEST(OnboardingModelTest, SignInStepIsPrefilledAndItsCompletionFinishes)
{
    Fixture f;
    EXPECT_EQ(f.host.signInEmail, QString());
    f.host.email = u"ada@example.com"_qs;
    // The fixture's first model was built while the email was empty, so a second one is needed for
    // the address to reach the sign-in step.
    f.make();
    EXPECT_EQ(f.host.signInEmail, u"ada@example.com"_qs);
    ASSERT_TRUE(f.model->signIn());
    // The model is the QObject parent, so the sign-in object is deleted together with it.
    EXPECT_EQ(f.model->signIn()->parent(), f.model.get());
    f.host.signInDone();
    EXPECT_EQ(f.finishes, 1);
    // Done after the model is gone does nothing.
    auto done = f.host.signInDone;
    f.model.reset();
    done();
    EXPECT_EQ(f.finishes, 1);
}

TEST(OnboardingModelTest, LanguagesAreAppliedOnlyOnContinue)
{
    Fixture f;
    const QString system = L::systemLanguage();
    EXPECT_EQ(f.model->appLanguage(), system);
    // Picks a language that differs from the system's, so the change is visible on any machine:
    // "ja" gives "ko", anything else gives "ja".
    const QString other = system == u"ja"_qs ? u"ko"_qs : u"ja"_qs;

    f.model->chooseAppLanguage(other);
    f.model->chooseExplanation(u"en"_qs);
    EXPECT_TRUE(f.host.chosen.empty());
    EXPECT_EQ(f.model->appLanguage(), other);

    // Until this call the choices live only in the model. It hands the host one record with both
    // of them and the system language, then moves on to Welcome.
    f.model->confirmLanguages();
    ASSERT_EQ(f.host.chosen.size(), 1u);
    EXPECT_EQ(f.host.chosen[0].app, other);
    EXPECT_EQ(f.host.chosen[0].system, system);
    EXPECT_EQ(f.host.chosen[0].explanation, std::optional<QString>(u"en"_qs));
    EXPECT_EQ(f.model->step(), Step::Welcome);

    // "" goes back to following the interface language.
    f.model->chooseExplanation(QString());
    // The empty tag is turned into nullopt rather than an optional holding an empty string, so
    // "follow the interface" has a single form.
    EXPECT_EQ(f.model->language().explanation, std::nullopt);
}

TEST(OnboardingModelTest, LanguageCardSplitsTheLanguagesIntoTwoColumns)
{
    Fixture f;
    const QStringList tags = L::availableLanguages();
    const QVariantList columns = f.model->languageColumns();
    ASSERT_EQ(columns.size(), 2);
    const QVariantList first = columns[0].toList();
    const QVariantList second = columns[1].toList();
    // With an odd number of languages the first column takes the extra row: 5 tags split into 3
    // and 2, 4 tags into 2 and 2.
    EXPECT_EQ(first.size(), (tags.size() + 1) / 2);
    EXPECT_EQ(first.size() + second.size(), tags.size());
    QStringList order;
    int selected = 0;
    // Reads the first column to its end and then the second. The tags come out in their original
    // order only if the list was cut in the middle, not dealt out alternately.
    for (const QVariantList& column : {first, second})
        for (const QVariant& row : column) {
            const QVariantMap map = row.toMap();
            order << map.value(u"tag"_qs).toString();
            EXPECT_EQ(map.value(u"name"_qs).toString(), L::nativeName(order.last()));
            selected += map.value(u"selected"_qs).toBool() ? 1 : 0;
        }
    EXPECT_EQ(order, tags);
    // The chosen language may be one that is not available, and then no row is selected; otherwise
    // exactly one is.
    EXPECT_EQ(selected, tags.contains(f.model->appLanguage()) ? 1 : 0);
}

TEST(OnboardingModelTest, ExplanationOptionsStartWithTheInterfaceLanguage)
{
    Fixture f;
    f.model->chooseAppLanguage(u"en"_qs);
    const QVariantList options = f.model->explanationOptions();
    const QStringList tags = L::availableLanguages();
    ASSERT_EQ(options.size(), tags.size() + 1);
    // The extra first option carries the empty tag that chooseExplanation takes as "follow the
    // interface language", and its label names that language. The real languages therefore start
    // at index 1, which is why the loop reads i + 1.
    const QVariantMap same = options[0].toMap();
    EXPECT_EQ(same.value(u"tag"_qs).toString(), QString());
    EXPECT_TRUE(same.value(u"label"_qs).toString().contains(L::nativeName(u"en"_qs)));
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QVariantMap option = options[i + 1].toMap();
        SCOPED_TRACE(tags[i].toStdString());
        EXPECT_EQ(option.value(u"tag"_qs).toString(), tags[i]);
        const QString label = option.value(u"label"_qs).toString();
        // Only the English row has a hint after its name, and the hint is looked up in English.
        if (tags[i] == u"en"_qs)
            EXPECT_EQ(label, L::nativeName(tags[i]) + u" · "_qs +
                                 L::text(u"settings.language.native.enHint"_qs, {}, L::InLanguage{u"en"_qs}));
        else
            EXPECT_EQ(label, L::nativeName(tags[i]));
    }
}

TEST(OnboardingModelTest, HotkeysShowTheirLabelOrTheStoredText)
{
    struct Case {
        const char* name;
        QString stored;
        QString shown;
    };
    // In the first case the parsed gesture is written out with Ctrl for ⌘ and Shift for ⇧, and
    // Ctrl comes first although the stored text begins with ⇧.
    const Case cases[] = {
        {"a stored gesture is shown as Linux users read it", u"⇧⌘1"_qs, u"Ctrl+Shift+1"_qs},
        {"a text that does not parse is shown as stored", u"not a key"_qs, u"not a key"_qs},
        {"an empty text stays empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.host.hotkeys[Kind::screenshot] = c.stored;
        EXPECT_EQ(f.model->screenshotHotkey(), c.shown);
    }
}

TEST(OnboardingModelTest, HotkeysAreReadyOnlyWhenBothAreRegistered)
{
    struct Case {
        const char* name;
        std::vector<Kind> withProblem;
        bool ready;
    };
    // Readiness looks at the screenshot and clipboard hotkeys alone, so a problem with the writing
    // box does not block it.
    const Case cases[] = {
        {"both registered", {}, true},
        {"screenshot taken", {Kind::screenshot}, false},
        {"clipboard taken", {Kind::clipboard}, false},
        {"only the writing box taken", {Kind::writeBox}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (Kind kind : c.withProblem)
            f.host.problems[kind] = u"taken"_qs;
        EXPECT_EQ(f.model->hotkeysReady(), c.ready);
    }
}

TEST(OnboardingModelTest, PermissionsFollowTheDesktop)
{
    Fixture f;
    f.system.capture = true;
    f.system.notifications = true;
    // The fake's answers changed after the model was built, and this call makes the model take
    // them over. Accessibility was not switched on in the fake, so its row stays off.
    f.model->refreshPermissions();
    EXPECT_TRUE(f.model->screenRecording());
    EXPECT_TRUE(f.model->notifications());
    EXPECT_FALSE(f.model->accessibility());

    // Turning the accessibility bus on says that running applications must be restarted.
    f.model->enableAccessibility();
    EXPECT_EQ(f.system.enables, 1);
    EXPECT_TRUE(f.model->accessibility());
    EXPECT_TRUE(f.model->accessibilityTurnedOn());

    // A bus that refuses leaves the row as it was, without the restart note.
    Fixture refused;
    refused.system.accessibilityTakes = false;
    refused.model->enableAccessibility();
    EXPECT_FALSE(refused.model->accessibility());
    EXPECT_FALSE(refused.model->accessibilityTurnedOn());

    // No notification server: the allow button asks the host, which answers false; the row stays.
    Fixture silent;
    silent.host.notificationAnswer = false;
    silent.model->refreshPermissions();
    silent.model->requestNotifications();
    // The count shows that the row is off because of the host's answer, not because the request
    // was never made.
    EXPECT_EQ(silent.host.notificationRequests, 1);
    EXPECT_FALSE(silent.model->notifications());
}

TEST(OnboardingModelTest, ScreenCaptureRowAsksThenOffersTheRelaunch)
{
    Fixture f;
    f.system.capture = false;
    f.model->refreshPermissions();
    EXPECT_FALSE(f.model->screenRecording());
    EXPECT_FALSE(f.model->askedScreenRecording());
    // Opens the system settings and remembers that the user was asked. That memory is separate
    // from the permission itself, which the fake still refuses.
    f.model->authorizeScreenRecording();
    EXPECT_EQ(f.system.settingsOpened, 1);
    EXPECT_TRUE(f.model->askedScreenRecording());
}

TEST(OnboardingModelTest, RelaunchKeepsThePermissionsStepOnlyWhenTheNewInstanceStarted)
{
    struct Case {
        const char* name;
        bool starts;
        int storedAfter;
    };
    // 3 is the number that firstStep reads back as Permissions. After a failed start the key must
    // read 0, or a later window would open on that step without any relaunch.
    const Case cases[] = {
        {"started: the next window opens on the permissions step", true, 3},
        {"failed: this instance runs on and nothing waits to be resumed", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.system.relaunchStarts = c.starts;
        f.model->relaunchForScreenRecording();
        EXPECT_EQ(f.system.relaunches, 1);
        EXPECT_EQ(f.host.defaults.intValue(resumeKey), c.storedAfter);
    }
}

TEST(OnboardingModelTest, StepChangesAskForOneResize)
{
    Fixture f;
    int resizes = 0;
    f.model->setResize([&] { ++resizes; });
    f.model->setStep(Step::Welcome);
    f.model->setStep(Step::Permissions);
    // The resize is put off to the event loop, so nothing has been called yet. Once the events are
    // drained, the two step changes have merged into one call.
    EXPECT_EQ(resizes, 0);
    test::drainEvents();
    EXPECT_EQ(resizes, 1);
}

} // namespace
} // namespace vantrop
