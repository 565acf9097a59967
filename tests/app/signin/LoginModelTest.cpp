/*
 * Drives a LoginModel through password sign-in, registration, password reset and browser sign-in,
 * with scripted answers in place of a server. The model talks to a FakeLoginHost, which puts a
 * real ApiClient, AccountRequests and DesktopSignIn over a FakeTransport and records the servers
 * chosen, the proofs adopted and the sign-ins reported. A test queues the answers for the paths it
 * expects, fills the fields, submits, and runs the event loop until the work ends before it checks
 * the status, the page and the recorded requests. The clock and the counter of finished sign-ins
 * belong to the fixture and live through the whole test, while fresh() swaps the host between rows
 * of a table.
 */
#include "app/signin/LoginModel.h"

#include "core/account/AccountRequests.h"
#include "core/account/DesktopSignIn.h"
#include "core/account/PasswordPolicy.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/api/InMemorySessionStore.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/LogCapture.h"
#include "support/LoopbackPeer.h"
#include "support/ManualClock.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;
using Page = LoginModel::Page;

// Passes the model's own e-mail check, so a refusal in a test that uses it comes from elsewhere.
const QString email = QStringLiteral("ada@example.com");
// Accepted both as a login password and as a new one; the weak and overlong cases bring their own
// text.
const QString goodPassword = QStringLiteral("Secret#42a");

// Adds the client's own prefix, so that a scripted path equals the path() of the recorded request.
QString path(const char* tail)
{
    return ApiClient::apiPrefix + QString::fromLatin1(tail);
}

// The answer that completes a login, a registration and a reset alike.
FakeTransport::Answer tokens()
{
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("accessToken"), QStringLiteral("a1")},
                                                {QStringLiteral("refreshToken"), QStringLiteral("r1")}}));
}

// Seconds until the next code may be asked for. A negative value is allowed and is used to test a
// wait that is already over.
FakeTransport::Answer codeSent(qint64 resendAfter)
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("expiresInSeconds"), qint64(600)}, {QStringLiteral("resendAfterSeconds"), resendAfter}}));
}

// Decodes fully because the redirect address is itself a URL inside a query value: with its colons
// left escaped, QUrl could not find the port in it.
QString param(const QUrl& url, const char* key)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// Plays the browser of a Google sign-in: comes back to the loopback receiver with a code, or never (`returns`
// false) until the sign-in is cancelled.
class FakeBrowser {
public:
    // Read once, when the browser is opened, so it has to be set before the sign-in starts.
    bool returns = true;
    // Counted even when the browser never comes back, which lets a test wait for the opening
    // before it cancels.
    int opened = 0;

    // The returned function keeps a pointer to this object, so the browser must outlive the
    // sign-in that holds the function and must not move.
    DesktopSignIn::OpenBrowser opener()
    {
        return [this](QUrl url) { return open(this, std::move(url)); };
    }

private:
    // The browser and the URL are parameters because a coroutine copies those into its frame. Were
    // the lambda itself the coroutine, its captures would be gone as soon as the lambda object
    // was.
    static QCoro::Task<> open(FakeBrowser* browser, QUrl url)
    {
        ++browser->opened;
        if (browser->returns) {
            // The receiver's port is known here only from the redirect address inside the sign-in
            // URL.
            const QUrl back(param(url, "redirect_uri"));
            // Stored in the member because a local peer would be destroyed, and its connection
            // with it, when this function returns.
            browser->m_visits.push_back(std::make_unique<test::LoopbackPeer>(quint16(back.port())));
            // The code is "4/abc" with its slash escaped. The state is echoed from the sign-in URL
            // and has to be escaped again, since param() decoded it.
            browser->m_visits.back()->get("/?code=4%2Fabc&state=" + QUrl::toPercentEncoding(param(url, "state")));
        }
        co_return;
    }

    // Held by pointer, so that a peer keeps its address when the vector grows.
    std::vector<std::unique_ptr<test::LoopbackPeer>> m_visits;
};

// The application side of the pages: the real API client and browser sign-in over a scripted transport, and a
// record of what the model asked of the h->
class FakeLoginHost : public LoginHost {
public:
    // One call of didSignIn(). The defaulted equality lets a test compare the whole list at once,
    // which checks the number of calls too.
    struct SignedIn {
        QString event;
        ServerChoice server;
        QString email;
        bool operator==(const SignedIn&) const = default;
    };

