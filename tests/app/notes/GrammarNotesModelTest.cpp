#include "app/notes/GrammarNotesModel.h"

#include "app/notes/FakeGrammarNotesSource.h"
#include "app/notes/GrammarNotesText.h"
#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/Spin.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeGrammarNotesSource;

QString tr(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

const QUuid pointId = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-111111111111"));
const QUuid otherPointId = QUuid::fromString(QStringLiteral("22222222-2222-4222-8222-222222222222"));
const QUuid recordId = QUuid::fromString(QStringLiteral("33333333-3333-4333-8333-333333333333"));
const QUuid otherRecordId = QUuid::fromString(QStringLiteral("44444444-4444-4444-8444-444444444444"));

QDateTime noon(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(12, 0), QTimeZone::utc());
}

GrammarPointSummary summary(QUuid id, const char* title, const char* category, qint64 occurrences)
{
    GrammarPointSummary point;
    point.id = id;
    point.title = QString::fromUtf8(title);
    point.category = QString::fromUtf8(category);
    point.occurrences = occurrences;
    point.createdAt = noon(1);
    return point;
}

WritingRecordSummary recordSummary(QUuid id, const QString& output)
{
    WritingRecordSummary record;
    record.id = id;
    record.output = output;
    record.scene = QStringLiteral("email");
    record.host = QStringLiteral("mail.example.org");
    record.corrections = 3;
    record.asked = 1;
    record.createdAt = noon(2);
    return record;
}

WritingStats statsOf(qint64 checks)
{
    WritingStats stats;
    stats.days = 30;
    stats.checks = checks;
    stats.errorsPer100Words = 2;
    return stats;
}

// A model over the scripted source, signed in unless the test says otherwise.
class GrammarNotesModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L::setLanguage(QStringLiteral("en"));
        source.pointsAnswer = [] {
            return Paged<GrammarPointSummary>{{summary(pointId, "Articles", "articles", 2)}, 1};
        };
        source.recordsAnswer = [] { return Paged<WritingRecordSummary>{{recordSummary(recordId, "Fine.")}, 1}; };
        source.statsAnswer = [] { return statsOf(4); };
        source.pointAnswer = [] {
            GrammarPointDetail detail;
            detail.point = summary(pointId, "Articles", "articles", 2);
            return detail;
        };
        source.recordAnswer = [] { return JSONParser::parse(R"({"draft": "a text", "output": "A text."})"); };
    }
    void TearDown() override { L::setLanguage(std::nullopt); }

    void run(QCoro::Task<> task) { test::waitFor(std::move(task)); }

    // Runs the loop until the source has been called `count` times in all.
    void waitForCalls(qsizetype count)
    {
        ASSERT_TRUE(test::spinUntil([&] { return source.calls.size() >= count; }, 5s));
    }

    FakeGrammarNotesSource source;
    bool signedIn = true;
    int signIns = 0;
    GrammarNotesModel model{source, [this] { return signedIn; }, [this] { ++signIns; }};
};

