/*
 * Runs the desktop sign-in from end to end against a pretend provider. A fake browser takes the
 * authorize address, works out from it where to return and requests that address on the loopback
 * port, while a fake transport answers the code exchange. One run is then checked from several
 * sides (authorize address, exchange body, returned proof, page and log), so values such as the
 * nonce have to agree between them. The browser's `query` and the exchange reply must be set
 * before the run that uses them. A table test of the delete confirmations and a run with headless
 * Chromium follow.
 */
#include "core/account/DesktopSignIn.h"

#include "core/account/OAuth.h"
#include "core/api/ApiClient.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/LogCapture.h"
#include "support/LoopbackPeer.h"
#include "support/SignedInApi.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;

// Replies are queued under this full path, while `server.onlyBody` is asked for the part after
// `/api/v1`.
const QString tokenPath = QStringLiteral("/api/v1/auth/google/desktop-token");
const QString failedCode = QStringLiteral("EXTERNAL_SIGN_IN_FAILED");

QString param(const QUrl& url, const char* key)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// Where the provider sends the browser back: Google's redirect address, or for Apple the address in the state.
QUrl returnAddress(const QUrl& authorize)
{
    // Apple's `redirect_uri` is a fixed address, so the loopback port can be found only inside the
    // state.
    if (authorize.host() == QLatin1String("appleid.apple.com"))
        return OAuth::decodeAppleState(param(authorize, "state")).value().returnURL;
    return QUrl(param(authorize, "redirect_uri"));
}

// Plays the browser: records the address it was sent to and comes back to the loopback receiver the way the
// provider would, with the query that `query` gives for that address (no return when it gives none).
class FakeBrowser {
public:
    // Called with each opened address, so it can echo that address's own state. Calling an unset
    // function throws `std::bad_function_call`, so each test assigns it before a sign-in gets as
    // far as the browser.
    std::function<std::optional<QByteArray>(const QUrl& authorize)> query;

    // The callback keeps a plain pointer to this object, so the browser has to outlive every
    // sign-in that was given the opener.
    DesktopSignIn::OpenBrowser opener()
    {
        return [this](QUrl url) { return open(this, std::move(url)); };
    }

    const QList<QUrl>& opened() const { return m_opened; }
    // Needs at least one visit: `back()` on an empty vector is undefined.
    test::LoopbackPeer& lastVisit() { return *m_visits.back(); }
    bool visited() const { return !m_visits.empty(); }

private:
    // Static, with its arguments by value: a coroutine copies its parameters into its own frame,
    // whereas a lambda's captures stay in the lambda and could be gone when the body resumes.
    static QCoro::Task<> open(FakeBrowser* browser, QUrl url)
    {
        // Recorded before `query` is asked, so `opened()` also counts addresses the browser never
        // returned from.
        browser->m_opened.append(url);
        if (const std::optional<QByteArray> query = browser->query(url)) {
            const QUrl back = returnAddress(url);
            // The connection is kept after this coroutine ends, because tests read the answer once
            // the sign-in is over.
            browser->m_visits.push_back(std::make_unique<test::LoopbackPeer>(quint16(back.port())));
            // A browser sent to an address without a path asks for "/".
            const QByteArray path = back.path(QUrl::FullyEncoded).toUtf8();
            // Google's return address has no path, so the request becomes `/?code=...`; Apple's
            // becomes `/apple?...`. The query is sent as given, so callers must have
            // percent-encoded it.
            browser->m_visits.back()->get((path.isEmpty() ? QByteArray("/") : path) + '?' + *query);
        }
        // Nothing is awaited here, so this keyword is what makes the function a coroutine. The
        // page has not been received yet; tests wait for it with `waitClosed()`.
        co_return;
    }

    QList<QUrl> m_opened;
    std::vector<std::unique_ptr<test::LoopbackPeer>> m_visits;
};

// `param` decodes the state, so it is encoded again before it goes into a raw query; otherwise a
// `+`, `&` or `=` in it would change how the query is split.
QByteArray stateOf(const QUrl& authorize)
{
    return QUrl::toPercentEncoding(param(authorize, "state"));
}

// Looked up by key, so rewording the page does not break the tests.
QString pageTitle(bool done)
{
    return L::text(done ? QStringLiteral("auth.browser.doneTitle") : QStringLiteral("auth.browser.notDoneTitle"));
}