    // Declared before the client, which takes both the transport and its clock. Members are built
    // in the order written, so moving this below the client would use it before it exists.
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<InMemorySessionStore> sessions = std::make_shared<InMemorySessionStore>();
    ApiClient client{transport,
                     sessions,
                     [] { return QUrl(QStringLiteral("https://api.test")); },
                     ClientInfo{QStringLiteral("1.0"), false},
                     [] { return QString(); },
                     transport->clockFunction()};
    AccountRequests requests{client};
    FakeBrowser browser;
    // Needs the requests and the browser to exist already. Being declared after them, it is also
    // destroyed before them, and the opener's pointer to the browser stays valid.
    DesktopSignIn desktop{requests, browser.opener(), QStringLiteral("google-client"), QStringLiteral("apple-id"), 10s};

    // One entry for each call of useServer(), including a call that then fails.
    QList<ServerChoice> servers;
    QList<SignedIn> signedIn;
    QList<ExternalProof> adopted;
    std::function<void()> useServerFails; // throws instead of switching
    // Thrown after the proof is recorded, so a refused proof still appears in the adopted list.
    std::optional<ApiError> adoptFails;
    // Runs at the start of adoptSession(), which lets a test see the model's status at that very
    // moment.
    std::function<void()> onAdopt;

    AccountRequests& account() override { return requests; }
    DesktopSignIn& browserSignIn() override { return desktop; }

    // As this is a coroutine, an exception from the hook is kept in the task and reaches the model
    // when it awaits the result.
    QCoro::Task<> useServer(ServerChoice server) override
    {
        servers.append(server);
        if (useServerFails)
            useServerFails();
        co_return;
    }

    QCoro::Task<> adoptSession(ExternalProof proof, ServerChoice) override
    {
        if (onAdopt)
            onAdopt();
        adopted.append(proof);
        if (adoptFails)
            throw *adoptFails;
        co_return;
    }

    // Keeps the e-mail exactly as the model passes it, which is how a test sees that typed blanks
    // were removed.
    void didSignIn(const QString& event, ServerChoice server, const QString& signedInEmail) override
    {
        signedIn.append({event, server, signedInEmail});
    }
};

// Holds one host and one model at a time. The model is handed the host by reference and is
// declared after it, so it is destroyed first.
class LoginModelTest : public ::testing::Test {
protected:
    // Replaces the model of an earlier call, so a reference from that call must not be used any
    // more. The done count and the opened links carry on from one model to the next.
    LoginModel& model(QStringList providers = {})
    {
        // The callbacks point into the fixture, and the time comes from the manual clock, so a
        // countdown moves on only when a test advances it.
        m_model = std::make_unique<LoginModel>(
            *h, QString(), ServerChoice::prod, [this] { ++done; },
            LoginSetup{std::move(providers), clock.monotonic(), [this](const QUrl& url) { opened.append(url); }});
        return *m_model;
    }

    // The model on a page with its fields filled.
    LoginModel& on(Page page, const QString& typedEmail, const QString& secret = {}, const QString& code = {})
    {
        LoginModel& m = model();
        // The page comes first because a page change empties both passwords and the code; filling
        // the fields before it would lose them.
        m.go(page);
        m.fields()->setEmail(typedEmail);
        m.fields()->setPassword(secret);
        // The same secret goes into both password fields, so a table row needs just one whether
        // its page logs in or sets a new password.
        m.fields()->setNewPassword(secret);
        m.fields()->setCode(code);
        return m;
    }

    // A new host (and no model) for the next case of a table.
    void fresh()
    {
        // The model goes before the host it refers to is replaced; in the other order it would be
        // left for a moment with a destroyed host.
        m_model.reset();
        h = std::make_unique<FakeLoginHost>();
    }

    std::unique_ptr<FakeLoginHost> h = std::make_unique<FakeLoginHost>();
    test::ManualClock clock;
    // Calls of the model's done callback. fresh() leaves it alone, so a table either zeroes it for
    // each row or expects 0 after the last one.
    int done = 0;
    // Receives the legal links; the address of a browser sign-in goes to FakeBrowser instead.
    QList<QUrl> opened;
    std::unique_ptr<LoginModel> m_model;
};

