// The delegate's auto pop-up entries: what one update of an application's entry keeps and changes, and the front
// application's part of the status menu.
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/WritingCoordinator.h"

#include "core/foundation/L.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeTransport.h"

#include "ShellTestOptions.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// Runs a whole delegate over fake windows and field reading, and checks how auto pop-up settings
// are changed and then shown in the status menu. Tests write the settings straight into the store,
// call the writing coordinator, and compare the stored entry or the menu it builds. start() has to
// run before anything else touches the delegate. The windows fake is shared with the delegate, so
// a test can change the front application while the delegate runs.
class AppDelegateAutoPopTest : public ::testing::Test {
protected:
    void SetUp() override { L::setLanguage(L::englishTag); }

    void start()
    {
        AppDelegate::Options options = test::shellTestOptions(dir, std::make_shared<test::FakeTransport>(),
                                                              std::make_shared<test::FakeNotificationBus>());
        options.capture.windows = windows;
        options.capture.fields = std::make_shared<test::FakeFieldReader>();
        // These hooks list nothing and find no names, so the results don't depend on the
        // applications installed where the tests run.
        options.capture.identities = std::make_shared<AppIdentities>(AppIdentities::Hooks{
            [] { return QStringList(); }, [](const QString&) { return std::optional<QString>(); },
            [](qint64) { return std::optional<QString>(); }, [](quint32, qint64) { return true; }});
        delegate = std::make_unique<AppDelegate>(std::move(options));
        // A failed assertion leaves only this function, not the test that called it; the function
        // must also return void for the macro to compile.
        ASSERT_EQ(delegate->start(), std::nullopt);
    }

    // Declared before the delegate and so destroyed after it: the data directory still exists
    // while the delegate shuts down.
    QTemporaryDir dir;
    std::shared_ptr<test::FakeDesktopWindows> windows = std::make_shared<test::FakeDesktopWindows>();
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateAutoPopTest, AnEntryUpdateChangesOnlyWhatItIsAskedTo)
{
    // The values are name, enabled, native switch, readability and version. Enabled is false and
    // the native switch true, so a change to the wrong one of the two shows.
    const AutoPopApp stored{QStringLiteral("Text Editor"), false, true, true, QStringLiteral("3.2")};
    struct Case {
        const char* name;
        std::optional<AutoPopApp> before;
        // An unset value means that the update was not asked to touch this switch. A stored entry
        // then keeps its own value; in a new entry enabled stays unset, while the native switch
        // becomes false.
        std::optional<bool> enabled;
        std::optional<bool> nativeToo;
        AutoPopApp after;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a new entry takes the name",
              std::nullopt,
              true,
              std::nullopt,
              {QStringLiteral("Gedit"), true, false, std::nullopt, std::nullopt}},
             {"a new entry for the native switch",
              std::nullopt,
              std::nullopt,
              true,
              {QStringLiteral("Gedit"), std::nullopt, true, std::nullopt, std::nullopt}},
             {"the switch keeps the stored name, readability and version",
              stored,
              true,
              std::nullopt,
              {QStringLiteral("Text Editor"), true, true, true, QStringLiteral("3.2")}},
             {"the native switch keeps enabled",
              stored,
              std::nullopt,
              false,
              {QStringLiteral("Text Editor"), false, false, true, QStringLiteral("3.2")}},
         }) {
        SCOPED_TRACE(c.name);
        start();
        // All cases share one data directory, so entries an earlier case may have left are cleared
        // before this one's is put in.
        delegate->stores().settings().update([&](AppSettings& settings) {
            settings.autoPopApps.clear();
            if (c.before)
                settings.autoPopApps.insert(QStringLiteral("gedit"), *c.before);
        });
        // The name given here differs from the stored "Text Editor" on purpose: it may be used
        // only when there is no entry yet.
        delegate->writing().updateAutoPopApp(QStringLiteral("gedit"), QStringLiteral("Gedit"), c.enabled, c.nativeToo);
        const AppSettings settings = delegate->stores().settings().settings();
        // One entry in each case shows that the update reused the key "gedit" and did not add a
        // second entry beside it.
        EXPECT_EQ(settings.autoPopApps.size(), 1);
        EXPECT_EQ(settings.autoPopApps.value(QStringLiteral("gedit")), c.after);
        // Without this, the next start() would construct a new delegate over the same directory
        // while the old one was still alive, since the assignment destroys the old one last.
        delegate.reset();
    }
}