class DesktopSignInTest : public ::testing::Test {
protected:
    // Each call builds a new service on the shared account and browser. The default timeout keeps
    // a run whose return is lost from hanging for long.
    DesktopSignIn signIn(std::chrono::milliseconds timeout = 10s)
    {
        return DesktopSignIn(server.account, browser.opener(), QStringLiteral("google-client"),
                             QStringLiteral("apple-services"), timeout);
    }

    // The service is a local that lives until `waitFor` is done, so the task does not outlast the
    // object it runs on. A sign-in that ends quietly gives an empty result; a failed one throws.
    std::optional<ExternalProof> run(const char* provider, bool firstTime = true,
                                     std::chrono::milliseconds timeout = 10s)
    {
        DesktopSignIn service = signIn(timeout);
        return waitFor(service.signIn(QString::fromLatin1(provider), firstTime));
    }

    // The sign-in fails with EXTERNAL_SIGN_IN_FAILED and logs only `message`.
    void expectFailure(const char* provider, const char* message, bool firstTime = true)
    {
        // A new capture for each call, so that the comparison below sees the lines of one run.
        test::LogCapture log;
        try {
            run(provider, firstTime);
            ADD_FAILURE() << "no failure";
        } catch (const ApiError& error) {
            // Other exception types are not caught here and fail the test through gtest.
            EXPECT_EQ(error, ApiError(L::errorText(failedCode), 400, failedCode));
        }
        // The error is the same for each cause, so this line is what tells `google.noCode` from
        // `google.error`. Comparing the whole list also catches a line logged twice.
        EXPECT_EQ(log.lines(QStringLiteral("auth.browser.failed")),
                  QStringList{QStringLiteral("WARN auth.browser.failed ") + QString::fromLatin1(message)});
    }

    // Both members outlive the services, which are locals of `run` or of a test body.
    test::SignedInApi server;
    FakeBrowser browser;
};

TEST_F(DesktopSignInTest, UnknownProvidersFailBeforeAnythingStarts)
{
    browser.query = [](const QUrl&) { return QByteArray("state=x"); };
    // Provider names are case-sensitive: `Apple` is refused although `apple` works.
    for (const char* provider : {"Apple", "github", ""}) {
        SCOPED_TRACE(provider);
        try {
            run(provider);
            ADD_FAILURE() << "started";
        } catch (const CoreError& error) {
            EXPECT_EQ(error, CoreError::invalidArgument(QStringLiteral("Unknown sign-in provider")));
        }
    }
    // The refusal has to come before the browser is opened, not after a pointless visit.
    EXPECT_TRUE(browser.opened().isEmpty());
}

