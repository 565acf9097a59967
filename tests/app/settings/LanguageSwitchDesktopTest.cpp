// Switching the interface language with windows open, on the real X server: the language picked in the settings
// window reaches the windows at once, their titles on the server and the texts they show, and back again, without
// reopening anything.
#include "SettingsTestHost.h"
#include "app/settings/HelpWindowController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/ui/UiModule.h"
#include "core/foundation/L.h"
#include "support/Spin.h"
#include "support/e2e/X11Desktop.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using Query = test::X11Desktop::Query;

// The settings host that, as the application does, switches the localiser to the interface language it stores.
class SwitchingHost : public test::SettingsTestHost {
public:
    bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native) override
    {
        const bool changed = SettingsTestHost::setLanguages(ui, native);
        L::setLanguage(store.settings().uiLanguage);
        return changed;
    }
};

class StillHelpHost : public HelpHost {
public:
    FeedbackDiagnostics diagnostics() override { return {}; }
    void copyText(const QString&) override {}
    void openUrl(const QUrl&) override {}
    void showSnack(const QString&, const QRectF&) override {}
};

// Whether an item of the tree (the item included) shows exactly this text.
bool showsText(QQuickItem* item, const QString& text)
{
    if (!item)
        return false;
    if (item->isVisible() && item->property("text").toString() == text)
        return true;
    for (QQuickItem* child : item->childItems()) {
        if (showsText(child, text))
            return true;
    }
    return false;
}

class LanguageSwitchDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        L::setAllowPseudo(true);
        L::setLanguage(L::englishTag);
        prepareEngine(engine);
        host.scriptLanguages();
    }
    void TearDown() override
    {
        if (HelpWindowController* open = HelpWindowController::current())
            open->close();
        L::setLanguage(L::englishTag);
        L::setAllowPseudo(false);
    }

    bool titled(const QString& title)
    {
        return !desktop.windows(Query::ofProcess(QCoreApplication::applicationPid()).andTitle(title)).empty();
    }

    // Whether both windows carry the titles of the current language and the settings window its section texts.
    bool inCurrentLanguage(SettingsWindowController& settings)
    {
        return titled(L::text(QStringLiteral("settings.title"))) && titled(L::text(QStringLiteral("help.title"))) &&
               showsText(settings.window()->rootObject(), L::text(QStringLiteral("settings.general"))) &&
               showsText(settings.window()->rootObject(), L::text(QStringLiteral("settings.language")));
    }

    QQmlEngine engine;
    SwitchingHost host;
    StillHelpHost helpHost;
    test::X11Desktop desktop;
};

TEST_F(LanguageSwitchDesktop, TheLanguagePickedInSettingsReachesEveryOpenWindowAtOnce)
{
    SettingsWindowController settings(host, engine);
    settings.show();
    HelpWindowController::show(helpHost, engine, {[](const QUrl&) { return true; }});
    ASSERT_TRUE(spinUntil([&] { return inCurrentLanguage(settings); }, 5s)) << "the windows did not open in English";
    const QString englishTitle = L::text(QStringLiteral("settings.title"));
    const QString englishHeader = L::text(QStringLiteral("settings.general"));

    // The pseudo-locale stands for any other language: every text it gives differs from the English one.
    settings.model().languages()->setUILanguage(L::pseudoTag);
    ASSERT_TRUE(spinUntil([] { return L::language() == L::pseudoTag; }, 2s));
    EXPECT_TRUE(spinUntil([&] { return inCurrentLanguage(settings); }, 5s)) << "the open windows kept English";
    EXPECT_FALSE(titled(englishTitle));
    EXPECT_FALSE(showsText(settings.window()->rootObject(), englishHeader));
    EXPECT_EQ(settings.model().languages()->uiLanguage(), L::pseudoTag);

    settings.model().languages()->setUILanguage(L::englishTag);
    ASSERT_TRUE(spinUntil([] { return L::language() == L::englishTag; }, 2s));
    EXPECT_TRUE(spinUntil([&] { return inCurrentLanguage(settings); }, 5s)) << "English did not come back";
    EXPECT_TRUE(titled(englishTitle));
}

} // namespace
} // namespace vantrop