TEST_F(GrammarNotesModelTest, LoadShowsTheListOfTheTabAndTheStats)
{
    struct Case {
        const char* name;
        GrammarNotesModel::Tab tab;
        QString pageKind;
        QStringList calls;
    } cases[] = {
        {"points",
         GrammarNotesModel::Tab::points,
         QStringLiteral("points"),
         {QStringLiteral("points category=- page=1 size=200"), QStringLiteral("stats days=30")}},
        {"records",
         GrammarNotesModel::Tab::records,
         QStringLiteral("records"),
         {QStringLiteral("records page=1 size=50"), QStringLiteral("stats days=30")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.calls.clear();
        model.setTab(c.tab);
        const int pageId = model.pageId();
        run(model.load());
        QStringList calls;
        for (const auto& call : source.calls)
            calls.append(call.operation + QLatin1Char(' ') + call.arguments);
        calls.sort();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(model.pageView()->pageKind(), c.pageKind);
        EXPECT_EQ(model.pageId(), pageId + 1);
        EXPECT_EQ(model.stats(), statsOf(4));
        EXPECT_FALSE(model.statsLine().isEmpty());
        EXPECT_TRUE(model.pageView()->messageText().isEmpty());
    }
}

TEST_F(GrammarNotesModelTest, LoadWhileSignedOutShowsTheSignInPage)
{
    run(model.load());
    ASSERT_TRUE(model.stats());
    signedIn = false;
    const int pageId = model.pageId();
    run(model.load());
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("signedOut"));
    EXPECT_FALSE(model.stats());
    EXPECT_EQ(model.pageId(), pageId + 1);
    EXPECT_EQ(model.pageView()->messageText(), tr("notes.loginNeeded"));
    EXPECT_EQ(model.pageView()->messageButton(), tr("common.login"));
    model.signIn();
    EXPECT_EQ(signIns, 1);
}

TEST_F(GrammarNotesModelTest, FailuresBecomePages)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString pageKind;
        QString message;
        QString button;
    } cases[] = {
        {"server error", [] { throw ApiError(QStringLiteral("Server down"), 503); }, QStringLiteral("failed"),
         QStringLiteral("Server down"), tr("common.retry")},
        {"no session", [] { throw NeedLoginError(); }, QStringLiteral("signedOut"), QString(), tr("common.login")},
        {"anything else", [] { throw std::runtime_error("boom"); }, QStringLiteral("failed"),
         L::errorText(std::nullopt), tr("common.retry")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.pointsAnswer = [&c]() -> Paged<GrammarPointSummary> {
            c.fail();
            return {};
        };
        run(model.load());
        EXPECT_EQ(model.pageView()->pageKind(), c.pageKind);
        EXPECT_EQ(model.pageView()->failureMessage(), c.message);
        EXPECT_EQ(model.pageView()->failureRetry(), c.pageKind == QLatin1String("failed"));
        EXPECT_EQ(model.pageView()->messageButton(), c.button);
        if (c.pageKind == QLatin1String("failed")) {
            EXPECT_EQ(model.pageView()->messageText(), tr("notes.loadFailed", {{QStringLiteral("error"), c.message}}));
        }
    }
    // A detail page that fails offers a way back, not a retry.
    source.pointAnswer = []() -> GrammarPointDetail { throw ApiError(QStringLiteral("Gone"), 404); };
    run(model.openPoint(pointId));
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("failed"));
    EXPECT_FALSE(model.pageView()->failureRetry());
    EXPECT_EQ(model.pageView()->messageButton(), tr("action.back"));
}

TEST_F(GrammarNotesModelTest, ACancelledRequestPutsBackThePageBeforeIt)
{
    run(model.load());
    ASSERT_EQ(model.pageView()->pageKind(), QStringLiteral("points"));
    struct Case {
        const char* name;
        std::function<QCoro::Task<>()> start;
    } cases[] = {
        {"load", [this] { return model.load(); }},
        {"open a point", [this] { return model.openPoint(pointId); }},
        {"open a record", [this] { return model.openRecord(recordId); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.pointsAnswer = []() -> Paged<GrammarPointSummary> { throw CancellationError(); };
        source.pointAnswer = []() -> GrammarPointDetail { throw CancellationError(); };
        source.recordAnswer = []() -> JSONValue { throw CancellationError(); };
        source.statsAnswer = [] { return statsOf(8); };
        const QVariantList before = model.pageView()->pointGroups();
        run(c.start());
        EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("points"));
        EXPECT_EQ(model.pageView()->pointGroups(), before);
        EXPECT_EQ(model.stats(), statsOf(4));
    }
}

TEST_F(GrammarNotesModelTest, OnlyTheLatestRequestDecidesThePage)
{
    source.hold = true;
    model.selectTab(QStringLiteral("points"));
    waitForCalls(2); // stats and points
    model.selectTab(QStringLiteral("records"));
    waitForCalls(4);
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("loading"));
    source.statsAnswer = [] { return statsOf(9); };
    // The later records list and stats answer first, the overtaken points list and stats after them.
    source.release(2);
    source.release(3);
    ASSERT_TRUE(
        test::spinUntil([&] { return model.pageView()->pageKind() == QLatin1String("records") && model.stats(); }, 5s));
    source.statsAnswer = [] { return statsOf(1); };
    source.release(0);
    source.release(1);
    test::spinFor(50ms);
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("records"));
    EXPECT_EQ(model.tab(), QStringLiteral("records"));
    EXPECT_EQ(model.stats(), statsOf(9));
}