// Rows answered with tokens end in one reported sign-in and stay on their page. Rows answered with
// a sent code report nothing and move on to the page where the code is typed.
TEST_F(LoginModelTest, EachPageSubmitsItsRequest)
{
    struct Case {
        const char* name;
        Page page;
        const char* path;
        FakeTransport::Answer answer;
        JSONValue body;
        // Empty for the requests that just send a code, and then done has to stay 0 as well.
        std::optional<FakeLoginHost::SignedIn> signedIn;
        Page after;
    };
    const QString device = AccountRequests::deviceName;
    const QString code = QStringLiteral("123456");
    const auto object = [](std::initializer_list<JSONObject::Entry> entries) { return JSONValue::object(entries); };
    const std::vector<Case> cases{
        {"login", Page::Login, "/auth/login", tokens(),
         object({{QStringLiteral("email"), email},
                 {QStringLiteral("password"), goodPassword},
                 {QStringLiteral("deviceName"), device}}),
         FakeLoginHost::SignedIn{QStringLiteral("auth.login"), ServerChoice::prod, email}, Page::Login},
        {"registration code", Page::Register, "/auth/register/code", codeSent(30),
         object({{QStringLiteral("email"), email}}), std::nullopt, Page::RegisterCode},
        {"registration", Page::RegisterCode, "/auth/register", tokens(),
         object({{QStringLiteral("email"), email},
                 {QStringLiteral("password"), goodPassword},
                 {QStringLiteral("code"), code},
                 {QStringLiteral("deviceName"), device}}),
         FakeLoginHost::SignedIn{QStringLiteral("auth.register"), ServerChoice::prod, email}, Page::RegisterCode},
        {"reset code", Page::Reset, "/auth/password/code", codeSent(30), object({{QStringLiteral("email"), email}}),
         std::nullopt, Page::ResetCode},
        {"reset", Page::ResetCode, "/auth/password/reset", tokens(),
         object({{QStringLiteral("email"), email},
                 {QStringLiteral("code"), code},
                 {QStringLiteral("password"), goodPassword},
                 {QStringLiteral("deviceName"), device}}),
         FakeLoginHost::SignedIn{QStringLiteral("auth.reset"), ServerChoice::prod, email}, Page::ResetCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        done = 0;
        h->transport->enqueue(path(c.path), c.answer);
        // Blanks around the e-mail and the code go; the password is sent as typed.
        LoginModel& m = on(c.page, u"\t "_qs + email + u' ', goodPassword, u"123456"_qs);
        // A name made of blanks is left out of the request: the registration row expects a body
        // without any displayName.
        m.fields()->setDisplayName(QStringLiteral("   "));
        // Waiting on the task itself runs the submit to its end, so the checks below see the final
        // state.
        waitFor(m.submitTask());

        // Must stop the test on failure, because first() on an empty list is not allowed.
        ASSERT_EQ(h->transport->requests().size(), 1);
        EXPECT_EQ(h->transport->requests().first().path(), path(c.path));
        EXPECT_EQ(h->transport->requests().first().json(), c.body);
        // The server is chosen exactly once for a submit, also when the request merely asks for a
        // code.
        EXPECT_EQ(h->servers, QList<ServerChoice>{ServerChoice::prod});
        EXPECT_EQ(h->signedIn,
                  c.signedIn ? QList<FakeLoginHost::SignedIn>{*c.signedIn} : QList<FakeLoginHost::SignedIn>{});
        EXPECT_EQ(done, c.signedIn ? 1 : 0);
        EXPECT_EQ(m.page(), c.after);
        EXPECT_FALSE(m.status()->busy());
        EXPECT_TRUE(m.status()->pendingKey().isEmpty());
        EXPECT_FALSE(m.status()->hasError());
    }
}

// Blanks outside the name go and the one inside stays.
TEST_F(LoginModelTest, RegistrationSendsTheTrimmedName)
{
    h->transport->enqueue(path("/auth/register"), tokens());
    LoginModel& m = on(Page::RegisterCode, email, goodPassword, QStringLiteral("654321"));
    m.fields()->setDisplayName(QStringLiteral("  Ada L. "));
    waitFor(m.submitTask());
    EXPECT_EQ(h->transport->requests().value(0).json().member("displayName")->stringValue().value_or(QString()),
              QStringLiteral("Ada L."));
}

// No answer is queued and the rows share one host. A row that let anything through would therefore
// show up in its own checks and in those of the rows after it.
TEST_F(LoginModelTest, LocalChecksRefuseBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        Page page;
        QString email;
        QString secret;
        QString code;
        QString error;
    };
    // 125 letters and five more characters make 130. The tail adds a capital, a digit and a sign,
    // which leaves the length as the thing to object to.
    const QString tooLong = QString(125, u'a') + u"A1!xy"_qs;
    // A field of blanks counts as missing, not as implausible, and the login page has one text for
    // a missing e-mail and a missing password. The password rows ask PasswordPolicy for the
    // expected text, so the model has to show the policy's own wording.
    const std::vector<Case> cases{
        {"login, blank e-mail", Page::Login, u"   "_qs, goodPassword, {}, L::text(u"login.missing"_qs)},
        {"login, no password", Page::Login, email, {}, {}, L::text(u"login.missing"_qs)},
        {"login, implausible e-mail",
         Page::Login,
         u"ada@example"_qs,
         goodPassword,
         {},
         L::errorText(u"INVALID_EMAIL"_qs)},
        {"register, blank e-mail", Page::Register, u"  "_qs, {}, {}, L::text(u"auth.error.emailMissing"_qs)},
        {"reset, implausible e-mail", Page::Reset, u"ada"_qs, {}, {}, L::errorText(u"INVALID_EMAIL"_qs)},
        {"code of five digits", Page::RegisterCode, email, goodPassword, u"12345"_qs, L::text(u"auth.code.missing"_qs)},
        {"weak new password", Page::ResetCode, email, u"short"_qs, u"123456"_qs, *PasswordPolicy::problem(u"short"_qs)},
        {"new password too long", Page::RegisterCode, email, tooLong, u"123456"_qs, *PasswordPolicy::problem(tooLong)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginModel& m = on(c.page, c.email, c.secret, c.code);
        waitFor(m.submitTask());
        EXPECT_EQ(m.status()->errorText(), c.error);
        EXPECT_FALSE(m.status()->offerSetPassword());
        EXPECT_FALSE(m.status()->busy());
        EXPECT_EQ(m.page(), c.page);
        EXPECT_TRUE(h->servers.isEmpty());
        EXPECT_TRUE(h->transport->requests().isEmpty());
    }
    EXPECT_EQ(done, 0);
}

// The text depends on the page as well as on the answer: a CONFLICT while registering reads as an
// e-mail that is registered already. Where the answer carries no code, the status alone picks the
// text, as with 429 and 503.
TEST_F(LoginModelTest, RefusalsShowTheSignInTextsAndKeepTheInput)
{
    struct Case {
        const char* name;
        Page page;
        const char* path;
        FakeTransport::Answer answer;
        QString error;
        // True just for a PASSWORD_NOT_SET on the login page; the same code during a reset must
        // not offer to set a password.
        bool offerSetPassword;
    };
    const std::vector<Case> cases{
        {"wrong password", Page::Login, "/auth/login", FakeTransport::error(401, u"INVALID_CREDENTIALS"_qs),
         L::errorText(u"INVALID_CREDENTIALS"_qs), false},
        {"no password on the login page", Page::Login, "/auth/login", FakeTransport::error(400, u"PASSWORD_NOT_SET"_qs),
         L::errorText(u"PASSWORD_NOT_SET"_qs), true},
        {"no password during a reset", Page::ResetCode, "/auth/password/reset",
         FakeTransport::error(400, u"PASSWORD_NOT_SET"_qs), L::errorText(u"PASSWORD_NOT_SET"_qs), false},
        {"registered already", Page::RegisterCode, "/auth/register", FakeTransport::error(409, u"CONFLICT"_qs),
         L::text(u"auth.error.registered"_qs), false},
        {"too many codes", Page::Register, "/auth/register/code", FakeTransport::error(429, {}),
         L::errorText(u"RATE_LIMIT_EXCEEDED"_qs), false},
        {"server down", Page::Login, "/auth/login", FakeTransport::error(503, {}),
         L::text(u"auth.error.unavailable"_qs), false},
        {"offline", Page::Reset, "/auth/password/code", FakeTransport::failure(), L::errorText(u"NETWORK"_qs), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row, so that no sign-in or scripted answer of an earlier row can
        // affect this one.
        fresh();
        h->transport->enqueue(path(c.path), c.answer);
        LoginModel& m = on(c.page, email, goodPassword, u"123456"_qs);
        waitFor(m.submitTask());
        EXPECT_EQ(m.status()->errorText(), c.error);
        EXPECT_EQ(m.status()->offerSetPassword(), c.offerSetPassword);
        EXPECT_FALSE(m.status()->busy());
        EXPECT_TRUE(m.status()->pendingKey().isEmpty());
        EXPECT_EQ(m.page(), c.page);
        // The page did not change, so nothing typed may be lost; on() put the same password into
        // both fields, and both are checked.
        EXPECT_EQ(m.fields()->email(), email);
        EXPECT_EQ(m.fields()->password(), goodPassword);
        EXPECT_EQ(m.fields()->newPassword(), goodPassword);
        EXPECT_TRUE(h->signedIn.isEmpty());
        // An edit clears the message and the offer.
        m.fields()->setEmail(email + u'x');
        EXPECT_FALSE(m.status()->hasError());
        EXPECT_FALSE(m.status()->offerSetPassword());
    }
    EXPECT_EQ(done, 0);
}

// Covers an exception that is not an ApiError. The login page and the reset page differ in the
// text shown and in the log tag.
TEST_F(LoginModelTest, OtherFailuresAreLoggedByTypeOnly)
{
    struct Case {
        const char* name;
        Page page;
        QString error;
        const char* tag;
    };
    const std::vector<Case> cases{
        {"login page", Page::Login, L::text(u"login.failed"_qs), "login.failed"},
        {"reset page", Page::Reset, L::text(u"error.unknown"_qs), "login.signUpFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each row and before the submit, so the single line counted below
        // belongs to this row.
        test::LogCapture log;
        // Fails before any request is made, which is why no answer is scripted here.
        h->useServerFails = [] { throw CoreError::invalidArgument(u"server switch"_qs); };
        LoginModel& m = on(c.page, email, goodPassword);
        waitFor(m.submitTask());
        EXPECT_EQ(m.status()->errorText(), c.error);
        EXPECT_FALSE(m.status()->busy());
        EXPECT_EQ(log.lines(QString::fromLatin1(c.tag)).size(), 1);
        EXPECT_FALSE(log.text().contains(email));
        EXPECT_FALSE(log.text().contains(goodPassword));
    }
}

TEST_F(LoginModelTest, ARunningRequestIsBusyAndIsNotSubmittedTwice)
{
    // The request is accepted but its answer waits until release() is called, which keeps the
    // model busy for as long as the test needs.
    const FakeTransport::Release release = h->transport->hold(path("/auth/login"), tokens());
    LoginModel& m = on(Page::Login, email, goodPassword);
    m.submit();
    // Checked before any event has run: submit() has to set busy before it returns, or a quick
    // second press could slip through.
    EXPECT_TRUE(m.status()->busy());
    EXPECT_EQ(m.status()->pendingKey(), u"login.pending"_qs);
    EXPECT_EQ(m.primaryTitle(), L::text(u"login.pending"_qs));
    // Lets the first request reach the transport, so that the count of 1 below includes it.
    test::drainEvents();
    // None of these four calls may have an effect while the request runs: the transport still sees
    // one request and the page stays where it is.
    m.submit();
    m.resendCode();
    m.signInWithGoogle();
    m.createAccount();
    test::drainEvents();
    EXPECT_EQ(h->transport->requests().size(), 1);
    EXPECT_EQ(m.page(), Page::Login);

    release();
    // Limited to 50 turns, so a model that stays busy fails the next check instead of hanging the
    // test.
    for (int i = 0; i < 50 && m.status()->busy(); ++i)
        test::drainEvents();
    EXPECT_FALSE(m.status()->busy());
    EXPECT_EQ(m.primaryTitle(), L::text(u"common.login"_qs));
    EXPECT_EQ(h->signedIn.size(), 1);
    EXPECT_EQ(done, 1);
}

TEST_F(LoginModelTest, ResendWaitsForTheServersCountdown)
{
    h->transport->enqueue(path("/auth/register/code"), codeSent(60));
    LoginModel& m = on(Page::Register, email);
    waitFor(m.submitTask());
    ASSERT_EQ(m.page(), Page::RegisterCode);
    EXPECT_EQ(m.countdown()->resendSeconds(), 60);

    // A part of a second is rounded up. After 0.8 s of the 60 there are 59.2 left, shown as 60;
    // after 59.6 s there are 0.4 left, shown as 1. The third step adds no time and shows that
    // refreshing again, or a refused resend, does not shorten the wait.
    struct Step {
        std::chrono::milliseconds advance;
        int seconds; // shown after the tick
    };
    for (const Step& step : {Step{800ms, 60}, Step{58800ms, 1}, Step{0ms, 1}}) {
        clock.advance(step.advance);
        m.refreshCountdown();
        EXPECT_EQ(m.countdown()->resendSeconds(), step.seconds);
        // Ignored while a second is still shown, even the last part of one, so the count stays at
        // the first request.
        m.resendCode();
        test::drainEvents();
        EXPECT_EQ(h->transport->requests().size(), 1);
    }

    // 59.6 s and these 0.4 s make the full 60, the first moment at which a resend is allowed.
    clock.advance(400ms);
    m.refreshCountdown();
    EXPECT_EQ(m.countdown()->resendSeconds(), 0);
    // Typed so that there is something for the second code to empty.
    m.fields()->setCode(u"111"_qs);
    h->transport->enqueue(path("/auth/register/code"), codeSent(-5));
    m.resendCode();
    // Depends on resendCode() setting busy before it returns; otherwise the loop would end before
    // its first turn.
    for (int i = 0; i < 50 && m.status()->busy(); ++i)
        test::drainEvents();
    ASSERT_EQ(h->transport->requests().size(), 2);
    EXPECT_EQ(h->transport->requests().last().path(), path("/auth/register/code"));
    // A second code keeps the page and empties the code; a negative wait allows the next request at once.
    EXPECT_EQ(m.page(), Page::RegisterCode);
    EXPECT_TRUE(m.fields()->code().isEmpty());
    EXPECT_EQ(m.countdown()->resendSeconds(), 0);
    // Leaving the page does not reset the wait.
    EXPECT_EQ(m.countdown()->resendAt(), clock.now());
}

// Everything but digits is dropped before the cut to six: "12a 34-56789" gives 123456789 and then
// 123456.
TEST_F(LoginModelTest, TheCodeKeepsItsFirstSixDigits)
{
    LoginModel& m = on(Page::ResetCode, email);
    QStringList published;
    QObject::connect(m.fields(), &LoginFields::codeChanged, [&] { published.append(m.fields()->code()); });
    m.fields()->setCode(u"12a 34-56789"_qs);
    EXPECT_EQ(m.fields()->code(), u"123456"_qs);
    // The typed text is published before the digits, so a field showing it is set back.
    EXPECT_EQ(published, (QStringList{u"12a 34-56789"_qs, u"123456"_qs}));
    // Without any digit the code becomes empty; the earlier 123456 is not kept.
    m.fields()->setCode(u"x"_qs);
    EXPECT_EQ(m.fields()->code(), QString());
}

// Back goes from a code page to the page that asked for the code, from there to the login page,
// and no further.
TEST_F(LoginModelTest, BackAndPageChanges)
{
    struct Case {
        const char* name;
        Page from;
        // When set, going back from the reset page calls done and leaves the page as it is,
        // instead of showing the login page.
        bool backCloses;
        Page to;
        int done;
    };
    for (const Case& c :
         std::initializer_list<Case>{{"code of a reset", Page::ResetCode, false, Page::Reset, 0},
                                     {"reset", Page::Reset, false, Page::Login, 0},
                                     {"reset opened for an e-mail", Page::Reset, true, Page::Reset, 1},
                                     {"code of a registration", Page::RegisterCode, false, Page::Register, 0},
                                     {"registration", Page::Register, false, Page::Login, 0},
                                     {"login", Page::Login, false, Page::Login, 0}}) {
        SCOPED_TRACE(c.name);
        done = 0;
        LoginModel& m = on(c.from, email, goodPassword, u"123456"_qs);
        m.fields()->setDisplayName(u"Ada"_qs);
        // Has to be set for each row, since on() builds a new model.
        m.setBackCloses(c.backCloses);
        m.back();
        EXPECT_EQ(m.page(), c.to);
        EXPECT_EQ(done, c.done);
        // A page change empties the secrets and the code, never the e-mail or the name.
        EXPECT_EQ(m.fields()->email(), email);
        EXPECT_EQ(m.fields()->displayName(), u"Ada"_qs);
        if (c.to != c.from) {
            EXPECT_TRUE(m.fields()->password().isEmpty());
            EXPECT_TRUE(m.fields()->newPassword().isEmpty());
            EXPECT_TRUE(m.fields()->code().isEmpty());
        }
    }
}

TEST_F(LoginModelTest, TitlesFollowThePageAndTheRequest)
{
    struct Case {
        Page page;
        const char* title;
        const char* primary;
    };
    LoginModel& m = model();
    // Typed once with blanks around it. The e-mail outlasts the page changes below, and the code
    // step texts have to show it trimmed.
    m.fields()->setEmail(u" ada@example.com "_qs);
    // The two pages of a registration share a title, as do those of a reset; what tells them apart
    // is the button.
    for (const Case& c :
         std::initializer_list<Case>{{Page::Login, "login.title", "common.login"},
                                     {Page::Register, "login.title.register", "auth.register.sendCode"},
                                     {Page::RegisterCode, "login.title.register", "auth.register.submit"},
                                     {Page::Reset, "auth.forgot.title", "auth.forgot.send"},
                                     {Page::ResetCode, "auth.forgot.title", "auth.forgot.submit"}}) {
        SCOPED_TRACE(c.title);
        m.go(c.page);
        EXPECT_EQ(m.title(), L::text(QString::fromLatin1(c.title)));
        EXPECT_EQ(m.primaryTitle(), L::text(QString::fromLatin1(c.primary)));
    }
    // The loop ended on the reset's code page, so this is the reset's text.
    EXPECT_EQ(m.codeStepText(), L::text(u"auth.forgot.codeStep"_qs, {{u"email"_qs, email}}));
    m.go(Page::RegisterCode);
    EXPECT_EQ(m.codeStepText(), L::text(u"auth.register.codeStep"_qs, {{u"email"_qs, email}}));
}

// Finds the field to type into next. When none is empty the last field of the page is the answer,
// so a filled login page gives Password and the reset page gives Email although it is filled.
TEST_F(LoginModelTest, FirstEmptyFieldOfEachPage)
{
    using Field = LoginModel::Field;
    struct Case {
        const char* name;
        Page page;
        // The trailing underscore keeps the typed name apart from the label of the row.
        QString name_;
        QString email;
        QString secret;
        QString code;
        Field field;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"login, remembered e-mail", Page::Login, {}, email, {}, {}, Field::Password},
             {"login, all filled", Page::Login, {}, email, goodPassword, {}, Field::Password},
             {"login, nothing", Page::Login, {}, {}, {}, {}, Field::Email},
             {"register, blank name counts as text", Page::Register, u"  "_qs, {}, {}, {}, Field::Email},
             {"register, nothing", Page::Register, {}, email, {}, {}, Field::Name},
             {"reset", Page::Reset, {}, email, {}, {}, Field::Email},
             {"code page, no code", Page::ResetCode, {}, email, goodPassword, {}, Field::Code},
             {"code page, code typed", Page::RegisterCode, {}, email, {}, u"1"_qs, Field::NewPassword}}) {
        SCOPED_TRACE(c.name);
        LoginModel& m = on(c.page, c.email, c.secret, c.code);
        // Set here because on() does not fill the name.
        m.fields()->setDisplayName(c.name_);
        EXPECT_EQ(m.firstEmptyField(), c.field);
    }
}

// Just the end of each path is compared, so the part before it may change without breaking the
// test.
TEST_F(LoginModelTest, LegalLinksOpenInTheBrowser)
{
    LoginModel& m = model();
    m.openTerms();
    m.openPrivacy();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].path().endsWith(u"/terms"_qs));
    EXPECT_TRUE(opened[1].path().endsWith(u"/privacy"_qs));
}

