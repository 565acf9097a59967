// The fixture of the delegate's flow tests.
#pragma once

#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/SessionCoordinator.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/WindowsCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "capture/HotkeyGesture.h"

#include "core/api/Session.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeKeyboard.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace vantrop::test {

const QUuid userA = QUuid::fromString(u"11111111-1111-4111-8111-111111111111"_qs);
const QUuid userB = QUuid::fromString(u"22222222-2222-4222-8222-222222222222"_qs);

inline Session sessionOf(const QUuid& id, const QString& email)
{
    return Session{u"access"_qs, u"refresh"_qs, SessionUser{id, email, std::nullopt, true, std::nullopt}};
}

// A delegate over a temporary data folder, a scripted transport, a fake keyring and a fake notification bus,
// without the desktop parts.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { L::setLanguage(L::englishTag); }

    // Builds and starts the delegate with the stored session (none: signed out) and the given settings.json
    // members.
    void start(std::optional<Session> session, JSONObject settings = {})
    {
        if (session)
            secrets->item = session->encode();
        if (!settings.isEmpty()) {
            ASSERT_NO_THROW(JsonFile::write(JSONValue(settings), dir->filePath(u"settings.json"_qs)));
        }
        AppDelegate::Options options;
        options.arguments = {u"vantrop"_qs};
        options.dataRoot = dir->path();
        options.transport = transport;
        options.secrets = secrets;
        options.notices = notices;
        options.userDefaultsFile = dir->filePath(u"flags.conf"_qs);
        options.desktop = false;
        if (captureKeys) {
            options.systemShortcutName = systemShortcut;
            // The fake is made by the delegate; keys held by other clients are known to it from the start.
            options.capture.hotkeys = [this](platform::GlobalHotkeys::PressHandler handler) {
                auto made = std::make_unique<FakeGlobalHotkeys>(std::move(handler));
                made->taken = takenAtStart;
                grabs = made.get();
                return std::unique_ptr<platform::GlobalHotkeys>(std::move(made));
            };
            options.capture.clipboard = std::make_shared<FakeClipboard>();
            options.capture.keyboard = std::make_shared<FakeKeyboard>();
            options.capture.windows = std::make_shared<FakeDesktopWindows>();
            options.capture.fields = std::make_shared<FakeFieldReader>();
        }
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_EQ(delegate->start(), std::nullopt);
    }

    // User A signed in, owning the local data, after the start-up's round (its preference pull answered).
    void startSignedInAsOwner()
    {
        JSONObject settings;
        settings.setValue(JSONValue(userA.toString(QUuid::WithoutBraces).toLower()), u"dataOwner"_qs);
        settings.setValue(JSONValue(true), u"firstRunDone"_qs);
        transport->enqueue(u"/api/v1/me/preferences"_qs, test::FakeTransport::ok(JSONValue(JSONObject{})));
        start(sessionOf(userA, u"a@example.com"_qs), settings);
        settle();
    }

    // Lets the tasks started so far run to their end.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // A new data folder and no delegate, for the next case of a table.
    void renew()
    {
        delegate.reset();
        dir = std::make_unique<QTemporaryDir>();
        notices->sent.clear();
    }

    // The delegate's log entries as "LEVEL tag message".
    QStringList logLines() const
    {
        QStringList lines;
        const QDir logs(dir->filePath(u"logs"_qs));
        for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
                    lines << line.mid(24); // after "2026-01-02 03:04:05.678 "
        }
        return lines;
    }

    // The bodies of the notifications shown so far (they go out once the bus answered its probe).
    QStringList noticeBodies() const
    {
        settle();
        QStringList bodies;
        for (const auto& sent : notices->sent)
            bodies << sent.body;
        return bodies;
    }

    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::shared_ptr<test::FakeTransport> transport = std::make_shared<test::FakeTransport>();
    std::shared_ptr<test::FakeSecretStore> secrets = std::make_shared<test::FakeSecretStore>();
    std::shared_ptr<test::FakeNotificationBus> notices = std::make_shared<test::FakeNotificationBus>();
    std::unique_ptr<AppDelegate> delegate;

    // With captureKeys set before start(), the capture side runs over fakes and grabs keys in `grabs`.
    bool captureKeys = false;
    std::set<std::pair<quint32, quint32>> takenAtStart;
    std::function<std::optional<QString>(const HotkeyGesture&)> systemShortcut = [](const HotkeyGesture&) {
        return std::optional<QString>();
    };
    FakeGlobalHotkeys* grabs = nullptr;
};

} // namespace vantrop::test
