// What goes with an account in a delegate with windows: the deletion, another account's sign-in and a switch of
// server leave nothing of the local data behind (the writing box's draft, the answer and category caches, the page's
// storage, the queue, the recent saves, the feed); a sign-out keeps what stays with the device.
#include "AppDelegateFixture.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/shell/AppStores.h"
#include "app/shell/NetworkServices.h"
#include "app/writebox/WriteBoxController.h"
#include "core/account/AccountDeletion.h"
#include "core/api/ApiClient.h"
#include "core/foundation/AppPaths.h"
#include "core/language/TranslateService.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"
#include "core/writing/WriteService.h"

#include <QDir>
#include <QFile>

using namespace vantrop;
using test::AppDelegateTest;

namespace {

const QString translatePath = ApiClient::apiPrefix + u"/translate"_qs;
const QString writePath = ApiClient::apiPrefix + u"/ai/write"_qs;
const QString categoriesPath = ApiClient::apiPrefix + u"/categories"_qs;

TEST_F(AppDelegateTest, EverythingLocalGoesWithTheAccountAndASignOutKeepsTheDrafts)
{
    enum class Step { deleted, otherAccount, otherServer, signedOut };
    struct Case {
        const char* name;
        Step step;
        bool wiped;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"deleted", Step::deleted, true},
             {"another account signs in", Step::otherAccount, true},
             {"another server", Step::otherServer, true},
             {"signed out", Step::signedOut, false},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        transport = std::make_shared<test::FakeTransport>(); // nothing left of the case before
        startSignedInAsOwner();
        WriteBoxController& box = delegate->writing().writeBoxController();
        box.setDraft(WriteBoxController::Draft{u"i has a apple"_qs, QDateTime::currentDateTimeUtc()});
        delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{}));
        delegate->stores().recent().add(u"train ticket"_qs, u"word"_qs);
        AskFeed& feed = delegate->services().askFeed();
        feed.add(AskEntry::create({.text = u"shown"_qs}));
        transport->enqueue(translatePath, test::FakeTransport::ok(JSONValue::object({{u"translated"_qs, u"票"_qs}})));
        test::waitFor(delegate->services().translator().translate(u"ticket"_qs));
        ASSERT_TRUE(delegate->services().translator().cached(u"ticket"_qs));
        const QString writeKey = WriteService::cacheKey(u"i has"_qs, WriteMode::fix, WriteScene::general);
        delegate->services().writer().store(WriteResult{}, writeKey);
        transport->enqueue(categoriesPath, test::FakeTransport::ok(JSONValue(JSONArray{})));
        test::waitFor(delegate->saves().categoryRows(true));
        // What the page kept, as the web engine leaves it on disk while no panel is open.
        const QString pageData = AppPaths().root + u"/WebPanel"_qs;
        ASSERT_TRUE(QDir().mkpath(pageData));
        QFile kept(pageData + u"/kept"_qs);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.close();

        switch (c.step) {
        case Step::deleted:
            transport->enqueue(u"/api/v1/me"_qs, test::FakeTransport::ok());
            EXPECT_EQ(test::waitFor(
                          delegate->windowsFlow().deleteAccount(AccountDeletion::byPassword(u"Harbour-Light-42"_qs))),
                      std::nullopt);
            break;
        case Step::otherAccount: {
            AppSettings snapshot = delegate->stores().settings().settings();
            snapshot.dataOwner = test::userB.toString(QUuid::WithoutBraces).toLower();
            snapshot.lastEmail = u"b@example.com"_qs;
            test::waitFor(delegate->session().checkDataOwner(snapshot));
            break;
        }
        case Step::otherServer:
            test::waitFor(delegate->session().useServer(
                delegate->stores().settings().settings().server == ServerChoice::prod ? ServerChoice::local
                                                                                      : ServerChoice::prod));
            break;
        case Step::signedOut:
            transport->enqueue(u"/api/v1/auth/logout"_qs, test::FakeTransport::ok());
            delegate->session().signOut();
            break;
        }
        settle();
        EXPECT_EQ(box.draft().has_value(), !c.wiped);
        EXPECT_EQ(delegate->stores().queue().count(), c.wiped ? 0 : 1);
        EXPECT_EQ(delegate->stores().recent().list().isEmpty(), c.wiped);
        EXPECT_EQ(delegate->services().translator().cached(u"ticket"_qs).has_value(), !c.wiped);
        // The writing cache answers without a request (even signed out); an emptied one cannot.
        const qsizetype sent = transport->requests().size();
        transport->enqueue(test::FakeTransport::failure());
        bool answered = true;
        try {
            test::waitFor(delegate->services().writer().write(u"i has"_qs, WriteMode::fix, WriteScene::general));
        } catch (...) {
            answered = false;
        }
        EXPECT_EQ(answered && transport->requests().size() == sent, !c.wiped) << "the writing cache";
        if (c.wiped) {
            // A sign-out empties these too (the feed and the page at once, the categories for the next account).
            EXPECT_EQ(feed.count(), 0);
            EXPECT_FALSE(QFile::exists(kept.fileName()));
            if (delegate->stores().api().isSignedIn()) {
                EXPECT_TRUE(transport->reaches([&] { return delegate->saves().categoryRows(false); }))
                    << "the category cache";
            }
        }
    }
}

} // namespace