// After the redirect the model trades the code for an ID token, calls the browser-done callback
// and then gives the proof to the host. The order matters: the callback runs while the model is
// not busy, and the adoption runs under the pending key.
TEST_F(LoginModelTest, BrowserSignInAdoptsTheProofAfterBringingTheWindowForward)
{
    // Answers the exchange of the code that FakeBrowser brings back.
    h->transport->enqueue(path("/auth/google/desktop-token"),
                          FakeTransport::ok(JSONValue::object({{u"idToken"_qs, u"id-token"_qs}})));
    LoginModel& m = model({u"apple"_qs, u"google"_qs});
    EXPECT_TRUE(m.offersApple());
    EXPECT_TRUE(m.offersGoogle());
    QStringList events;
    // The flag is written as 0 or 1, so "busy=0" records that busy was cleared before the callback
    // ran.
    m.setOnBrowserDone([&] { events.append(u"browserDone busy=%1"_qs.arg(m.status()->busy())); });
    h->onAdopt = [&] { events.append(u"adopt pending=%1"_qs.arg(m.status()->pendingKey())); };

    m.signInWithGoogle();
    EXPECT_TRUE(m.status()->busy());
    // The wait for the browser has a flag of its own. The pending key stays empty until the proof
    // is being adopted.
    EXPECT_TRUE(m.status()->waitingForBrowser());
    EXPECT_TRUE(m.status()->pendingKey().isEmpty());
    // Coming back over the loopback connection takes many turns of the event loop, hence a higher
    // limit than for a scripted answer.
    for (int i = 0; i < 500 && done == 0; ++i)
        test::drainEvents();

    EXPECT_EQ(events, (QStringList{u"browserDone busy=0"_qs, u"adopt pending=login.pending"_qs}));
    ASSERT_EQ(h->adopted.size(), 1);
    EXPECT_EQ(h->adopted[0].provider, u"google"_qs);
    EXPECT_EQ(h->adopted[0].idToken, u"id-token"_qs);
    EXPECT_EQ(h->servers, QList<ServerChoice>{ServerChoice::prod});
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(m.status()->busy());
    EXPECT_FALSE(m.status()->waitingForBrowser());
}

