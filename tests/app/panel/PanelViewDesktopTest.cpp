// The panel in the real web engine: the outbox until "ready", the bridge's replies, the navigation policy and the
// replay after the renderer is killed.
#include "tests/app/panel/PanelFixture.h"

#include "app/panel/PanelPage.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"

#include <QTcpServer>
#include <QTest>

#include <csignal>

namespace vantrop {
namespace {

using test::PanelFixture;

// The events the page has received, as "name" or "load#nonce", in order.
QString receivedEvents(PanelFixture& f)
{
    const std::optional<QVariant> value = f.js(QStringLiteral(
        "window.__events.map(function(e){return e[0]==='load' ? 'load#' + e[1].nonce : e[0];}).join(' ')"));
    return value ? value->toString() : QStringLiteral("<none>");
}

bool pageUp(PanelFixture& f)
{
    return f.until(QStringLiteral("!!window.__bridge"));
}

void postReady(PanelFixture& f)
{
    f.js(QStringLiteral("window.__post(JSON.stringify({host:'ready'}))"));
}

const JSONValue settingsA = JSONValue::object({{"uiLanguage", "en"}});
const JSONValue settingsB = JSONValue::object({{"uiLanguage", "de"}});
const PanelLoad wordLoad{QStringLiteral("word"), QStringLiteral("a word here"), QStringLiteral("example.org"),
                         std::nullopt, std::nullopt};

TEST(PanelViewDesktop, OutboxHoldsEventsUntilReadyAndOnlyTheNewestLoad)
{
    struct Case {
        const char* name;
        std::function<void(PanelView&)> beforeReady;
        std::function<void(PanelView&)> afterReady;
        const char* events;
    };
    const std::vector<Case> cases{
        {"a newer load replaces the queued one and keeps the others in order",
         [](PanelView& p) {
             p.load(wordLoad, settingsA, false);
             p.send(QStringLiteral("settings"), settingsA);
             p.send(QStringLiteral("theme"), JSONValue::object({{"dark", true}}));
             p.load(wordLoad, settingsA, false);
         },
         {},
         "settings theme load#2"},
        {"two settings events both arrive, in order",
         [](PanelView& p) {
             p.send(QStringLiteral("settings"), settingsA);
             p.send(QStringLiteral("settings"), settingsB);
         },
         {},
         "settings settings"},
        {"after ready events go at once", [](PanelView& p) { p.send(QStringLiteral("loggedIn"), nullptr); },
         [](PanelView& p) {
             p.load(wordLoad, settingsA, true);
             p.send(QStringLiteral("toast"), JSONValue("pinned"));
         },
         "loggedIn load#1 toast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f;
        ASSERT_TRUE(f.panel);
        ASSERT_TRUE(pageUp(f));
        c.beforeReady(*f.panel);
        test::drainEvents();
        EXPECT_EQ(receivedEvents(f), QString());
        postReady(f);
        if (c.afterReady)
            c.afterReady(*f.panel);
        EXPECT_TRUE(f.until(QStringLiteral("window.__events.length === %1").arg(QString(c.events).count(' ') + 1)));
        EXPECT_EQ(receivedEvents(f), QString::fromUtf8(c.events));
    }
}

TEST(PanelViewDesktop, LoadCarriesItsKeysInOrderAndNullForUnparsableTexts)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel);
    std::optional<PanelLoad> told;
    f.panel->onLoad = [&](const PanelLoad& load) { told = load; };
    ASSERT_TRUE(pageUp(f));
    postReady(f);
    const PanelLoad load{QStringLiteral("Ünïcode \"quoted\" </script>\u2028"), QStringLiteral("ctx"),
                         QStringLiteral("host"), QStringLiteral("{not json"), QStringLiteral("{\"turns\":[1]}")};
    f.panel->load(load, settingsA, true);
    ASSERT_TRUE(f.until(QStringLiteral("window.__events.length === 1")));
    EXPECT_EQ(told, load);
    EXPECT_EQ(f.js(QStringLiteral("Object.keys(window.__events[0][1]).join(',')"))->toString(),
              QStringLiteral("nonce,sentence,context,sourceHost,settings,dark,grammar,followup"));
    EXPECT_EQ(f.js(QStringLiteral("JSON.stringify(window.__events[0][1])"))->toString(),
              JSONValue::object({{"nonce", 1},
                                 {"sentence", load.sentence},
                                 {"context", "ctx"},
                                 {"sourceHost", "host"},
                                 {"settings", settingsA},
                                 {"dark", true},
                                 {"grammar", nullptr},
                                 {"followup", JSONValue::object({{"turns", JSONArray{JSONValue(1)}}})}})
                  .text());
}

TEST(PanelViewDesktop, AnswersEachMessageOfThePage)
{
    struct Case {
        const char* name;
        const char* post; // the JavaScript expression posted
        bool dispatched;
        const char* sentType; // onRequestSent's argument, "" when not called
        const char* error;
        const char* host; // the host closure called: "login", "close" or ""
    };
    const std::vector<Case> cases{
        {"text that is not JSON", "'not json'", false, "", "bad message", ""},
        {"an object instead of JSON text", "({req: {type: 'qz:translate'}})", false, "", "bad message", ""},
        {"JSON that is no object", "'[1,2]'", false, "", "", ""},
        {"a request", "JSON.stringify({req: {type: 'qz:translate', text: 'hi'}})", true, "qz:translate", "", ""},
        {"a request that is no object", "JSON.stringify({req: 'text'})", true, "", "", ""},
        {"a request without a type", "JSON.stringify({req: {text: 'hi'}})", true, "", "", ""},
        {"a request beside a host message", "JSON.stringify({host: 'close', req: {type: 'qz:categories'}})", true,
         "qz:categories", "", ""},
        {"sign-in asked for", "JSON.stringify({host: 'needLogin'})", false, "", "", "login"},
        {"close asked for", "JSON.stringify({host: 'close'})", false, "", "", "close"},
        {"a host value that is no text", "JSON.stringify({host: 5})", false, "", "", ""},
    };
    PanelFixture f;
    ASSERT_TRUE(f.panel);
    QStringList sent, hosts;
    std::vector<std::pair<QString, JSONValue>> done;
    f.panel->onRequestSent = [&](const QString& type) { sent.append(type); };
    f.panel->onRequestDone = [&](const QString& type, const JSONValue& envelope) { done.emplace_back(type, envelope); };
    f.panel->onLoginRequested = [&] { hosts.append(QStringLiteral("login")); };
    f.panel->onCloseRequested = [&] { hosts.append(QStringLiteral("close")); };
    ASSERT_TRUE(pageUp(f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.requests.clear();
        sent.clear();
        hosts.clear();
        done.clear();
        const int id = f.js(QStringLiteral("window.__post(%1)").arg(QString::fromUtf8(c.post)))->toInt();
        ASSERT_TRUE(f.until(QStringLiteral("!!window.__replies[%1]").arg(id)));
        const QString value = f.js(QStringLiteral("window.__replies[%1][0]").arg(id))->toString();
        EXPECT_EQ(f.js(QStringLiteral("window.__replies[%1][1]").arg(id))->toString(), QString::fromUtf8(c.error));
        EXPECT_EQ(sent.join(','), QString::fromUtf8(c.sentType));
        EXPECT_EQ(hosts.join(','), QString::fromUtf8(c.host));
        ASSERT_EQ(f.requests.size(), c.dispatched ? 1U : 0U);
        if (c.dispatched) {
            const JSONValue envelope =
                JSONValue::object({{"ok", true}, {"data", JSONValue::object({{"echo", f.requests.front()}})}});
            EXPECT_EQ(value, envelope.text());
            ASSERT_EQ(done.size(), 1U);
            EXPECT_EQ(done.front().first, QString::fromUtf8(c.sentType));
            EXPECT_EQ(done.front().second, envelope);
        } else {
            EXPECT_EQ(value, QString());
            EXPECT_TRUE(done.empty());
        }
    }
    // None of these made the page ready.
    f.panel->send(QStringLiteral("loggedIn"), nullptr);
    test::drainEvents();
    EXPECT_EQ(receivedEvents(f), QString());
}

TEST(PanelViewDesktop, RepliesInTheOrderRequestsFinish)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel);
    ASSERT_TRUE(pageUp(f));
    const int first =
        f.js(QStringLiteral("window.__post(JSON.stringify({req: {type: 'qz:aiExplain', hold: true}}))"))->toInt();
    const int second = f.js(QStringLiteral("window.__post(JSON.stringify({req: {type: 'qz:translate'}}))"))->toInt();
    ASSERT_TRUE(f.until(QStringLiteral("!!window.__replies[%1]").arg(second)));
    EXPECT_FALSE(f.js(QStringLiteral("!!window.__replies[%1]").arg(first))->toBool());
    f.gate.setValue();
    ASSERT_TRUE(f.until(QStringLiteral("!!window.__replies[%1]").arg(first)));
    EXPECT_EQ(f.js(QStringLiteral("JSON.parse(window.__replies[%1][0]).data.echo.type").arg(first))->toString(),
              QStringLiteral("qz:aiExplain"));
}