TEST_F(AppDelegateAutoPopTest, TheMenuNamesTheFrontApplicationButNeverThisOne)
{
    start();
    delegate->stores().settings().update([](AppSettings& settings) {
        settings.autoPop = AutoPopMode::chosen;
        settings.autoPopApps.insert(QStringLiteral("gedit"),
                                    AutoPopApp{QStringLiteral("Gedit"), true, true, false, QStringLiteral("3")});
    });
    struct Case {
        const char* name;
        // The third value is the process id. Only the last row carries that of the running test,
        // and it is the row for which the menu must name no application.
        platform::RunningApplication front;
        std::optional<AutoPopMenu::App> app;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"an enabled application with its entry",
              {QStringLiteral("Gedit"), QStringLiteral("gedit"), 4242, 7},
              AutoPopMenu::App{QStringLiteral("gedit"), QStringLiteral("Gedit"), true, true, false}},
             {"an application without entry is off in the chosen mode",
              {QStringLiteral("XTerm"), QStringLiteral("xterm"), 4243, 7},
              AutoPopMenu::App{QStringLiteral("xterm"), QStringLiteral("XTerm"), false, false, std::nullopt}},
             {"this application",
              {QStringLiteral("Vantrop"), QStringLiteral("vantrop"), QCoreApplication::applicationPid(), 7},
              std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        // Window 7 stays the active one and only its application changes. No events are processed
        // before the menu is asked for, so the menu has to look up the front application on each
        // call.
        windows->apps[7] = c.front;
        windows->active = 7;
        const AutoPopMenu menu = delegate->writing().autoPopMenu();
        EXPECT_EQ(menu.mode, AutoPopMode::chosen);
        EXPECT_EQ(menu.app, c.app);
    }
    // Window 7 still has its application in the fake, but with 0 as the active window the menu
    // must name none.
    windows->active = 0;
    EXPECT_EQ(delegate->writing().autoPopMenu().app, std::nullopt);
}

// The menu names the native language as the auto pop-up texts do: by its input name, from the effective language,
// with the pack's fallback for a language without one.
TEST_F(AppDelegateAutoPopTest, TheMenuNamesTheNativeLanguageAsTheAutoPopTextsDo)
{
    start();
    struct Case {
        const char* name;
        QString stored;
        QStringList preferred;
        // The expected text is looked up by key: "zh-Hant" leads to the entry for "zh", and with
        // "en" stored, "en-GB" is passed over as English too, so that "ja-JP" leads to the entry
        // for "ja".
        QString shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a tag with a script", QStringLiteral("zh-Hant"), {}, L::text(QStringLiteral("lang.input.zh"))},
             {"English stored: the system's first other language",
              QStringLiteral("en"),
              {QStringLiteral("en-GB"), QStringLiteral("ja-JP")},
              L::text(QStringLiteral("lang.input.ja"))},
             {"a language without an input name",
              QStringLiteral("de"),
              {},
              L::text(QStringLiteral("writeBox.auto.nativeFallback"))},
         }) {
        SCOPED_TRACE(c.name);
        // The list is copied into the provider, which stays installed after this row is done.
        L::setPreferredLanguagesProvider([preferred = c.preferred] { return preferred; });
        delegate->stores().settings().update([&](AppSettings& settings) { settings.nativeLanguage = c.stored; });
        EXPECT_EQ(delegate->writing().autoPopMenu().nativeName, c.shown);
    }
    // The provider belongs to L and not to the delegate, so it would outlive this test and affect
    // the ones after it.
    L::setPreferredLanguagesProvider({});
}

} // namespace
} // namespace vantrop