// A cancel is the user's own choice and not an error, so the model goes idle with no message and
// nothing adopted.
TEST_F(LoginModelTest, ACancelledBrowserSignInEndsWithoutAMessage)
{
    h->browser.returns = false;
    LoginModel& m = model({u"google"_qs});
    int browserDone = 0;
    m.setOnBrowserDone([&] { ++browserDone; });
    m.signInWithGoogle();
    // Cancelling waits for the browser to be opened, so that the cancel meets a sign-in that is
    // waiting for its redirect.
    for (int i = 0; i < 50 && h->browser.opened == 0; ++i)
        test::drainEvents();
    ASSERT_EQ(h->browser.opened, 1);
    // The fields stay editable while the browser is open.
    m.fields()->setEmail(email);
    EXPECT_EQ(m.fields()->email(), email);

    m.cancelBrowser();
    for (int i = 0; i < 200 && m.status()->busy(); ++i)
        test::drainEvents();
    EXPECT_FALSE(m.status()->busy());
    EXPECT_FALSE(m.status()->waitingForBrowser());
    EXPECT_FALSE(m.status()->hasError());
    // The callback runs once after a cancel too, not just after a redirect.
    EXPECT_EQ(browserDone, 1);
    EXPECT_TRUE(h->adopted.isEmpty());
    EXPECT_EQ(done, 0);
}