TEST_F(GrammarNotesModelTest, AFailedStatsRequestKeepsTheEarlierStats)
{
    run(model.load());
    source.statsAnswer = []() -> WritingStats { throw ApiError(QStringLiteral("no"), 500); };
    run(model.load());
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("points"));
    EXPECT_EQ(model.stats(), statsOf(4));
}

TEST_F(GrammarNotesModelTest, EmptyListsShowTheirMessage)
{
    source.pointsAnswer = [] { return Paged<GrammarPointSummary>{}; };
    source.recordsAnswer = [] { return Paged<WritingRecordSummary>{}; };
    run(model.load());
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("points"));
    EXPECT_EQ(model.pageView()->messageText(), tr("notes.points.empty"));
    model.setTab(GrammarNotesModel::Tab::records);
    run(model.load());
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("records"));
    EXPECT_EQ(model.pageView()->messageText(), tr("notes.records.empty"));
    EXPECT_TRUE(model.pageView()->messageButton().isEmpty());
}

TEST_F(GrammarNotesModelTest, DeleteArmsThenDeletesAndReloads)
{
    run(model.load());
    run(model.requestDelete()); // a list page has nothing to delete
    EXPECT_FALSE(model.confirmingDeleteId());
    run(model.openPoint(pointId));
    EXPECT_EQ(model.deleteText(), tr("notes.point.delete"));
    run(model.requestDelete());
    EXPECT_TRUE(model.confirmingDelete());
    EXPECT_EQ(model.deleteText(), tr("notes.confirmDelete"));
    EXPECT_FALSE(source.operations().contains(QStringLiteral("deletePoint")));

    source.hold = true;
    source.calls.clear();
    model.remove();
    waitForCalls(1);
    EXPECT_EQ(source.calls[0].operation, QStringLiteral("deletePoint"));
    EXPECT_EQ(source.calls[0].arguments, pointId.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(model.deleting());
    model.remove(); // ignored while deleting
    source.release(0);
    waitForCalls(3); // the list and the stats of the reload
    EXPECT_EQ(model.notice(), tr("snack.deleted"));
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("loading"));
    EXPECT_TRUE(model.deleting());
    source.releaseAll();
    ASSERT_TRUE(test::spinUntil([&] { return !model.deleting(); }, 5s));
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("points"));
    EXPECT_FALSE(model.confirmingDeleteId());
    EXPECT_EQ(source.operations().count(QStringLiteral("deletePoint")), 1);
}

TEST_F(GrammarNotesModelTest, AFailedDeleteStaysArmed)
{
    source.deleteRecordAnswer = [] { throw ApiError(QStringLiteral("Locked"), 409); };
    run(model.openRecord(recordId));
    run(model.requestDelete());
    run(model.requestDelete());
    EXPECT_EQ(model.notice(), tr("snack.deleteFailed", {{QStringLiteral("error"), QStringLiteral("Locked")}}));
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("record"));
    EXPECT_TRUE(model.confirmingDelete());
    EXPECT_FALSE(model.deleting());
    source.deleteRecordAnswer = [] {};
    run(model.requestDelete()); // deletes at once
    EXPECT_EQ(source.operations().count(QStringLiteral("deleteRecord")), 2);
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("points"));

    source.deleteRecordAnswer = [] { throw NeedLoginError(); };
    run(model.openRecord(recordId));
    run(model.requestDelete());
    run(model.requestDelete());
    EXPECT_EQ(model.pageView()->pageKind(), QStringLiteral("signedOut"));
    EXPECT_FALSE(model.confirmingDeleteId());
    EXPECT_FALSE(model.deleting());
}

TEST_F(GrammarNotesModelTest, ANewRequestDisarmsTheDelete)
{
    run(model.openRecord(recordId));
    run(model.requestDelete());
    ASSERT_TRUE(model.confirmingDelete());
    run(model.openRecord(otherRecordId));
    EXPECT_FALSE(model.confirmingDelete());
    run(model.requestDelete()); // only arms the second
    EXPECT_EQ(model.confirmingDeleteId(), otherRecordId);
    EXPECT_FALSE(source.operations().contains(QStringLiteral("deleteRecord")));
}

