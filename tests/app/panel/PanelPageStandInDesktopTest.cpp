// The explanation page over the real bridge dispatcher, API client and services against the API stand-in: each
// control of the page reaches the server's endpoint, and what the server answers is what the page draws.
#include "PanelPageHarness.h"

#include "core/account/AccountRequests.h"
#include "core/account/CodeSent.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/bridge/BridgeDispatcher.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/ClientInfo.h"
#include "core/language/TranslateService.h"
#include "core/library/LibraryService.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"
#include "support/StandIn.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::PanelPageHarness;
using test::StandIn;

// A signed-in account at the demo stand-in, and the services the application's dispatcher runs on.
struct Server {
    Server()
    {
        const QString email = u"page.reader@example.org"_s;
        const QString password = u"Harbour-Light-42"_s;
        waitFor(account.sendRegisterCode(email));
        waitFor(account.registerAccount(email, password, u"123456"_s, u"Page"_s));
        waitFor(account.login(email, password));
        settings.visibleDimensions = QStringList{u"meaning"_s, u"collocations"_s};
    }

    // The answer of the application's dispatch: speech is the shell's, the rest goes to the dispatcher.
    static QCoro::Task<JSONValue> dispatch(Server* self, JSONValue request)
    {
        if (request.member(u"type"_s) == JSONValue("qz:speak"))
            co_return JSONParser::parse(R"({"ok":true,"data":null})");
        co_return co_await self->dispatcher.handle(std::move(request));
    }

    // Waits for a logged request whose method and path (below "/api/v1") match; false after `limit`.
    bool reached(const QString& method, const QString& pathPattern, std::chrono::milliseconds limit = 8s) const
    {
        const QRegularExpression path(u"^"_s + QRegularExpression::escape(ApiClient::apiPrefix) + pathPattern + u"$"_s);
        return test::runUntil(
            [&] {
                QList<JSONValue> lines;
                try {
                    lines = standIn.logLines();
                } catch (const std::exception&) {
                    return false; // a line the stand-in is still writing; read again
                }
                for (const JSONValue& line : lines) {
                    if (line.member(u"method"_s) == JSONValue(method) &&
                        path.match(line.member(u"path"_s).value_or(JSONValue()).stringValue().value_or(u""_s))
                            .hasMatch())
                        return true;
                }
                return false;
            },
            limit);
    }

    QTemporaryDir dir;
    StandIn standIn{StandIn::Mode::demo};
    std::shared_ptr<QtHttpTransport> transport =
        std::make_shared<QtHttpTransport>(std::chrono::milliseconds(8000), QtHttpTransport::Proxy::none);
    std::shared_ptr<InMemorySessionStore> sessions = std::make_shared<InMemorySessionStore>();
    ApiClient api{transport, sessions, [this] { return standIn.baseURL(); }, ClientInfo{u"1.0"_s, false},
                  [] { return u"zh-CN"_s; }};
    AccountRequests account{api};
    TranslateService translator{api, 50};
    RetryQueue queue{dir.filePath(u"queue.json"_s)};
    RecentSaves recent{dir.filePath(u"recent.json"_s)};
    LibraryService library{api, queue, recent};
    AppSettings settings;
    BridgeDispatcher dispatcher{api, translator, library, [this] { return settings; }};
};

