// The delete-account box's operations of the delegate over a scripted server.
#include "AppDelegateFixture.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/shell/AppStores.h"
#include "app/shell/NetworkServices.h"
#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/CodeSent.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"

using namespace vantrop;
using test::AppDelegateTest;

namespace {

// A deletion the server confirms leaves nothing of the account: the queue, the recent saves, the feed with its undo,
// the stored session and the owner fields; a refused one changes nothing and answers the text to show.
TEST_F(AppDelegateTest, DeletionLeavesNothingOfTheAccountAndARefusalChangesNothing)
{
    struct Case {
        const char* name;
        test::FakeTransport::Answer answer;
        // No message stands for a deletion that went through; the expectations after the call
        // derive from this field alone.
        std::optional<QString> message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"confirmed", test::FakeTransport::ok(), std::nullopt},
             {"wrong password", test::FakeTransport::error(403, u"WRONG_PASSWORD"_qs),
              L::errorText(u"WRONG_PASSWORD"_qs)},
             {"server down", test::FakeTransport::error(503, u"UNAVAILABLE"_qs), L::text(u"auth.error.unavailable"_qs)},
         }) {
        SCOPED_TRACE(c.name);
        // The confirmed case runs first and ends signed out with its data gone, so every case has
        // to be set up again from here.
        renew();
        startSignedInAsOwner();
        delegate->stores().settings().update([](AppSettings& settings) {
            settings.lastEmail = u"a@example.com"_qs;
            settings.pendingPreferences = {u"usageMode"_qs};
        });
        delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{}));
        delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{}));
        delegate->stores().recent().add(u"train ticket"_qs, u"word"_qs);
        AskFeed& feed = delegate->services().askFeed();
        // Two entries are added and cleared in turn for the same owner, which leaves the undo as
        // the only trace of them. The assertion below makes sure there is an undo to lose; without
        // it the confirmed case could pass with nothing to delete.
        feed.add(AskEntry::create({.text = u"cleared"_qs}));
        SidebarState owner;
        feed.clear(&owner);
        feed.add(AskEntry::create({.text = u"shown"_qs}));
        feed.clear(&owner);
        ASSERT_TRUE(feed.hasUndo());

        // The answer is scripted before the call, because the wait on the next statement returns
        // only once the deletion has ended.
        transport->enqueue(u"/api/v1/me"_qs, c.answer);
        const std::optional<QString> answered =
            test::waitFor(delegate->windowsFlow().deleteAccount(AccountDeletion::byPassword(u"Harbour-Light-42"_qs)));
        settle();
        EXPECT_EQ(answered, c.message);
        const bool deleted = !c.message;
        EXPECT_EQ(delegate->stores().api().isSignedIn(), !deleted);
        EXPECT_EQ(secrets->item.has_value(), !deleted);
        EXPECT_EQ(delegate->stores().queue().count(), deleted ? 0 : 2);
        EXPECT_EQ(delegate->stores().recent().list().isEmpty(), deleted);
        EXPECT_EQ(feed.hasUndo(), !deleted);
        // hasUndo() is read before this call, which may use the undo up. After a refusal the
        // cleared entries come back and the count is above 0; after a deletion there is nothing to
        // bring back and the feed stays empty.
        feed.undoClear();
        EXPECT_EQ(feed.count() == 0, deleted);
        const AppSettings settings = delegate->stores().settings().settings();
        EXPECT_EQ(settings.lastEmail.has_value(), !deleted);
        EXPECT_EQ(settings.dataOwner.has_value(), !deleted);
        EXPECT_EQ(settings.pendingPreferences.isEmpty(), deleted);
        EXPECT_EQ(logLines().contains(u"INFO auth.deleted"_qs), deleted);
        // The address was stored in the settings and the password went into the deletion, so
        // either could reach a log line. The check runs for the refused cases too, since an error
        // may be logged as well.
        for (const QString& line : logLines())
            EXPECT_FALSE(line.contains(u"a@example.com"_qs) || line.contains(u"Harbour"_qs)) << line.toStdString();
    }
}

// Without a session the box is told the session expired, for the code and for the deletion alike; nothing is sent.
TEST_F(AppDelegateTest, AnExpiredSessionIsToldForTheCodeAndTheDeletion)
{
    start(std::nullopt);
    const QString expired = L::text(u"settings.delete.sessionExpired"_qs);
    const std::variant<CodeSent, QString> code = test::waitFor(delegate->windowsFlow().sendDeleteCode());
    // This has to be an assertion that stops the test: std::get on the other alternative would
    // throw.
    ASSERT_TRUE(std::holds_alternative<QString>(code));
    EXPECT_EQ(std::get<QString>(code), expired);
    EXPECT_EQ(test::waitFor(delegate->windowsFlow().deleteAccount(AccountDeletion::byCode(u"123456"_qs))), expired);
    // The account information has no text for an expired session; it just comes back empty.
    EXPECT_EQ(test::waitFor(delegate->windowsFlow().accountInfo()), std::nullopt);
    // Placed last, so it covers the code, the deletion and the account information together.
    EXPECT_TRUE(transport->requests().isEmpty());
}

} // namespace
