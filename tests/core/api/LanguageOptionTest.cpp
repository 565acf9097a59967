#include "core/api/LanguageOption.h"

#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using vantrop::test::FakeTransport;

namespace vantrop {
namespace {

class LanguageOptionTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<InMemorySessionStore> store = std::make_shared<InMemorySessionStore>();
    ApiClient api{transport,
                  store,
                  [] { return QUrl(QStringLiteral("https://api.example.test")); },
                  ClientInfo{QStringLiteral("1.0"), false},
                  {},
                  transport->clockFunction()};
};

TEST_F(LanguageOptionTest, KeepsValidEntriesInServerOrder)
{
    transport->enqueue(FakeTransport::ok(
        JSONValue::object({{"languages", JSONArray{
                                             JSONValue::object({{"tag", "es"}, {"nativeName", "Español"}}),
                                             JSONValue::object({{"tag", ""}, {"nativeName", "none"}}),
                                             JSONValue::object({{"nativeName", "no tag"}}),
                                             JSONValue("pt"),
                                             JSONValue::object({{"tag", 5}}),
                                             JSONValue::object({{"tag", "zh-hant"}}),
                                             JSONValue::object({{"tag", "ko"}, {"nativeName", 3}}),
                                         }}})));
    EXPECT_EQ(waitFor(LanguageOption::fetchAll(api)),
              (QList<LanguageOption>{{QStringLiteral("es"), QStringLiteral("Español")},
                                     {QStringLiteral("zh-hant"), QString()},
                                     {QStringLiteral("ko"), QString()}}));
    ASSERT_EQ(transport->requests().size(), 1);
    EXPECT_EQ(transport->requests()[0].method, HTTPMethod::get);
    EXPECT_EQ(transport->requests()[0].path(), QStringLiteral("/api/v1/languages"));
    EXPECT_FALSE(transport->requests()[0].header("Authorization"));

    store->save(Session{QStringLiteral("tok"), QStringLiteral("ref"), {}});
    transport->enqueue(FakeTransport::ok(JSONValue::object({{"languages", JSONValue::object({})}})));
    EXPECT_TRUE(waitFor(LanguageOption::fetchAll(api)).isEmpty());
    EXPECT_EQ(transport->requests()[1].header("Authorization"), "Bearer tok");
}

TEST_F(LanguageOptionTest, FailuresGiveAnEmptyListAndOneWarning)
{
    test::LogCapture log;
    transport->enqueue(FakeTransport::failure());
    transport->enqueue(FakeTransport::error(500, QStringLiteral("DOWN")));
    EXPECT_TRUE(waitFor(LanguageOption::fetchAll(api)).isEmpty());
    EXPECT_TRUE(waitFor(LanguageOption::fetchAll(api)).isEmpty());
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(waitFor(LanguageOption::fetchAll(api, stop.get_token())).isEmpty());
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("WARN languages ApiError"), QStringLiteral("WARN languages ApiError"),
                           QStringLiteral("WARN languages CancellationError")}));
}

} // namespace
} // namespace vantrop
