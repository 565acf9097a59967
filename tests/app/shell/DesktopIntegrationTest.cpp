#include "app/shell/DesktopIntegration.h"

#include "app/ui/Appearance.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/L.h"
#include "platform/x11/KeyCodes.h"

#include "support/FakeDesktopSettings.h"
#include "support/FakeDesktopShortcuts.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrop;
using platform::GestureModifier::command;
using platform::GestureModifier::option;

namespace {

HotkeyGesture gesture(const char* text)
{
    return *HotkeyGesture::parse(QString::fromUtf8(text));
}

TEST(SystemShortcutName, DesktopShortcutsFirstThenTheReservedTable)
{
    test::FakeDesktopShortcuts desktop;
    desktop.shortcuts = {
        {QStringLiteral("kwin/Window Close"), QStringLiteral("Close Window"), {option, 118}},         // Alt+F4
        {QStringLiteral("kwin/Copy"), QStringLiteral("Copy to the desktop clipboard"), {command, 8}}, // Ctrl+C
        {QStringLiteral("kwin/Later"), QStringLiteral("A later binding"), {option, 118}},
    };
    struct Case {
        const char* name;
        const char* gesture;
        std::optional<QString> clash;
    };
    const Case cases[] = {
        {"free", "⌥⇧⌘1", std::nullopt},
        {"a desktop shortcut, the first binding named", "⌥F4", QStringLiteral("the desktop shortcut “Close Window”")},
        {"only in the reserved table", "⌘Q", QStringLiteral("Quit")},
        {"the desktop wins over the reserved table", "⌘C",
         QStringLiteral("the desktop shortcut “Copy to the desktop clipboard”")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(systemShortcutName(gesture(c.gesture), desktop), c.clash);
    }
    // Without any desktop shortcut the reserved table still answers.
    test::FakeDesktopShortcuts none;
    EXPECT_EQ(systemShortcutName(gesture("⌘V"), none), QStringLiteral("Paste"));
}

// The notice of a hot key the desktop holds names the desktop once, in every pack: the shortcut's own name already
// says whose it is.
TEST(SystemShortcutName, TheClashNoticeNamesTheDesktopOnce)
{
    test::FakeDesktopShortcuts desktop;
    desktop.shortcuts = {{QStringLiteral("kwin/Window Close"), QStringLiteral("Close Window"), {option, 118}}};
    struct Case {
        QString language;
        QString desktop; // the pack's word for the desktop
    };
    const Case cases[] = {
        {QStringLiteral("en"), QStringLiteral("desktop")},
        {QStringLiteral("es"), QStringLiteral("escritorio")},
        {QStringLiteral("id"), QStringLiteral("desktop")},
        {QStringLiteral("ja"), QStringLiteral("デスクトップ")},
        {QStringLiteral("ko"), QStringLiteral("데스크톱")},
        {QStringLiteral("ms"), QStringLiteral("desktop")},
        {QStringLiteral("pt-BR"), QStringLiteral("área de trabalho")},
        {QStringLiteral("vi"), QStringLiteral("hệ thống")},
        {QStringLiteral("zh-CN"), QStringLiteral("桌面")},
        {QStringLiteral("zh-TW"), QStringLiteral("桌面")},
    };
    EXPECT_EQ(std::size(cases), size_t(L::availableLanguages().size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        L::setLanguage(c.language);
        const std::optional<QString> shortcut = systemShortcutName(gesture("⌥F4"), desktop);
        ASSERT_TRUE(shortcut);
        const QString notice =
            L::text(QStringLiteral("tray.hotkeySystem"), {{QStringLiteral("feature"), QStringLiteral("F")},
                                                          {QStringLiteral("hotkey"), QStringLiteral("H")},
                                                          {QStringLiteral("shortcut"), *shortcut}});
        EXPECT_TRUE(notice.contains(QStringLiteral("Close Window"))) << notice.toStdString();
        EXPECT_EQ(notice.count(c.desktop, Qt::CaseInsensitive), 1) << notice.toStdString();
    }
    L::setLanguage(L::englishTag);
}

TEST(SystemShortcutName, NamesWithoutTextFallBackToTheOtherText)
{
    struct Case {
        const char* name;
        ShortcutName shortcut;
        QString text;
    };
    const Case cases[] = {
        {"a key with text", ShortcutName("shortcut.lockScreen"), QStringLiteral("Lock screen")},
        {"no text, with an id", ShortcutName(QStringLiteral("shortcut.noSuchKey"), {{QStringLiteral("id"), "200"}}),
         QStringLiteral("System shortcut 200")},
        {"no text, no id", ShortcutName("shortcut.noSuchKey"), QStringLiteral("System shortcut ?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localisedShortcutName(c.shortcut), c.text);
    }
}

TEST(DesktopIntegration, LaunchedAsLoginItemOnlyWithItsArgument)
{
    struct Case {
        const char* name;
        QStringList arguments;
        bool login;
    };
    const Case cases[] = {
        {"autostart", {"/usr/bin/vantrop", "--login-item"}, true},
        {"among others", {"/usr/bin/vantrop", "--onboarding", "--login-item"}, true},
        {"command line", {"/usr/bin/vantrop"}, false},
        {"a similar argument", {"/usr/bin/vantrop", "--login-items"}, false},
        {"the program's own name", {"--login-item"}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launchedAsLoginItem(c.arguments), c.login);
    }
}

TEST(DesktopIntegration, ThemeChoiceOverridesTheDesktopAndSystemFollowsItAgain)
{
    test::FakeDesktopSettings desktop;
    desktop.setColorScheme(platform::ColorScheme::preferDark);
    Theme::shared().follow(desktop);
    applyTheme(ThemeChoice::light);
    EXPECT_FALSE(isDarkAppearance());
    applyTheme(ThemeChoice::dark);
    desktop.setColorScheme(platform::ColorScheme::preferLight);
    EXPECT_TRUE(isDarkAppearance());
    applyTheme(ThemeChoice::system);
    EXPECT_FALSE(isDarkAppearance());
    desktop.setColorScheme(platform::ColorScheme::preferDark);
    EXPECT_TRUE(isDarkAppearance());
    applyTheme(ThemeChoice::system);
    desktop.setColorScheme(platform::ColorScheme::noPreference);
}

TEST(DesktopIntegration, BuildTextFromOsRelease)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"pretty name", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
         QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
        {"with a build", "PRETTY_NAME=\"Example OS\"\nBUILD_ID=2026-12-01\n",
         QStringLiteral("Example OS build 2026-12-01")},
        {"name and version", "NAME=Example\nVERSION_ID=3.1\n", QStringLiteral("Example 3.1")},
        {"build only", "BUILD_ID=rolling\n", QStringLiteral("rolling")},
        {"nothing known", "ID=x\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeBytes(dir.filePath(QStringLiteral("os-release")), c.file));
        EXPECT_EQ(osBuildVersion({dir.filePath(QStringLiteral("os-release"))}), c.text);
    }
    EXPECT_EQ(osBuildVersion({dir.filePath(QStringLiteral("missing"))}), std::nullopt);
}

TEST(DesktopIntegration, AboutLine)
{
    EXPECT_EQ(aboutLine(),
              QStringLiteral("Vantrop ") + QString::fromUtf8(ClientInfo::buildVersion) + QStringLiteral(" · Release"));
}

} // namespace
