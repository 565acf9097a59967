// The account's deletion in a delegate with windows: the writing box's draft goes with the account, a sign-out keeps
// it.
#include "AppDelegateFixture.h"

#include "app/writebox/WriteBoxController.h"
#include "core/account/AccountDeletion.h"

using namespace vantrop;
using test::AppDelegateTest;

namespace {

TEST_F(AppDelegateTest, TheWritingBoxDraftGoesWithTheAccountOnly)
{
    struct Case {
        const char* name;
        bool deleted;
    };
    for (const Case& c : std::initializer_list<Case>{{"deleted", true}, {"signed out", false}}) {
        SCOPED_TRACE(c.name);
        renew();
        startSignedInAsOwner();
        WriteBoxController& box = delegate->writeBoxController();
        box.setDraft(WriteBoxController::Draft{u"i has a apple"_qs, QDateTime::currentDateTimeUtc()});
        if (c.deleted) {
            transport->enqueue(u"/api/v1/me"_qs, test::FakeTransport::ok());
            EXPECT_EQ(test::waitFor(delegate->deleteAccount(AccountDeletion::byPassword(u"Harbour-Light-42"_qs))),
                      std::nullopt);
        } else {
            transport->enqueue(u"/api/v1/auth/logout"_qs, test::FakeTransport::ok());
            delegate->signOut();
        }
        settle();
        EXPECT_FALSE(delegate->api().isSignedIn());
        EXPECT_EQ(box.draft().has_value(), !c.deleted);
    }
}

} // namespace