TEST(PanelViewDesktop, ARequestRunsToItsEndAfterThePanelIsGone)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel);
    std::vector<QString> done;
    f.panel->onRequestDone = [&done](const QString& type, const JSONValue&) { done.push_back(type); };
    ASSERT_TRUE(pageUp(f));
    f.js(QStringLiteral("window.__post(JSON.stringify({req: {type: 'qz:quickSave', hold: true}}))"));
    ASSERT_TRUE(test::runUntil([&] { return f.requests.size() == 1; }));
    f.panel.reset();
    f.gate.setValue();
    ASSERT_TRUE(test::runUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<QString>{QStringLiteral("qz:quickSave")});
}

TEST(PanelViewDesktop, OpensOnlyTheUsersHttpLinksAndNoWindows)
{
    struct Case {
        const char* name;
        const char* script; // run in the page; empty: the user clicks the element `click`, or presses Return on it
        const char* click;
        const char* opened;
        bool byKey = false;
    };
    const std::vector<Case> cases{
        {"the user clicks an https link", "", "https", "https://example.org/page"},
        {"the user presses Return on an https link", "", "https", "https://example.org/page", true},
        {"the user clicks a mail link", "", "mail", ""},
        {"a script opens a window with an http page", "window.open('http://example.org/w'); true", "", ""},
        {"a script clicks an https link itself", "document.getElementById('https').click(); true", "", ""},
        {"a script navigates away", "location.href = 'https://example.org/s'; true", "", ""},
        {"a sub-frame loads a page of the panel",
         "var i = document.createElement('iframe'); i.src = 'index.html';"
         " document.body.appendChild(i); true",
         "", ""},
    };
    QStringList opened;
    setPanelLinkOpener([&](const QUrl& url) { opened.append(url.toString()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        PanelFixture f;
        ASSERT_TRUE(f.panel);
        ASSERT_TRUE(pageUp(f));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
        postReady(f);
        if (c.byKey) {
            f.panel->webView()->forceActiveFocus();
            f.js(QStringLiteral("document.getElementById('%1').focus(); true").arg(QString::fromUtf8(c.click)));
            QTest::keyClick(&f.window, Qt::Key_Return);
        } else if (*c.click) {
            const QVariant rect =
                *f.js(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                     ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];})()")
                          .arg(QString::fromUtf8(c.click)));
            const QVariantList xy = rect.toList();
            QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(xy.value(0).toInt(), xy.value(1).toInt()));
        } else {
            f.js(QString::fromUtf8(c.script));
        }
        test::runUntil([&] { return !opened.isEmpty(); }, std::chrono::milliseconds(1500));
        EXPECT_EQ(opened.join(','), QString::fromUtf8(c.opened));
        // The panel stays on its page, with no frame added to it.
        EXPECT_EQ(f.panel->webView()->property("url").toUrl(),
                  QUrl(QStringLiteral("vantrop-panel://app/index.html?lang=") + L::language()));
        EXPECT_TRUE(f.js(QStringLiteral("!!window.__bridge"))->toBool());
        // A refused navigation leaves the page ready for events.
        f.panel->send(QStringLiteral("toast"), JSONValue("after"));
        EXPECT_TRUE(f.until(QStringLiteral("window.__events.length === 1")));
        EXPECT_NE(f.js(QStringLiteral("(function () { var i = document.querySelector('iframe');"
                                      " if (!i) return 'none'; try { return i.contentDocument ?"
                                      " i.contentDocument.title : 'no document'; } catch (e) { return 'other'; } })()"))
                      ->toString(),
                  QStringLiteral("fixture"));
    }
    setPanelLinkOpener([](const QUrl&) {});
}