TEST_F(LoginModelTest, BrowserFailuresShowTheSignInText)
{
    struct Case {
        const char* name;
        QString provider;
        std::optional<ApiError> adoptFails;
        QString error;
        // Null means that the log line is not checked for this row, not that there must be none.
        const char* loggedTag;
    };
    // Built with the same text the model is expected to show, so the second row checks that the
    // message of an ApiError is passed on unchanged.
    const ApiError mismatch(L::errorText(u"EXTERNAL_ACCOUNT_MISMATCH"_qs), 403, u"EXTERNAL_ACCOUNT_MISMATCH"_qs);
    for (const Case& c : std::initializer_list<Case>{
             {"unknown provider", u"github"_qs, std::nullopt, L::text(u"error.unknown"_qs), "login.browserFailed"},
             {"server refuses the proof", u"google"_qs, mismatch, mismatch.message(), nullptr}}) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        fresh();
        // Set after fresh(), which would otherwise throw it away with the old host.
        h->adoptFails = c.adoptFails;
        h->transport->enqueue(path("/auth/google/desktop-token"),
                              FakeTransport::ok(JSONValue::object({{u"idToken"_qs, u"id-token"_qs}})));
        LoginModel& m = model({u"google"_qs});
        m.signInWithBrowser(c.provider);
        // Waits for the error itself, because done is never called in these rows.
        for (int i = 0; i < 500 && !m.status()->hasError(); ++i)
            test::drainEvents();
        EXPECT_EQ(m.status()->errorText(), c.error);
        EXPECT_FALSE(m.status()->busy());
        EXPECT_EQ(done, 0);
        if (c.loggedTag) {
            EXPECT_EQ(log.lines(QString::fromLatin1(c.loggedTag)).size(), 1);
        }
        EXPECT_FALSE(log.text().contains(u"id-token"_qs));
    }
}

} // namespace
} // namespace vantrop