TEST_F(GrammarNotesModelTest, ANewNoticeRestartsItsTime)
{
    model.setNoticeTime(300ms);
    QSignalSpy changes(&model, &GrammarNotesModel::noticeChanged);
    model.showNotice(QStringLiteral("first"));
    test::spinFor(200ms);
    model.showNotice(QStringLiteral("second"));
    test::spinFor(200ms);
    EXPECT_EQ(model.notice(), QStringLiteral("second")); // the first notice's time no longer counts
    ASSERT_TRUE(test::spinUntil([&] { return model.notice().isEmpty(); }, 2s));
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(GrammarNotesModelTest, OpenFollowsThePageShown)
{
    run(model.load());
    source.calls.clear();
    model.open(pointId.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::spinUntil([&] { return model.pageView()->pageKind() == QLatin1String("point"); }, 5s));
    model.open(recordId.toString(QUuid::WithoutBraces)); // a history card
    ASSERT_TRUE(test::spinUntil([&] { return model.pageView()->pageKind() == QLatin1String("record"); }, 5s));
    model.open(QStringLiteral("not an id"));
    test::spinFor(20ms);
    EXPECT_EQ(source.operations(), (QStringList{QStringLiteral("point"), QStringLiteral("record")}));
    model.back();
    ASSERT_TRUE(test::spinUntil([&] { return model.pageView()->pageKind() == QLatin1String("points"); }, 5s));
}

// The value at a dotted path of maps and lists ("items.0.title").
QVariant at(QVariant value, const QString& path)
{
    for (const QString& step : path.split(QLatin1Char('.'))) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        if (isIndex) {
            const QVariantList list = value.toList();
            if (index >= list.size())
                return QStringLiteral("<no element %1>").arg(step);
            value = list[index];
        } else {
            const QVariantMap map = value.toMap();
            if (!map.contains(step))
                return QStringLiteral("<no key %1>").arg(step);
            value = map[step];
        }
    }
    return value;
}

using Expected = QList<QPair<QString, QVariant>>;

TEST_F(GrammarNotesModelTest, RecordPageReadsTheRecordLeniently)
{
    const QString distantDay = notes::monthDay(GrammarNotesRecords::distantPast());
    const QString add = tr("check.item.add"), asked = tr("notes.asked");
    struct Case {
        const char* name;
        const char* json;
        Expected expected;
    } cases[] = {
        {"a full record",
         R"({"createdAt": "2026-03-05T12:00:00.000000Z", "scene": "chat", "app": "Chat", "host": "",
             "draft": "i has", "output": "I have", "meaning": "  ", "items": [
             {"ordinal": 1, "from": "has", "to": "have", "kind": "verb", "note": "agreement", "asked": true}],
             "messages": [{"role": "user", "content": "why?"}, {"role": "assistant", "content": "because"}]})",
         {{"place", notes::monthDay(noon(5)) + " · " + tr("scene.chat") + " · Chat"},
          {"draft", "i has"},
          {"output", "I have"},
          {"meaning", ""},
          {"itemsTitle", tr("notes.record.items", {{"count", "1"}})},
          {"items.0.title", "1. has → have"},
          {"items.0.meta", "verb" + asked},
          {"items.0.note", "agreement"},
          {"qaTitle", tr("notes.record.qa")},
          {"messages.0.fromUser", true},
          {"messages.1.fromUser", false},
          {"messages.1.content", "because"},
          {"deleteTitle", tr("notes.record.delete")}}},
        {"missing date and scene fall back",
         R"({"draft": 5, "items": []})",
         {{"place", distantDay + " · " + tr("scene.general")},
          {"draft", ""},
          {"itemsTitle", ""},
          {"qaTitle", ""},
          {"items", QVariantList()}}},
        {"a date without zone is unreadable",
         R"({"createdAt": "2026-03-05T12:00:00"})",
         {{"place", distantDay + " · " + tr("scene.general")}}},
        {"items numbered by position unless they carry an ordinal",
         R"({"items": [{"to": "the"}, {"ordinal": 4, "from": "a", "to": ""}, {}, {"ordinal": 1e300},
             {"ordinal": "7", "asked": "true", "kind": 3, "note": ""}]})",
         {{"items.0.title", "1. " + add + "the"},
          {"items.1.title", "4. " + tr("check.item.remove") + "a"},
          {"items.2.title", "3. " + add},
          {"items.3.title", "4. " + add},
          {"items.4.title", "5. " + add},
          {"items.4.meta", ""},
          {"items.4.note", ""}}},
        {"only exactly user is the user",
         R"({"messages": [{"role": "User", "content": "a"}, {"content": "b"}, {"role": "user"}, "text"]})",
         {{"messages.0.fromUser", false},
          {"messages.1.fromUser", false},
          {"messages.2.fromUser", true},
          {"messages.2.content", ""},
          {"messages.3", "<no element 3>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.recordAnswer = [&c] { return JSONParser::parse(c.json); };
        run(model.openRecord(recordId));
        ASSERT_EQ(model.pageView()->pageKind(), QStringLiteral("record"));
        EXPECT_EQ(at(model.pageView()->record(), QStringLiteral("id")), recordId.toString(QUuid::WithoutBraces));
        for (const auto& [path, value] : c.expected) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(at(model.pageView()->record(), path), value);
        }
    }
}