TEST(PanelViewDesktop, ServesThePageUnderItsSchemeOnly)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel);
    ASSERT_TRUE(pageUp(f));
    // Script modules and resources of the panel load; anything of another scheme is refused before it leaves the
    // process.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString outside = QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort());
    EXPECT_TRUE(f.until(QStringLiteral("window.__module === 'module part'")));
    f.js(QStringLiteral("window.__loaded = {};"
                        "['sub/data.json', 'missing.js', '%1'].forEach(function (u) {"
                        "  var x = new XMLHttpRequest(); x.open('GET', u);"
                        "  x.onload = function () { window.__loaded[u] = x.status + ' ' + x.responseText.trim(); };"
                        "  x.onerror = function () { window.__loaded[u] = 'failed'; }; x.send(); });")
             .arg(outside));
    ASSERT_TRUE(f.until(QStringLiteral("Object.keys(window.__loaded).length === 3")));
    struct Case {
        QString url;
        const char* outcome;
    };
    for (const Case& c : std::initializer_list<Case>{{QStringLiteral("sub/data.json"), "200 {\"kind\": \"data\"}"},
                                                     {QStringLiteral("missing.js"), "failed"},
                                                     {outside, "failed"}}) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(f.js(QStringLiteral("window.__loaded['%1']").arg(c.url))->toString(), QString::fromUtf8(c.outcome));
    }
    test::drainEvents();
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST(PanelViewDesktop, ReplaysWhatThePageShowedToANewDocument)
{
    struct Case {
        const char* name;
        const char* script; // run in the page; empty: the renderer is killed
        bool newDocument;
        const char* events;
    };
    const std::vector<Case> cases{
        {"the renderer is killed", "", true, "load#1 theme loggedIn"},
        {"the page reloads", "location.reload(); true", true, "load#1 theme loggedIn"},
        {"a fragment changes", "location.hash = 'part'; true", false, "load#1 theme toast loggedIn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f;
        ASSERT_TRUE(f.panel);
        ASSERT_TRUE(pageUp(f));
        postReady(f);
        f.panel->load(wordLoad, settingsA, false);
        f.panel->send(QStringLiteral("theme"), JSONValue::object({{"dark", true}}));
        f.panel->send(QStringLiteral("toast"), JSONValue("once"));
        ASSERT_TRUE(f.until(QStringLiteral("window.__events.length === 3")));
        f.js(QStringLiteral("window.__first = true"));
        const qint64 pid = f.panel->webView()->property("renderProcessPid").toLongLong();
        if (*c.script) {
            f.js(QString::fromUtf8(c.script));
        } else {
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
            ASSERT_TRUE(test::runUntil(
                [&] {
                    const qint64 now = f.panel->webView()->property("renderProcessPid").toLongLong();
                    return now > 0 && now != pid;
                },
                std::chrono::seconds(20)));
        }
        // What the page needs waits for its "ready"; events sent meanwhile come after it.
        f.panel->send(QStringLiteral("loggedIn"), nullptr);
        if (c.newDocument) {
            ASSERT_TRUE(f.until(QStringLiteral("!!window.__bridge && !window.__first")));
            EXPECT_EQ(receivedEvents(f), QString());
            postReady(f);
        }
        const int count = static_cast<int>(QString(c.events).count(' ')) + 1;
        ASSERT_TRUE(f.until(QStringLiteral("window.__events.length === %1").arg(count)));
        EXPECT_EQ(receivedEvents(f), QString::fromUtf8(c.events));
    }
}

} // namespace
} // namespace vantrop

namespace vantrop {
namespace {

TEST(PanelViewDesktop, ClearStorageEmptiesThePagesStorage)
{
    struct Case {
        const char* name;
        bool clear;
        bool panelOpen; // a panel is open when the storage is cleared
        const char* kept;
    };
    const std::vector<Case> cases{
        {"kept across panels", false, false, "kept"},
        {"cleared while a panel is open", true, true, ""},
        {"cleared while none is", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<PanelFixture>();
        ASSERT_TRUE(first->panel);
        ASSERT_TRUE(pageUp(*first));
        first->js(QStringLiteral("localStorage.setItem('k', 'kept'); true"));
        if (c.clear && c.panelOpen) {
            PanelView::clearStorage();
            EXPECT_TRUE(first->until(QStringLiteral("localStorage.getItem('k') === null")));
        }
        first.reset();
        test::drainEvents();
        if (c.clear && !c.panelOpen)
            PanelView::clearStorage();
        PanelFixture second;
        ASSERT_TRUE(second.panel);
        ASSERT_TRUE(pageUp(second));
        EXPECT_EQ(second.js(QStringLiteral("localStorage.getItem('k') || ''"))->toString(), QString::fromUtf8(c.kept));
    }
}

} // namespace
} // namespace vantrop
