// The real `vantrop` in the desktop session against the API stand-in: a signed-in start, the helper application
// prepared with a selection, the hot keys pressed with XTest, and the bubble, the stand-in's log and the application's
// log read back. The fixture of the end-to-end capture tests.
#pragma once

#include "core/account/AccountRequests.h"
#include "core/api/ApiClient.h"
#include "core/api/KeychainSessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/api/Session.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/JSONWriter.h"
#include "core/foundation/L.h"
#include "platform/secret/SecretStore.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"
#include "support/Spin.h"
#include "support/StandIn.h"
#include "support/e2e/AccessibleTree.h"
#include "support/e2e/AppProcess.h"
#include "support/e2e/X11Desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vantrop::test {

using namespace std::chrono_literals;

inline const QString vantropProgram = QStringLiteral(VANTROP_APP_PATH);
inline const QRect firstMonitor(0, 0, 1920, 1080);
inline const QRect secondMonitor(1920, 0, 1920, 1080);
inline const QByteArray previousText = "what the clipboard held before";

inline QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the request body member, or an empty text.
inline QString bodyText(const JSONValue& line, const char* member)
{
    const OptionalRef<JSONValue> body = line.member(QLatin1StringView("body"));
    if (!body)
        return {};
    const OptionalRef<JSONValue> value = body->member(QLatin1StringView(member));
    return value && value->stringValue() ? *value->stringValue() : QString();
}