TEST_F(GrammarNotesModelTest, PointPageDerivesItsSections)
{
    const auto occurrence = [](std::optional<QString> sentence, std::optional<QString> corrected, bool asked) {
        GrammarOccurrence o;
        o.recordId = otherRecordId;
        o.from = QStringLiteral("from-text");
        o.sentence = std::move(sentence);
        o.correctedSentence = std::move(corrected);
        o.asked = asked;
        o.host = QStringLiteral("example.org");
        o.at = noon(6);
        return o;
    };
    struct Case {
        const char* name;
        std::optional<const char*> sections;
        QList<GrammarOccurrence> history;
        Expected expected;
    } cases[] = {
        {"no sections: the point's rule, nothing else",
         std::nullopt,
         {},
         {{"rule", "point rule"},
          {"examples", QVariantList()},
          {"contrast", ""},
          {"notes", QVariantList()},
          {"historyTitle", ""},
          {"categoryLine",
           tr("notes.point.category",
              {{"category", GrammarCategoryNames::name(QStringLiteral("articles"))}, {"count", "2"}})}}},
        {"sections win, blank rule hides the section",
         R"({"rule": " \n", "contrast": "a vs the", "examples": ["one", "", 3, "two"],
             "notes": [{"text": "", "at": "2026-03-05"}, {"text": "n1", "at": "later"}, {"text": "n2", "at": "2026-03-05T12:00:00Z"}]})",
         {},
         {{"rule", ""},
          {"contrast", "a vs the"},
          {"examples", QVariantList{"· one", "· ", "· two"}},
          {"notes", QVariantList{"· n1", "· n2" + tr("notes.point.noteAt", {{"at", notes::monthDay(noon(5))}})}}}},
        {"a string rule in the sections", R"({"rule": "sections rule"})", {}, {{"rule", "sections rule"}}},
        {"history cards",
         R"({})",
         {occurrence(std::nullopt, QString(), false),
          occurrence(QStringLiteral("She go."), QStringLiteral("She goes."), true),
          occurrence(QStringLiteral("x"), std::nullopt, false)},
         {{"historyTitle", tr("notes.point.history", {{"count", "3"}})},
          {"history.0.text", "from-text"},
          {"history.0.corrected", ""},
          {"history.0.meta", notes::monthDay(noon(6)) + " · example.org"},
          {"history.1.text", "She go."},
          {"history.1.corrected", "→ She goes."},
          {"history.1.meta", notes::monthDay(noon(6)) + " · example.org" + tr("notes.asked")},
          {"history.1.recordId", otherRecordId.toString(QUuid::WithoutBraces)},
          {"history.2.corrected", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.pointAnswer = [&c] {
            GrammarPointDetail detail;
            detail.point = summary(pointId, "Articles", "articles", 2);
            detail.point.rule = QStringLiteral("point rule");
            if (c.sections)
                detail.sections = JSONParser::parse(*c.sections);
            detail.history = c.history;
            return detail;
        };
        run(model.openPoint(pointId));
        ASSERT_EQ(model.pageView()->pageKind(), QStringLiteral("point"));
        for (const auto& [path, value] : c.expected) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(at(model.pageView()->point(), path), value);
        }
    }
}

