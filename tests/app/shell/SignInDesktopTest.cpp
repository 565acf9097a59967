// Signing in, registering, resetting a password and signing out with the real `vantrop` in the desktop session,
// typed with XTest and read back through AT-SPI, the keyring, the application's files and the stand-in's log.
#include "core/api/KeychainSessionStore.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/JSONWriter.h"
#include "core/foundation/L.h"
#include "platform/secret/SecretStore.h"
#include "support/DesktopKeys.h"
#include "support/StandIn.h"
#include "support/e2e/AccessibleTree.h"
#include "support/e2e/AppProcess.h"
#include "support/e2e/TrayMenu.h"
#include "support/e2e/X11Desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace vantrop;
using namespace std::chrono_literals;

namespace {

// The path comes from a macro that the build has to define, so the program under test is fixed
// when the tests are compiled.
const QString vantropProgram = QStringLiteral(VANTROP_APP_PATH);
const QString email = QStringLiteral("reader@example.com");
// The tests type these values and TearDown then searches the logs for them, so they have to be
// distinctive enough not to turn up in a log by chance.
const QString password = QStringLiteral("Correct-horse-42");

// A file that is missing or cannot be opened reads as empty, so a poll on a file not yet written
// simply goes on instead of failing.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Polls until the condition holds; false after the limit.
template <class Condition> bool eventually(Condition condition, std::chrono::milliseconds limit = 15s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    // One last check after the limit catches a condition that came true during the final sleep,
    // and makes sure that even a zero limit tests the condition once.
    return condition();
}

// A loopback port that listens and never accepts: the kernel queues any connection made to it, so one is seen
// without an event loop.
class SilentListener {
public:
    // If a step fails, the constructor returns early and the port stays 0, so a user must check
    // port() before relying on the listener. The socket is closed on exec, so a program started by
    // the test does not inherit it.
    SilentListener() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // The port is left at zero, which makes the kernel pick a free one; getsockname then
        // writes the chosen port back into the same structure, in network byte order.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_fd, 16) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // The object owns the descriptor and closes it in its destructor; a copy would close the same
    // number a second time.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }
    // Whether a connection waits.
    bool reached() const
    {
        pollfd waiting{m_fd, POLLIN, 0};
        // The zero timeout makes this a look without waiting. On a listening socket POLLIN means
        // that a connection is ready to be accepted, and since nothing here accepts it, a
        // connection made earlier still shows at a later check.
        return poll(&waiting, 1, 0) > 0;
    }

private:
    int m_fd;
    int m_port = 0;
};

class SignInDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Window titles and control names are looked up with L::text in the test process, so its
        // language has to match the one the application shows.
        L::setLanguage(L::englishTag);
        secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    }

    void TearDown() override
    {
        // The process is stopped first so that it no longer writes while its logs are read. There
        // is none when a test ended before launch().
        if (app)
            app->stop();
        // No secret reaches a log: the application's daily files or the stand-in's request log.
        QByteArray logs = standIn.logText();
        // The folder is searched with its subfolders, because the application keeps its daily
        // files in Vantrop/logs below the state home.
        QDirIterator it(home->stateHome(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            logs += fileText(it.next());
        // These are the e-mail, both passwords and the mailed code that the tests type. A test
        // that types another secret has to add it here, or its leak would go unnoticed.
        for (const QString& secret : {email, password, QStringLiteral("123456"), QStringLiteral("Another-pass-77")})
            EXPECT_FALSE(logs.contains(secret.toUtf8())) << "a log holds " << secret.toStdString();
        // A JSON Web Token starts with "ey", the Base64 form of an opening brace and quote, so
        // this finds a logged authorization header whatever token it carries.
        EXPECT_FALSE(logs.contains("Bearer ey")) << "a log holds a token";
        secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    }

    // Starts vantrop in this test's folders against the stand-in, past the first run's onboarding (signed out with
    // the first run done, the sign-in window opens).
    void launch()
    {
        // Opening a file for writing does not create its folder, so the folder has to exist first.
        QDir().mkpath(home->dataHome() + QStringLiteral("/Vantrop"));
        QFile settings(home->dataHome() + QStringLiteral("/Vantrop/settings.json"));
        // An existing file is left alone. A second launch in the same home thus keeps what the
        // application saved, such as the remembered e-mail, and a test can write its own settings
        // before calling launch().
        if (!settings.exists() && settings.open(QIODevice::WriteOnly))
            settings.write(R"({"firstRunDone": true, "languageChosen": true})");
        settings.close();
        app = std::make_unique<test::AppProcess>(vantropProgram, QStringList{}, home);
        app->setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
        app->start();
    }

    // The search is limited to the windows of the current process, so launch() must have run. The
    // register form is found by passing its own title key.
    std::optional<test::X11Desktop::Window> loginWindow(const QString& titleKey = QStringLiteral("login.title"))
    {
        return desktop.waitForWindow(test::X11Desktop::Query::ofProcess(app->pid()).andTitle(L::text(titleKey)), 20s);
    }

    // Waits up to 10 seconds for the application to appear in the accessibility tree and up to 10
    // more for the control; empty when either wait runs out.
    std::optional<test::AccessibleObject> control(const QString& role, const QString& name)
    {
        const std::optional<test::AccessibleObject> tree = test::AccessibleTree::waitForApplication(app->pid(), 10s);
        return tree ? tree->waitFor({role, name}, 10s) : std::nullopt;
    }

    // Clicks into the field and types the text. Password fields are found by their role (the first one shown).
    void typeInto(const QString& label, const QString& text)
    {
        // An empty label stands for the password field, which is looked up by role alone.
        const std::optional<test::AccessibleObject> field = label.isEmpty()
                                                                ? control(QStringLiteral("password text"), QString())
                                                                : control(QStringLiteral("text"), label);
        ASSERT_TRUE(field) << label.toStdString() << "\n" << dump();
        // The field is reached by a real click at its centre on the screen, so it has to be
        // visible and not covered.
        desktop.click(field->extents().center());
        // The keys go where the focus is: wait until the click moved it here.
        EXPECT_TRUE(eventually([&] { return field->focused(); }, 5s));
        keys.type(text);
        // A password field shows one mask character per character typed.
        EXPECT_TRUE(eventually(
            [&] { return label.isEmpty() ? field->text().size() == text.size() : field->text() == text; }, 5s))
            << field->text().size();
    }

    // Joins all log files below the state home, for the message of a failed check.
    std::string appLog() const
    {
        QByteArray logs;
        QDirIterator it(home->stateHome(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            logs += fileText(it.next());
        return logs.toStdString();
    }

    // Takes the tree as it is now, without waiting, since it only adds detail to a failure that
    // has already happened.
    std::string dump()
    {
        const std::optional<test::AccessibleObject> tree = test::AccessibleTree::application(app->pid());
        return tree ? tree->dump().toStdString() : std::string("(no accessible application)");
    }

    void press(const QString& title)
    {
        const std::optional<test::AccessibleObject> button = control(QStringLiteral("push button"), title);
        ASSERT_TRUE(button) << title.toStdString();
        desktop.click(button->extents().center());
    }

    // The stand-in's requests to a path below /api/v1, in order.
    QList<JSONValue> requests(const QString& path)
    {
        QList<JSONValue> found;
        for (const JSONValue& line : standIn.logLines()) {
            const OptionalRef<JSONValue> logged = line.member(QLatin1StringView("path"));
            // The path is compared by its end, so "/auth/register" does not match a request to
            // "/auth/register/code" and the two steps of a registration can be told apart.
            if (logged && logged->stringValue() && logged->stringValue()->endsWith(path))
                found.append(line);
        }
        return found;
    }

    // Asks the real keyring for the entry that SetUp clears; every status other than success
    // counts as no session.
    bool sessionStored()
    {
        return secrets->lookup(KeychainSessionStore::defaultService, QStringLiteral("local")).status ==
               platform::SecretStatus::success;
    }

    // Needs a launched, signed-out application. It returns once the session is in the keyring,
    // which can be before the window has closed or later requests have gone out.
    void signInWithPassword()
    {
        ASSERT_TRUE(loginWindow());
        typeInto(L::text(QStringLiteral("login.email")), email);
        typeInto(QString(), password);
        keys.tap(test::DesktopKeys::returnKey);
        // The request and the stored session are awaited separately, so a failure tells whether
        // the form never sent anything or the answer was not turned into a session.
        ASSERT_TRUE(eventually([&] { return !requests(QStringLiteral("/auth/login")).isEmpty(); }))
            << dump() << standIn.logText().toStdString();
        ASSERT_TRUE(eventually([&] { return sessionStored(); }))
            << dump() << standIn.logText().toStdString() << app->standardError().toStdString();
    }

    std::unique_ptr<platform::SecretStore> secrets = platform::makeSecretServiceStore();
    test::StandIn standIn;
    test::AccessibleEvents events;
    test::X11Desktop desktop;
    test::DesktopKeys keys;
    std::shared_ptr<test::AppHome> home = std::make_shared<test::AppHome>();
    std::unique_ptr<test::AppProcess> app;
};

// Follows one sign-in through its effects in turn: the request, the keyring, the preferences
// request, the closed window, the settings file and the tray menu.
TEST_F(SignInDesktopTest, PasswordSignInStoresTheSessionSyncsAndShowsTheAccount)
{
    launch();
    signInWithPassword();
    // The login round follows the owner check: the preferences are pulled.
    EXPECT_TRUE(eventually([&] { return !requests(QStringLiteral("/me/preferences")).isEmpty(); }));
    // The window closed; the settings remember the e-mail; the menu names the account.
    EXPECT_TRUE(eventually([&] {
        return desktop.windows(test::X11Desktop::Query::ofProcess(app->pid()).andTitle(L::text("login.title"))).empty();
    }));
    const QByteArray settings = fileText(home->dataHome() + QStringLiteral("/Vantrop/settings.json"));
    EXPECT_TRUE(settings.contains(email.toUtf8())) << "the e-mail is kept for the next sign-in";
    // The menu can be read only where the session has an XEmbed tray; elsewhere the test ends here
    // with the checks above still counting.
    if (test::sessionTray() == test::TrayKind::xembed) {
        ASSERT_TRUE(desktop.waitForTrayIcon(app->pid(), 10s));
        const std::optional<test::AccessibleObject> menu = test::openTrayMenu(desktop, events, app->pid());
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->find({QStringLiteral("menu item"), email})) << menu->dump().toStdString();
        EXPECT_FALSE(menu->find({QStringLiteral("menu item"), L::text(QStringLiteral("account.login"))}));
        keys.tap(test::DesktopKeys::escape);
    }
}

// Runs both mailed-code flows in one home, because the second relies on the e-mail that the first
// left in the settings.
TEST_F(SignInDesktopTest, RegistrationWithACodeAndAPasswordResetBothSignIn)
{
    launch();
    ASSERT_TRUE(loginWindow());
    press(L::text(QStringLiteral("auth.login.register")));
    ASSERT_TRUE(loginWindow(QStringLiteral("login.title.register")));
    typeInto(L::text(QStringLiteral("login.email")), email);
    keys.tap(test::DesktopKeys::returnKey);
    // The code field is used only after the request for a code has reached the server, so the
    // typing does not run ahead of the form.
    ASSERT_TRUE(eventually([&] { return !requests(QStringLiteral("/auth/register/code")).isEmpty(); }));
    typeInto(L::text(QStringLiteral("auth.code")), QStringLiteral("123456"));
    typeInto(QString(), password);
    keys.tap(test::DesktopKeys::returnKey);
    ASSERT_TRUE(eventually([&] { return !requests(QStringLiteral("/auth/register")).isEmpty(); }));
    ASSERT_TRUE(eventually([&] { return sessionStored(); }));
    EXPECT_TRUE(eventually([&] {
        return fileText(home->stateHome() + QStringLiteral("/Vantrop/logs/") +
                        QStringLiteral("vantrop-%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))
            .contains("INFO auth.register local");
    })) << appLog();

    // Signed out again, the forgotten password is reset with a mailed code, which signs in.
    app->stop();
    // Without this the new process would start signed in, and the last check of this test would be
    // met by the session from the registration. The home is kept, and with it the remembered
    // e-mail.
    secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    launch();
    ASSERT_TRUE(loginWindow());
    const std::optional<test::AccessibleObject> forgot =
        control(QStringLiteral("push button"), L::text(QStringLiteral("auth.forgot")));
    ASSERT_TRUE(forgot);
    desktop.click(forgot->extents().center());
    keys.tap(test::DesktopKeys::returnKey); // the e-mail of the last sign-in is filled in
    ASSERT_TRUE(eventually([&] { return !requests(QStringLiteral("/auth/password/code")).isEmpty(); }));
    typeInto(L::text(QStringLiteral("auth.code")), QStringLiteral("123456"));
    typeInto(QString(), QStringLiteral("Another-pass-77"));
    keys.tap(test::DesktopKeys::returnKey);
    ASSERT_TRUE(eventually([&] { return !requests(QStringLiteral("/auth/password/reset")).isEmpty(); }));
    EXPECT_TRUE(eventually([&] { return sessionStored(); }));
}

// Each case fails the first login in a different way, then signs in from the same window once the
// server answers normally.
TEST_F(SignInDesktopTest, ServerTroubleShowsTheErrorAndTheWindowStaysUsable)
{
    struct Case {
        const char* name;
        const char* reply;    // the scripted reply of the first login
        const char* errorKey; // the text shown, when it is known exactly
    };
    for (const Case& c : std::initializer_list<Case>{
             {"refused", R"({"status": 401, "code": "INVALID_CREDENTIALS", "message": "no"})",
              "error.INVALID_CREDENTIALS"},
             {"server error", R"({"status": 500, "code": "INTERNAL", "message": "boom"})", nullptr},
             {"dropped", R"({"drop": true})", nullptr},
             {"garbage", R"({"garbage": true})", nullptr},
         }) {
        SCOPED_TRACE(c.name);
        // The reply is set into the script as text: the "dropped" case gives {"replies": {"POST
        // /auth/login": {"drop": true}}}.
        standIn.loadScript(JSONParser::parse(QByteArray(R"({"replies": {"POST /auth/login": )") + c.reply + "}}"));
        // A fresh home keeps the e-mail remembered by the previous case's successful retry out of
        // the field that is typed into below.
        home = std::make_shared<test::AppHome>();
        const qsizetype before = requests(QStringLiteral("/auth/login")).size();
        launch();
        ASSERT_TRUE(loginWindow());
        typeInto(L::text(QStringLiteral("login.email")), email);
        typeInto(QString(), password);
        keys.tap(test::DesktopKeys::returnKey);
        ASSERT_TRUE(eventually([&] { return requests(QStringLiteral("/auth/login")).size() > before; }));
        // An error line appears; nothing was stored; the same window signs in on the next try.
        const std::optional<test::AccessibleObject> tree = test::AccessibleTree::waitForApplication(app->pid(), 10s);
        ASSERT_TRUE(tree);
        const std::optional<test::AccessibleObject> alert = tree->waitFor({QStringLiteral("alert")}, 10s);
        ASSERT_TRUE(alert) << tree->dump().toStdString();
        EXPECT_FALSE(alert->name().isEmpty());
        if (c.errorKey) {
            EXPECT_EQ(alert->name(), L::text(QString::fromUtf8(c.errorKey)));
        }
        // The button carrying its sign-in title again shows that the form is ready for another
        // try; pressing Return earlier could hit a form still busy with the first one.
        EXPECT_TRUE(eventually([&] {
            return tree->find({QStringLiteral("push button"), L::text(QStringLiteral("common.login"))}).has_value();
        })) << tree->dump().toStdString();
        // This has to be checked before the retry, which does store a session.
        EXPECT_FALSE(sessionStored());
        standIn.loadScript(JSONParser::parse(QByteArray(R"({"replies": {}})")));
        // Nothing is typed again: the retry works only if the form kept the e-mail, the password
        // and a focus that accepts Return.
        keys.tap(test::DesktopKeys::returnKey);
        EXPECT_TRUE(eventually([&] { return sessionStored(); }));
        app->stop();
        secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    }
}

// A server message with markup in it, under a code the application does not know, is shown as written; the image
// and link in it fetch nothing.
TEST_F(SignInDesktopTest, AServerMessageIsShownAsWrittenAndFetchesNothing)
{
    const SilentListener listener;
    // Port 0 means the listener could not be set up, and the final check would then pass without
    // having tested anything.
    ASSERT_GT(listener.port(), 0);
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(listener.port());
    // The image and the link both point at the listener. The tags, the entity and the lone "<" at
    // the end would not all survive being treated as markup, so comparing the whole string shows
    // that the message was left as it is.
    const QString message =
        QStringLiteral("<img src=\"%1x\"> <b>bold</b> <a href=\"%1y\">link</a> &amp; <").arg(address);
    // The script is built from JSON values rather than from text, so the quotes inside the message
    // are escaped correctly.
    JSONObject reply;
    reply.setValue(JSONValue(qint64(400)), QStringLiteral("status"));
    reply.setValue(JSONValue(QStringLiteral("NEVER_SEEN_BEFORE")), QStringLiteral("code"));
    reply.setValue(JSONValue(message), QStringLiteral("message"));
    JSONObject replies;
    replies.setValue(JSONValue(reply), QStringLiteral("POST /auth/login"));
    JSONObject script;
    script.setValue(JSONValue(replies), QStringLiteral("replies"));
    standIn.loadScript(JSONValue(script));
    launch();
    ASSERT_TRUE(loginWindow());
    typeInto(L::text(QStringLiteral("login.email")), email);
    typeInto(QString(), password);
    keys.tap(test::DesktopKeys::returnKey);
    const std::optional<test::AccessibleObject> tree = test::AccessibleTree::waitForApplication(app->pid(), 10s);
    ASSERT_TRUE(tree);
    const std::optional<test::AccessibleObject> alert = tree->waitFor({QStringLiteral("alert")}, 10s);
    ASSERT_TRUE(alert) << tree->dump().toStdString();
    EXPECT_EQ(alert->name(), message);
    // Drawn (the window is mapped and the line laid out) and given time to ask for what it shows.
    std::this_thread::sleep_for(1500ms);
    // A single look at the end is enough, as a connection made at any time since the launch would
    // still be waiting in the queue.
    EXPECT_FALSE(listener.reached());
}

// The queue and settings files are written before the launch, so the application finds the saves
// when it starts. The test then checks that the saves outlive a sign-out.
TEST_F(SignInDesktopTest, SignOutWithSavesWaitingAsksFirstAndKeepsThem)
{
    // Three saves wait in the queue; the server refuses them for now, so they stay.
    QDir().mkpath(home->dataHome() + QStringLiteral("/Vantrop"));
    QFile queue(home->dataHome() + QStringLiteral("/Vantrop/queue.json"));
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
    QByteArray items = "[";
    // Builds a JSON array whose ids end in 0, 1 and 2, with a comma before every item but the
    // first.
    for (int i = 0; i < 3; ++i)
        items += QByteArray(i ? "," : "") + "{\"id\": \"0190a000-0000-7000-8000-00000000000" + QByteArray::number(i) +
                 "\", \"path\": \"/entries\", \"body\": {\"text\": \"word " + QByteArray::number(i) +
                 "\"}, \"createdAt\": \"2026-12-01T10:00:00.000Z\", \"attempts\": 0}";
    queue.write(items + "]");
    // Closing writes the buffered text to disk before the application starts and reads it.
    queue.close();
    // They were queued against this (development) server.
    QFile settings(home->dataHome() + QStringLiteral("/Vantrop/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // launch() finds this file in place and does not replace it, so the server entry stays.
    settings.write(R"({"server": "local", "firstRunDone": true, "languageChosen": true})");
    settings.close();
    standIn.loadScript(JSONParser::parse(QByteArray(R"({"replies": {"POST /entries": {"status": 503}}})")));

    launch();
    signInWithPassword();
    // At least three requests rather than exactly three, since a refused save may be sent again.
    ASSERT_TRUE(eventually([&] { return requests(QStringLiteral("/entries")).size() >= 3; }))
        << appLog() << standIn.logText().toStdString();
    if (test::sessionTray() != test::TrayKind::xembed)
        GTEST_SKIP() << "the sign-out is chosen from the XEmbed tray's menu";
    ASSERT_TRUE(desktop.waitForTrayIcon(app->pid(), 10s));
    const std::optional<test::AccessibleObject> menu = test::openTrayMenu(desktop, events, app->pid());
    ASSERT_TRUE(menu);
    const std::optional<test::AccessibleObject> account = menu->find({QStringLiteral("menu item"), email});
    ASSERT_TRUE(account) << menu->dump().toStdString();
    desktop.click(account->extents().center());
    // The account's entries appear only after the click, so the sign-out item is awaited through
    // accessibility events instead of being looked up in the menu found before.
    const std::optional<test::AccessibleObject> submenu =
        events.waitFor(app->pid(), {QStringLiteral("menu item"), L::text(QStringLiteral("account.logout"))}, 10s);
    ASSERT_TRUE(submenu);
    desktop.click(submenu->extents().center());

    // The box names the three saves; "sign out anyway" signs out and keeps them.
    const std::optional<test::AccessibleObject> anyway =
        control(QStringLiteral("push button"), L::text(QStringLiteral("signout.anyway")));
    ASSERT_TRUE(anyway);
    // Choosing to sign out must change nothing until the question is answered, so the session is
    // still there at this point.
    EXPECT_TRUE(sessionStored());
    desktop.click(anyway->extents().center());
    EXPECT_TRUE(eventually([&] { return !requests(QStringLiteral("/auth/logout")).isEmpty(); }));
    EXPECT_TRUE(eventually([&] { return !sessionStored(); }));
    // Read only after the session has gone, so the file is checked after the sign-out has taken
    // effect.
    const QByteArray kept = fileText(home->dataHome() + QStringLiteral("/Vantrop/queue.json"));
    // The path is counted with its quotes and stands once in each item, so 3 means that no save
    // was lost or doubled.
    EXPECT_EQ(kept.count("\"/entries\""), 3) << kept.toStdString();
}

TEST_F(SignInDesktopTest, ASecondLaunchBringsTheSignInWindowBack)
{
    launch();
    ASSERT_TRUE(loginWindow());
    keys.tap(test::DesktopKeys::escape); // closes the window
    // The window has to be gone before the second launch, or the last check could find the old one
    // and prove nothing.
    ASSERT_TRUE(eventually([&] {
        return desktop.windows(test::X11Desktop::Query::ofProcess(app->pid()).andTitle(L::text("login.title"))).empty();
    }));
    // The second process gets the same home and server as the first, which is still running.
    test::AppProcess second(vantropProgram, {}, home);
    second.setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
    second.start();
    // Exiting with 0 within the limit shows that the second process did not stay running beside
    // the first.
    EXPECT_EQ(second.waitForExit(15s), 0);
    // The search uses the first process's id, so the window must have been shown again by the
    // instance that was already running.
    EXPECT_TRUE(loginWindow());
}

} // namespace