TEST_F(DesktopSignInTest, GoogleSignInExchangesTheCodeForTheProof)
{
    // The code is sent percent-encoded, as a browser would send it, and the additional `scope`
    // item has to be ignored.
    browser.query = [](const QUrl& url) { return "code=4%2F0abc&state=" + stateOf(url) + "&scope=email"; };
    server.transport->enqueue(tokenPath, FakeTransport::ok(JSONValue::object({{"idToken", "id-token"}})));
    test::LogCapture log;
    const std::optional<ExternalProof> proof = run("google");

    ASSERT_EQ(browser.opened().size(), 1);
    const QUrl authorize = browser.opened().front();
    EXPECT_EQ(authorize.toString(QUrl::RemoveQuery), OAuth::googleAuthorizeEndpoint);
    const QString redirect = param(authorize, "redirect_uri");
    // The receiver's port differs between runs, so just its form is checked. The address is the
    // literal loopback IP and ends right after the port.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]+$")).match(redirect).hasMatch());
    EXPECT_EQ(param(authorize, "client_id"), QStringLiteral("google-client"));

    ASSERT_TRUE(proof);
    EXPECT_EQ(proof->provider, QStringLiteral("google"));
    EXPECT_EQ(proof->idToken, QStringLiteral("id-token"));
    EXPECT_EQ(proof->nonce.size(), 43);
    // The provider is shown the SHA-256 of the nonce while the proof carries the raw value, so
    // hashing the one must give the other.
    EXPECT_EQ(param(authorize, "nonce"), OAuth::sha256Hex(proof->nonce));
    // Google's code is used up by the exchange, so the proof carries none.
    EXPECT_EQ(proof->authorizationCode, std::nullopt);
    EXPECT_EQ(proof->displayName, std::nullopt);

    const JSONValue exchange = server.onlyBody(QStringLiteral("/auth/google/desktop-token"));
    // Decoded exactly once: `4%2F0abc` in the return is `4/0abc` in the exchange.
    EXPECT_EQ(exchange.member("code")->stringValue().value_or(""), QStringLiteral("4/0abc"));
    // OAuth requires the exchange to repeat the redirect address of the authorize request, port
    // included.
    EXPECT_EQ(exchange.member("redirectUri")->stringValue().value_or(""), redirect);
    // PKCE: the verifier first appears in the exchange, and its challenge must equal the one sent
    // with the authorize address.
    EXPECT_EQ(OAuth::codeChallenge(*exchange.member("codeVerifier")->stringValue()),
              param(authorize, "code_challenge"));

    // The page is complete only when the receiver has closed the connection, so wait for that
    // before reading it.
    ASSERT_TRUE(browser.lastVisit().waitClosed());
    EXPECT_EQ(browser.lastVisit().statusLine(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(browser.lastVisit().body().contains(pageTitle(true).toUtf8()));
    test::LoopbackPeer late(quint16(QUrl(redirect).port()));
    EXPECT_FALSE(late.connected()); // the receiver is closed

    // `0abc` is the part of the code that reads the same encoded and decoded, so either form would
    // be found in the log.
    for (const QString& secret : {QStringLiteral("0abc"), QStringLiteral("id-token"), proof->nonce,
                                  param(authorize, "state"), param(authorize, "code_challenge")})
        EXPECT_FALSE(log.text().contains(secret)) << log.text().toStdString();
}

TEST_F(DesktopSignInTest, GoogleReturnsThatEndTheSignInOtherwise)
{
    struct Case {
        const char* name;
        QByteArray query;    // after the state
        const char* failure; // none: the sign-in returns nothing
        // Which title the page shows. It does not follow from the outcome: a return without a code
        // shows the done page and still fails.
        bool pageDone;
    };
    // For Google an `error` item that is present but empty counts as a failure, even with a code
    // beside it. Only `access_denied` is taken as the user's own choice and ends without an error.
    const std::vector<Case> cases{
        {"user denied", "&error=access_denied", nullptr, false},
        {"empty error still fails", "&error=&code=c", "google.error", true},
        {"other error", "&error=server_error&code=c", "google.error", false},
        {"no code", "&scope=email", "google.noCode", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser.query = [&c](const QUrl& url) { return "state=" + stateOf(url) + c.query; };
        if (c.failure) {
            expectFailure("google", c.failure);
        } else {
            EXPECT_EQ(run("google"), std::nullopt);
        }
        ASSERT_TRUE(browser.lastVisit().waitClosed());
        EXPECT_TRUE(browser.lastVisit().body().contains(pageTitle(c.pageDone).toUtf8()));
    }
    // No row reached the exchange, not even those that carry both an error and a code.
    EXPECT_TRUE(server.transport->requests().isEmpty());

    // An empty code is passed on; the exchange's failure comes back unchanged.
    browser.query = [](const QUrl& url) { return "code=&state=" + stateOf(url); };
    server.transport->enqueue(tokenPath, FakeTransport::error(400, QStringLiteral("BAD_CODE"), "bad"));
    try {
        run("google");
        ADD_FAILURE() << "signed in";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("BAD_CODE"));
    }
    // The fallback `x` tells a missing code from an empty one: only a string that is present and
    // empty passes.
    EXPECT_EQ(server.onlyBody(QStringLiteral("/auth/google/desktop-token")).member("code")->stringValue().value_or("x"),
              QString());
}

TEST_F(DesktopSignInTest, AppleSignInReadsTheReturnedFields)
{
    // The `user` item decodes to `{"name":{"firstName":"Ann","lastName":"Lee"}}`. No exchange
    // reply is queued, because Apple's return already contains the ID token.
    browser.query = [](const QUrl& url) {
        return "state=" + stateOf(url) +
               "&id_token=apple-id&code=ac1&user=%7B%22name%22%3A%7B%22firstName%22%3A%22Ann%22%2C%22lastName%22%3A%22"
               "Lee%22%7D%7D";
    };
    // The browser sends the name in both rounds, so its absence in the second shows that
    // `firstTime` decides, not the return.
    for (const bool firstTime : {true, false}) {
        SCOPED_TRACE(firstTime);
        const std::optional<ExternalProof> proof = run("apple", firstTime);
        // Addresses pile up over the rounds; the last one belongs to this run.
        const QUrl authorize = browser.opened().last();
        EXPECT_EQ(authorize.toString(QUrl::RemoveQuery), OAuth::appleAuthorizeEndpoint);
        EXPECT_EQ(param(authorize, "redirect_uri"), ExternalSignInConfig::appleRedirectURI());
        EXPECT_EQ(param(authorize, "client_id"), QStringLiteral("apple-services"));
        EXPECT_EQ(QUrlQuery(authorize).hasQueryItem(QStringLiteral("scope")), firstTime);

        const OAuth::AppleState state = OAuth::decodeAppleState(param(authorize, "state")).value();
        EXPECT_EQ(state.returnURL.path(), QStringLiteral("/apple"));
        EXPECT_EQ(state.returnURL.host(), QStringLiteral("127.0.0.1"));

        ASSERT_TRUE(proof);
        EXPECT_EQ(proof->provider, QStringLiteral("apple"));
        EXPECT_EQ(proof->idToken, QStringLiteral("apple-id"));
        EXPECT_EQ(proof->authorizationCode, QStringLiteral("ac1"));
        EXPECT_EQ(param(authorize, "nonce"), OAuth::sha256Hex(proof->nonce));
        // The state can be decoded by anyone who sees the address. If it held the proof's nonce,
        // it would reveal the value that the address otherwise gives only as a hash.
        EXPECT_NE(state.nonce, proof->nonce);
        EXPECT_EQ(proof->displayName, firstTime ? std::optional(QStringLiteral("Ann Lee")) : std::nullopt);
    }
}

TEST_F(DesktopSignInTest, AppleReturnsThatEndTheSignInOtherwise)
{
    struct Case {
        const char* name;
        QByteArray query;
        const char* failure;
        bool succeeds = false;
    };
    // Unlike Google, Apple's empty `error` is ignored when a token is there. A null `failure`
    // covers two outcomes, a cancelled sign-in and a successful one, which `succeeds` tells apart.
    const std::vector<Case> cases{
        {"user cancelled", "&error=user_cancelled_authorize", nullptr},
        {"other error", "&error=invalid_request&id_token=t", "apple.error"},
        {"empty error with a token", "&error=&id_token=t&code=", nullptr, true},
        {"no token", "&code=c", "apple.noToken"},
        {"empty token", "&id_token=", "apple.noToken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser.query = [&c](const QUrl& url) { return "state=" + stateOf(url) + c.query; };
        if (c.failure) {
            expectFailure("apple", c.failure);
            continue;
        }
        const std::optional<ExternalProof> proof = run("apple");
        EXPECT_EQ(proof.has_value(), c.succeeds);
        if (proof) {
            EXPECT_EQ(proof->authorizationCode, std::nullopt); // an empty code is none
        }
    }
}

TEST_F(DesktopSignInTest, AWrongStateNeitherEndsNorSteersTheSignIn)
{
    test::LogCapture log;
    // Another process finds the port and answers first with its own code; the real return never comes.
    browser.query = [](const QUrl&) { return QByteArray("state=forged&code=injected"); };
    // The forged return gets a page but does not end the wait, so the run lasts until its timeout.
    // That is kept short because no genuine return will come.
    EXPECT_EQ(run("google", true, 300ms), std::nullopt);
    ASSERT_TRUE(browser.lastVisit().waitClosed());
    EXPECT_EQ(browser.lastVisit().statusLine(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(browser.lastVisit().body().contains(pageTitle(false).toUtf8()));
    EXPECT_TRUE(server.transport->requests().isEmpty()); // the injected code went nowhere
    EXPECT_EQ(log.lines(QStringLiteral("auth.browser.timeout")), QStringList{"INFO auth.browser.timeout"});
    EXPECT_FALSE(log.text().contains(QStringLiteral("injected")));
}

TEST_F(DesktopSignInTest, NoReturnTimesOutAndCancellationReturnsNothing)
{
    browser.query = [](const QUrl&) { return std::nullopt; };
    {
        test::LogCapture log;
        // A timeout is an empty result and one log line, not an exception.
        EXPECT_EQ(run("apple", true, 0ms), std::nullopt);
        EXPECT_EQ(log.lines(QStringLiteral("auth.browser.timeout")).size(), 1);
    }
    test::LogCapture log;
    DesktopSignIn service = signIn();
    std::stop_source stop;
    auto task = service.signIn(QStringLiteral("google"), true, stop.get_token());
    // Lets the sign-in get as far as opening the browser, so that the stop below reaches one that
    // is already waiting.
    test::drainEvents();
    // One address from the timed-out Apple run and one from this Google run.
    ASSERT_EQ(browser.opened().size(), 2);
    stop.request_stop();
    EXPECT_EQ(waitFor(std::move(task)), std::nullopt);
    // Cancelling logs nothing, whereas a timeout leaves a line.
    EXPECT_TRUE(log.lines().isEmpty());
    test::LoopbackPeer late(quint16(returnAddress(browser.opened().last()).port()));
    EXPECT_FALSE(late.connected());
}

TEST(DeleteConfirmations, ChoosesPasswordThenProviderThenCode)
{
    using Choice = DeleteConfirmations::Choice;
    const QStringList both{"apple", "google"};
    struct Case {
        const char* name;
        // Empty means not known, which is treated like having a password.
        std::optional<bool> hasPassword;
        std::optional<QStringList> providers;
        QStringList supported;
        Choice choice;
    };
    // The result follows the order of `supported`: an account with `google, apple` is offered
    // `apple, google`. Providers outside that list are dropped, and when none is left the choice
    // falls to the code.
    const std::vector<Case> cases{
        {"password state unknown", std::nullopt, QStringList{"google"}, both, {DeleteConfirmation::password, {}}},
        {"has a password", true, QStringList{"google"}, both, {DeleteConfirmation::password, {}}},
        {"providers in supported order",
         false,
         QStringList{"google", "apple"},
         both,
         {DeleteConfirmation::provider, both}},
        {"unsupported provider", false, QStringList{"github"}, both, {DeleteConfirmation::code, {}}},
        {"no providers known", false, std::nullopt, both, {DeleteConfirmation::code, {}}},
        {"provider not in this build",
         false,
         QStringList{"google"},
         QStringList{"apple"},
         {DeleteConfirmation::code, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeleteConfirmations::choose(c.hasPassword, c.providers, c.supported), c.choice);
    }
}

// ---- a real browser ----

// Starts headless Chromium on the address the provider would send the browser back to; its --dump-dom output is
// the page as the browser rendered it.
QCoro::Task<> launchChromium(QProcess* process, QString program, QString profile, QUrl authorize)
{
    const QUrl back = returnAddress(authorize);
    QUrl target = back;
    // The state is already encoded, and `setQuery` keeps valid percent sequences, so it is not
    // encoded twice.
    target.setQuery(QStringLiteral("code=browser-code&state=") + QString::fromLatin1(stateOf(authorize)));
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-dev-shm-usage"),
                          QStringLiteral("--user-data-dir=") + profile};
    // Chromium refuses to start as root with its sandbox on, which is the usual case in a
    // container.
    if (::geteuid() == 0)
        arguments.append(QStringLiteral("--no-sandbox"));
    arguments << QStringLiteral("--dump-dom") << target.toString(QUrl::FullyEncoded);
    // `start` returns at once; the test collects the output after the sign-in is done.
    process->start(program, arguments);
    co_return;
}

TEST(DesktopSignInBrowser, HeadlessChromiumComesBackAndIsShownThePage)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    // Declared before the process and so destroyed after it: `QProcess` kills a Chromium that is
    // still running before its profile directory is removed.
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    QProcess process;
    test::SignedInApi server;
    server.transport->enqueue(tokenPath, FakeTransport::ok(JSONValue::object({{"idToken", "chromium-id"}})));
    DesktopSignIn service(
        server.account,
        [&process, &chromium, &profile](QUrl url) {
            return launchChromium(&process, chromium, profile.path(), std::move(url));
        },
        QStringLiteral("google-client"), QString(), 60s);

    // The outer wait is longer than the service's 60 s, so a browser that never returns shows up
    // as the service's own timeout.
    const std::optional<ExternalProof> proof = waitFor(service.signIn(QStringLiteral("google"), true), 90s);
    ASSERT_TRUE(proof);
    EXPECT_EQ(proof->idToken, QStringLiteral("chromium-id"));
    EXPECT_EQ(server.onlyBody(QStringLiteral("/auth/google/desktop-token")).member("code")->stringValue().value_or(""),
              QStringLiteral("browser-code"));

    // With `--dump-dom` Chromium prints the page and exits by itself, so the output is complete
    // once the process has finished.
    ASSERT_TRUE(process.waitForFinished(60000)) << process.readAllStandardError().toStdString();
    const QString dom = QString::fromUtf8(process.readAllStandardOutput());
    // The dump is HTML again, so the title has to be escaped before it is compared.
    EXPECT_TRUE(dom.contains(QStringLiteral("<h1>") + pageTitle(true).toHtmlEscaped() + QStringLiteral("</h1>")))
        << dom.toStdString();
    EXPECT_TRUE(dom.contains(QStringLiteral("<title>Vantrop</title>")));
}

} // namespace
} // namespace vantrop
