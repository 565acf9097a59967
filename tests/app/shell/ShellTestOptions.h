// A delegate for tests of its flows: no status item or windows of its own, a settings file that skips the first run,
// the session in memory and the hot keys grabbed in memory. The caller adds the desktop the captures reach into.
#pragma once

#include "app/shell/AppDelegate.h"
#include "core/foundation/JsonFile.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeSecretStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop::test {

inline AppDelegate::Options shellTestOptions(const QTemporaryDir& dir, std::shared_ptr<HTTPTransport> transport,
                                             std::shared_ptr<platform::NotificationBus> notices)
{
    JSONObject settings;
    settings.setValue(JSONValue(true), QStringLiteral("firstRunDone"));
    EXPECT_NO_THROW(JsonFile::write(JSONValue(settings), dir.filePath(QStringLiteral("settings.json"))));
    AppDelegate::Options options;
    options.arguments = {QStringLiteral("vantrop")};
    options.dataRoot = dir.path();
    options.transport = std::move(transport);
    options.secrets = std::make_shared<FakeSecretStore>(); // signed out
    options.notices = std::move(notices);
    options.userDefaultsFile = dir.filePath(QStringLiteral("flags.conf"));
    options.desktop = false;
    options.capture.hotkeys = [](platform::GlobalHotkeys::PressHandler handler) {
        return std::unique_ptr<platform::GlobalHotkeys>(std::make_unique<FakeGlobalHotkeys>(std::move(handler)));
    };
    return options;
}

} // namespace vantrop::test
