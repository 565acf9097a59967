// The first run of the real `vantrop` in the desktop session: onboarding's steps in their order, and a start after a
// relaunch that resumes at the stored step.
#include "CaptureSession.h"

#include <QSettings>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

class FirstRunDesktopTest : public test::CaptureSessionTest {
protected:
    // Starts vantrop signed out in this test's folders; nothing is stored yet unless the test wrote it.
    void start()
    {
        app = std::make_unique<test::AppProcess>(test::vantropProgram, QStringList{}, home);
        app->setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
        app->start();
        ASSERT_TRUE(desktop.waitForWindow(
            test::X11Desktop::Query::ofProcess(app->pid()).andTitle(L::text(QStringLiteral("onboarding.title"))), 20s))
            << windowList() << app->standardError().toStdString();
        tree = test::AccessibleTree::waitForApplication(app->pid(), 10s);
        ASSERT_TRUE(tree);
    }

    void press(const char* key)
    {
        const std::optional<test::AccessibleObject> button =
            tree->waitFor({QStringLiteral("push button"), L::text(QString::fromLatin1(key))}, 10s);
        ASSERT_TRUE(button) << key << "\n" << dump();
        ASSERT_TRUE(button->doDefaultAction());
    }

    QString flagsFile() const { return home->configHome() + QStringLiteral("/Vantrop/flags.conf"); }

    std::optional<test::AccessibleObject> tree;
};

TEST_F(FirstRunDesktopTest, OnboardingWalksItsStepsAndResumesAtTheStoredStep)
{
    start();
    // Each step is known by what only it shows; its button is read afresh once that shows.
    struct Step {
        const char* name;
        const char* markerRole;
        const char* markerKey;
        const char* button;
    };
    for (const Step& step : std::initializer_list<Step>{
             {"language", "combo box", "settings.language.native", "onboarding.language.continue"},
             {"welcome", "push button", "onboarding.next", "onboarding.next"},
             {"permissions", "label", "settings.permission.screen", "onboarding.next"},
         }) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(
            tree->waitFor({QString::fromLatin1(step.markerRole), L::text(QString::fromLatin1(step.markerKey))}, 10s))
            << dump();
        press(step.button);
    }
    // The sign-in pages of the last step, and the language choice stored by the first.
    EXPECT_TRUE(tree->waitFor({QStringLiteral("text"), L::text(QStringLiteral("login.email"))}, 10s)) << dump();
    EXPECT_TRUE(appLog().contains("INFO language.set ui=")) << appLog().toStdString();
    EXPECT_TRUE(appLog().contains(" first-run"));
    app->stop();

    // The permissions step was stored before a relaunch: the next start opens there, once.
    {
        QSettings flags(flagsFile(), QSettings::IniFormat);
        flags.setValue(QStringLiteral("onboardingResumeStep"), QStringLiteral("3"));
    }
    start();
    EXPECT_TRUE(tree->waitFor({QStringLiteral("label"), L::text(QStringLiteral("settings.permission.screen"))}, 10s))
        << dump();
    QSettings flags(flagsFile(), QSettings::IniFormat);
    EXPECT_FALSE(flags.contains(QStringLiteral("onboardingResumeStep")));
}

} // namespace
} // namespace vantrop
