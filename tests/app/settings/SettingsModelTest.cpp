#include "app/settings/SettingsModel.h"

#include "SettingsTestHost.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using Kind = platform::HotkeyCenter::Kind;

class SettingsModelTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsModel> make()
    {
        SettingsModel::Hooks hooks;
        hooks.makeRecorder = [](SettingsModel&) { return std::unique_ptr<HotkeyRecorder>(); };
        host.scriptLanguages();
        auto model = std::make_unique<SettingsModel>(host, std::move(hooks));
        test::drainEvents();
        return model;
    }

    test::SettingsTestHost host;
};

TEST_F(SettingsModelTest, ShowsStoredHotkeysAsLinuxLabels)
{
    host.store.update([](AppSettings& s) {
        s.clipboardHotkey = QStringLiteral("⇧⌘1");
        s.screenshotHotkey = QStringLiteral("not a key");
        s.quickTranslateHotkey = QStringLiteral("  ");
    });
    const auto model = make();
    EXPECT_EQ(model->clipboardHotkey(), QStringLiteral("Ctrl+Shift+1"));
    EXPECT_EQ(model->screenshotHotkey(), QStringLiteral("not a key"));
    EXPECT_EQ(model->quickTranslateHotkey(), QString());
}

} // namespace
} // namespace vantrop