TEST(PanelPageStandIn, EachControlReachesTheServer)
{
    struct Endpoint {
        QString method, path; // the path as a pattern below "/api/v1"
    };
    struct Case {
        const char* name;
        PanelLoad load;
        std::function<bool(PanelPageHarness&)> steps;
        std::vector<Endpoint> endpoints;
    };
    const QString id = u"[0-9a-f-]{36}"_s;
    const Case cases[] = {
        {"the load draws the server's translation and explanation",
         test::sentenceLoad(u"good morning"_s),
         [](auto& p) {
             return p.waitUntil(
                        u"root.querySelector('[data-part=translation]')?.textContent == '[stand-in] 早上好'"_s) &&
                    p.waitUntil(
                        u"root.querySelector('[data-dimension=meaning] p')?.textContent.includes('good morning')"_s);
         },
         {{u"POST"_s, u"/translate"_s},
          {u"POST"_s, u"/ai/explain"_s},
          {u"GET"_s, u"/entries/lookup"_s},
          {u"POST"_s, u"/entries/lookup-batch"_s}}},
        {"save, then file it",
         test::sentenceLoad(u"train station"_s),
         [](auto& p) {
             return p.click(u"[data-action=save]"_s) && p.click(u"[data-action=categories]"_s) &&
                    p.click(u"[data-category]"_s) && p.click(u"[data-action=apply-categories]"_s);
         },
         {{u"POST"_s, u"/entries"_s},
          {u"GET"_s, u"/categories"_s},
          {u"PUT"_s, u"/entries/"_s + id + u"/categories"_s}}},
        {"suggested categories",
         test::sentenceLoad(u"train station"_s),
         [](auto& p) { return p.click(u"[data-action=save]"_s) && p.click(u"[data-action=suggest]"_s); },
         {{u"POST"_s, u"/categories/suggest"_s}}},
        {"a note, listening, a related word",
         test::sentenceLoad(u"good morning"_s),
         [](auto& p) {
             return p.click(u"[data-action=quick-save]"_s) && p.click(u"[data-action=mark-listen]"_s) &&
                    p.click(u"[data-related='good morning well']"_s);
         },
         {{u"POST"_s, u"/entries/listen"_s}, {u"POST"_s, u"/entries/"_s + id + u"/links"_s}}},
        {"a word's sense, a follow-up, the key points saved",
         test::sentenceLoad(u"good morning"_s),
         [](auto& p) {
             return p.click(u"[data-word=morning]"_s) && p.typeAndSubmit(u"followup"_s, u"Is it formal?"_s) &&
                    p.waitUntil(u"root.querySelectorAll('.qz-msg').length == 2"_s) &&
                    p.click(u"[data-action=distill]"_s) && p.click(u"[data-action=distill-save]"_s);
         },
         {{u"POST"_s, u"/ai/context-sense"_s}, {u"POST"_s, u"/ai/followup"_s}, {u"POST"_s, u"/ai/distill"_s}}},
        {"grammar: ask, keep, keep again",
         test::grammarLoad(),
         [](auto& p) {
             return p.click(u"[data-choose='2']"_s) && p.typeAndSubmit(u"grammar"_s, u"Why this spelling?"_s) &&
                    p.waitUntil(u"root.querySelectorAll('[data-part=grammar] .qz-msg').length == 2"_s) &&
                    p.click(u"[data-action=grammar-keep]"_s) &&
                    p.waitUntil(u"root.querySelector('[data-part=kept]')"_s) &&
                    p.typeAndSubmit(u"grammar"_s, u"And the capital?"_s) &&
                    p.waitUntil(u"root.querySelectorAll('[data-part=grammar] .qz-msg').length == 4"_s) &&
                    p.click(u"[data-action=grammar-keep]"_s);
         },
         {{u"POST"_s, u"/ai/grammar-ask"_s},
          {u"POST"_s, u"/ai/grammar-distill"_s},
          {u"POST"_s, u"/writing/records"_s},
          {u"POST"_s, u"/writing/records/"_s + id + u"/messages"_s}}},
    };
    Server server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelPageHarness page({}, QSize(440, 720),
                              [&server](JSONValue request) { return Server::dispatch(&server, std::move(request)); });
        ASSERT_TRUE(page.panel);
        page.panel->load(c.load, BridgeDispatcher::panelSettings(server.settings), false);
        ASSERT_TRUE(c.steps(page));
        for (const Endpoint& e : c.endpoints)
            EXPECT_TRUE(server.reached(e.method, e.path)) << e.method.toStdString() << ' ' << e.path.toStdString();
        // No control of the page met a failure reply.
        EXPECT_TRUE(page.waitUntil(u"!root.querySelector('.qz-error')"_s, 1s));
    }
}

} // namespace
} // namespace vantrop
