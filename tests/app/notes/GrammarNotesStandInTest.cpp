// The notes model over the real notes client and transport, against the API stand-in on a loopback socket.
#include "app/notes/GrammarNotesModel.h"

#include "core/account/AccountRequests.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/L.h"
#include "core/writing/GrammarNotesClient.h"
#include "support/AsyncTestHelpers.h"
#include "support/StandIn.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::StandIn;
using test::waitFor;

struct NotesOverStandIn {
    StandIn standIn{StandIn::Mode::demo};
    std::shared_ptr<QtHttpTransport> transport = std::make_shared<QtHttpTransport>(5s, QtHttpTransport::Proxy::none);
    std::shared_ptr<InMemorySessionStore> sessions = std::make_shared<InMemorySessionStore>();
    ApiClient api{transport, sessions, [this] { return standIn.baseURL(); }, ClientInfo{QStringLiteral("1.0"), false},
                  [] { return QStringLiteral("en"); }};
    AccountRequests account{api};
    GrammarNotesClient client{api};
    GrammarNotesModel model{client, [this] { return sessions->load().has_value(); }, [] {}};
};

QStringList pointIds(const QVariantList& groups)
{
    QStringList ids;
    for (const QVariant& group : groups)
        for (const QVariant& point : group.toMap().value(QStringLiteral("points")).toList())
            ids.append(point.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

// The requests of that method to the path below "/api/v1".
qsizetype requestCount(const StandIn& standIn, const QString& method, const QString& path)
{
    qsizetype count = 0;
    for (const JSONValue& line : standIn.requests(path))
        if (line.member("method") == JSONValue(method))
            ++count;
    return count;
}

TEST(GrammarNotesStandInTest, ListsOpensAndDeletesAgainstTheServer)
{
    L::setLanguage(QStringLiteral("en"));
    NotesOverStandIn c;
    waitFor(c.model.load());
    EXPECT_EQ(c.model.pageView()->pageKind(), QStringLiteral("signedOut"));

    waitFor(c.account.login(QStringLiteral("mira.notes@example.org"), QStringLiteral("Harbour-Light-42")));
    waitFor(c.model.load());
    ASSERT_EQ(c.model.pageView()->pageKind(), QStringLiteral("points"));
    const QVariantList groups = c.model.pageView()->pointGroups();
    ASSERT_FALSE(groups.isEmpty());
    const QString pointId = pointIds(groups).value(0);
    ASSERT_FALSE(pointId.isEmpty());

    waitFor(c.model.openPoint(QUuid::fromString(pointId)));
    ASSERT_EQ(c.model.pageView()->pageKind(), QStringLiteral("point"));
    EXPECT_FALSE(c.model.pageView()->point().value(QStringLiteral("title")).toString().isEmpty());
    const QVariantList history = c.model.pageView()->point().value(QStringLiteral("history")).toList();
    ASSERT_FALSE(history.isEmpty());

    // A history card opens its writing record.
    const QString recordId = history[0].toMap().value(QStringLiteral("recordId")).toString();
    waitFor(c.model.openRecord(QUuid::fromString(recordId)));
    ASSERT_EQ(c.model.pageView()->pageKind(), QStringLiteral("record"));
    EXPECT_FALSE(c.model.pageView()->record().value(QStringLiteral("output")).toString().isEmpty());
    EXPECT_TRUE(c.model.pageView()
                    ->record()
                    .value(QStringLiteral("place"))
                    .toString()
                    .contains(L::text(QStringLiteral("scene.chat"))));

    c.model.setTab(GrammarNotesModel::Tab::records);
    waitFor(c.model.load());
    ASSERT_EQ(c.model.pageView()->pageKind(), QStringLiteral("records"));
    EXPECT_FALSE(c.model.pageView()->records().isEmpty());

    // Deleting the point: the first press arms, the second deletes and shows the list again without it.
    c.model.setTab(GrammarNotesModel::Tab::points);
    waitFor(c.model.openPoint(QUuid::fromString(pointId)));
    waitFor(c.model.requestDelete());
    const QString pointPath = QStringLiteral("/grammar/points/") + pointId;
    EXPECT_EQ(requestCount(c.standIn, QStringLiteral("DELETE"), pointPath), 0);
    waitFor(c.model.requestDelete());
    EXPECT_EQ(requestCount(c.standIn, QStringLiteral("DELETE"), pointPath), 1);
    EXPECT_EQ(c.model.notice(), L::text(QStringLiteral("snack.deleted")));
    ASSERT_EQ(c.model.pageView()->pageKind(), QStringLiteral("points"));
    EXPECT_FALSE(pointIds(c.model.pageView()->pointGroups()).contains(pointId));
    L::setLanguage(std::nullopt);
}

} // namespace
} // namespace vantrop