class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L::setLanguage(L::englishTag);
        secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    }

    void TearDown() override
    {
        if (app)
            app->stop();
        // Captured text never reaches the application's log.
        const QByteArray log = appLog();
        for (const QString& text : captured)
            EXPECT_FALSE(log.contains(text.toUtf8())) << "the log holds " << text.toStdString();
        secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    }

    // Signs in at the stand-in and leaves the session where vantrop finds it, with settings that skip the first-run
    // windows and give the native language; `more` adds settings members.
    void signIn(const QString& nativeLanguage = QStringLiteral("zh"), const JSONObject& more = {})
    {
        ApiClient api(
            std::make_shared<QtHttpTransport>(std::chrono::seconds(10), QtHttpTransport::Proxy::none),
            std::make_shared<KeychainSessionStore>(KeychainSessionStore::defaultService, QStringLiteral("local")),
            [this] { return standIn.baseURL(); }, ClientInfo::current(), [] { return QStringLiteral("en"); });
        AccountRequests account(api);
        ASSERT_NO_THROW(
            test::waitFor(account.login(QStringLiteral("reader@example.com"), QStringLiteral("Correct-horse-42"))));
        const std::optional<Session> session = api.currentSession();
        ASSERT_TRUE(session);
        JSONObject settings;
        settings.setValue(JSONValue(true), QStringLiteral("firstRunDone"));
        settings.setValue(JSONValue(true), QStringLiteral("languageChosen"));
        settings.setValue(JSONValue(nativeLanguage), QStringLiteral("nativeLanguage"));
        settings.setValue(JSONValue(QStringLiteral("local")), QStringLiteral("server"));
        settings.setValue(JSONValue(session->user.id.toString(QUuid::WithoutBraces).toLower()),
                          QStringLiteral("dataOwner"));
        for (const auto& [key, value] : more)
            settings.setValue(value, key);
        QDir().mkpath(home->dataHome() + QStringLiteral("/Vantrop"));
        QFile file(home->dataHome() + QStringLiteral("/Vantrop/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes;
        JSONWriter::write(JSONValue(settings), bytes);
        file.write(bytes);
    }

    // Starts vantrop against the stand-in and waits until it holds the clipboard hot key. By default as a login item:
    // no main window opens at start, only the windows of the captures.
    void launch(const QStringList& arguments = {QStringLiteral("--login-item")})
    {
        app = std::make_unique<test::AppProcess>(vantropProgram, arguments, home);
        app->setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
        app->start();
        // The hot keys are registered before the start-up's sync round begins; probing earlier could take the key
        // from under the registration.
        ASSERT_TRUE(test::spinUntil([&] { return appLog().contains("INFO sync.round start"); }, 20s))
            << app->standardError().toStdString();
        ASSERT_TRUE(holdsKey('1')) << appLog().toStdString();
    }

    // Whether another client holds Ctrl+Shift+<key>: the server refuses it to us.
    bool holdsKey(quint32 keysym)
    {
        const quint16 mask = test::DesktopKeys::controlMask | test::DesktopKeys::shiftMask;
        if (!keys.grab(keysym, mask))
            return true;
        keys.ungrab(keysym, mask);
        return false;
    }

    void pressHotkey(quint32 keysym)
    {
        keys.press(test::DesktopKeys::controlL);
        keys.press(test::DesktopKeys::shiftL);
        keys.tap(keysym);
        keys.release(test::DesktopKeys::shiftL);
        keys.release(test::DesktopKeys::controlL);
    }

    // The helper on the first monitor with the text in its line edit, `length` units from `start` selected, the
    // line focused, and the earlier clipboard owned by the helper.
    void prepare(test::DesktopHelper& helper, const QString& text, int start, int length,
                 const QByteArray& field = "line")
    {
        helper.show(QPoint(300, 400));
        helper.ownClipboard({{QStringLiteral("text/plain"), previousText}});
        helper.setText(field, text);
        helper.focus(field);
        helper.select(field, start, length);
        captured << text;
        ASSERT_TRUE(test::spinUntil(
            [&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == helper.windowId(); }, 5s));
    }

    // vantrop's visible windows.
    std::vector<test::X11Desktop::Window> appWindows()
    {
        std::vector<test::X11Desktop::Window> found;
        for (const test::X11Desktop::Window& window : desktop.windows(test::X11Desktop::Query::ofProcess(app->pid())))
            if (window.geometry.width() > 100)
                found.push_back(window);
        return found;
    }

    std::string windowList()
    {
        std::string text;
        for (const test::X11Desktop::Window& w : desktop.windows(test::X11Desktop::Query::ofProcess(app->pid())))
            text += QStringLiteral("window %1 at %2,%3 %4x%5\n")
                        .arg(w.title)
                        .arg(w.geometry.x())
                        .arg(w.geometry.y())
                        .arg(w.geometry.width())
                        .arg(w.geometry.height())
                        .toStdString();
        return text;
    }

    std::optional<test::X11Desktop::Window> waitForBubble()
    {
        std::optional<test::X11Desktop::Window> bubble;
        test::spinUntil(
            [&] {
                const auto windows = appWindows();
                if (windows.empty())
                    return false;
                bubble = windows.back();
                return true;
            },
            15s);
        return bubble;
    }

    // An accessible object of vantrop whose name or text holds the text.
    std::optional<test::AccessibleObject> showing(const QString& text, std::chrono::milliseconds limit = 10s)
    {
        const std::optional<test::AccessibleObject> tree = test::AccessibleTree::waitForApplication(app->pid(), 10s);
        if (!tree)
            return std::nullopt;
        std::optional<test::AccessibleObject> found;
        test::spinUntil(
            [&] {
                found = tree->find({QString(), text, test::AccessibleObject::Query::Name::contains});
                if (found)
                    return true;
                for (const test::AccessibleObject& object : tree->findAll({}))
                    if (object.text().contains(text)) {
                        found = object;
                        return true;
                    }
                return false;
            },
            limit);
        return found;
    }

    // The tree, and the texts of the objects that have one.
    std::string dump()
    {
        const std::optional<test::AccessibleObject> tree = test::AccessibleTree::application(app->pid());
        if (!tree)
            return "(no accessible application)";
        QString text = tree->dump();
        for (const test::AccessibleObject& object : tree->findAll({}))
            if (!object.text().isEmpty())
                text += object.role() + QStringLiteral(" \"") + object.name() + QStringLiteral("\" holds \"") +
                        object.text() + QStringLiteral("\"\n");
        return text.toStdString();
    }

    QByteArray appLog() const
    {
        QByteArray logs;
        QDirIterator it(home->stateHome(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            logs += fileText(it.next());
        return logs;
    }

    // The stand-in's requests to a path below /api/v1, in order.
    QList<JSONValue> requests(const QString& path)
    {
        QList<JSONValue> found;
        for (const JSONValue& line : standIn.logLines()) {
            const OptionalRef<JSONValue> logged = line.member(QLatin1StringView("path"));
            if (logged && logged->stringValue() && logged->stringValue()->endsWith(path))
                found.append(line);
        }
        return found;
    }

    std::unique_ptr<platform::SecretStore> secrets = platform::makeSecretServiceStore();
    test::StandIn standIn;
    test::X11Desktop desktop;
    test::DesktopKeys keys;
    std::shared_ptr<test::AppHome> home = std::make_shared<test::AppHome>();
    std::unique_ptr<test::AppProcess> app;
    QStringList captured;
};

} // namespace vantrop::test