TEST_F(GrammarNotesModelTest, ListCardsCarryTheirTexts)
{
    source.pointsAnswer = [] {
        GrammarPointSummary blank = summary(pointId, "Blank rule", "tense", 1);
        blank.rule = QStringLiteral("   ");
        GrammarPointSummary seen = summary(otherPointId, "Seen", "tense", 3);
        seen.rule = QStringLiteral(" keep spaces ");
        seen.lastSeenAt = noon(7);
        return Paged<GrammarPointSummary>{{blank, seen}, 2};
    };
    run(model.load());
    const QVariant groups = model.pageView()->pointGroups();
    EXPECT_EQ(at(groups, QStringLiteral("0.title")), GrammarCategoryNames::name(QStringLiteral("tense")) + " · 2");
    EXPECT_EQ(at(groups, QStringLiteral("0.points.0.title")), QStringLiteral("Seen"));
    EXPECT_EQ(at(groups, QStringLiteral("0.points.0.rule")), QStringLiteral(" keep spaces "));
    EXPECT_EQ(at(groups, QStringLiteral("0.points.0.lastSeen")),
              tr("notes.point.last", {{"day", notes::monthDay(noon(7))}}));
    EXPECT_EQ(at(groups, QStringLiteral("0.points.0.times")), tr("notes.point.times", {{"count", "3"}}));
    EXPECT_EQ(at(groups, QStringLiteral("0.points.1.rule")), QString());
    EXPECT_EQ(at(groups, QStringLiteral("0.points.1.lastSeen")), QString());

    source.recordsAnswer = [] {
        return Paged<WritingRecordSummary>{{recordSummary(recordId, QString(161, QLatin1Char('x')))}, 1};
    };
    model.setTab(GrammarNotesModel::Tab::records);
    run(model.load());
    const QVariant records = model.pageView()->records();
    EXPECT_EQ(at(records, QStringLiteral("0.id")), recordId.toString(QUuid::WithoutBraces));
    EXPECT_EQ(at(records, QStringLiteral("0.output")), QString(160, QLatin1Char('x')) + QStringLiteral("…"));
    EXPECT_EQ(at(records, QStringLiteral("0.place")),
              notes::monthDay(noon(2)) + " · " + tr("scene.email") + " · mail.example.org");
    EXPECT_EQ(at(records, QStringLiteral("0.summary")), tr("notes.record.summary", {{"count", "3"}, {"asked", "1"}}));
}

TEST_F(GrammarNotesModelTest, ALanguageChangeRenewsTheTexts)
{
    run(model.load());
    run(model.openPoint(pointId));
    QSignalSpy page(model.pageView(), &GrammarNotesPageView::pageChanged);
    QSignalSpy stats(&model, &GrammarNotesModel::statsChanged);
    const QString statsBefore = model.statsLine();
    const QVariant pointBefore = at(model.pageView()->point(), QStringLiteral("categoryLine"));
    L::setAllowPseudo(true);
    L::setLanguage(QStringLiteral("qps"));
    L::setAllowPseudo(false);
    ASSERT_TRUE(test::spinUntil([&] { return page.count() > 0 && stats.count() > 0; }, 5s));
    EXPECT_NE(model.statsLine(), statsBefore);
    EXPECT_NE(at(model.pageView()->point(), QStringLiteral("categoryLine")), pointBefore);
}

TEST(GrammarNotesModelLifetimeTest, RequestsThatEndAfterTheModelChangeNothing)
{
    L::setLanguage(QStringLiteral("en"));
    FakeGrammarNotesSource source;
    source.hold = true;
    source.pointAnswer = [] { return GrammarPointDetail{}; };
    auto model = std::make_unique<GrammarNotesModel>(
        source, [] { return true; }, [] {});
    model->reload();
    model->open(pointId.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::spinUntil([&] { return source.calls.size() == 3; }, 5s));
    model->showNotice(QStringLiteral("going"));
    model.reset();
    source.releaseAll();
    test::spinFor(50ms);
    EXPECT_EQ(source.calls.size(), 3);
    L::setLanguage(std::nullopt);
}

} // namespace
} // namespace vantrop
