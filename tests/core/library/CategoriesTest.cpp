/*
 * Covers the category tree, the readers that turn JSON into categories, and the requests that file
 * entries. A flat list of categories becomes rows in display order, each with its depth and full
 * path. Readers tolerate bad optional fields but drop an item whose id cannot be read. The choice
 * logic loads rows through a callback and does so only when the saved entries alone do not settle
 * the answer.
 */
#include "core/library/Categories.h"

#include "core/foundation/L.h"

#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

// Pads n to twelve decimal digits, so uuid(7) ends in 000000000007. Ids made from different small
// numbers differ, and their text sorts in the order of the numbers.
QUuid uuid(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The parent is only a number turned into an id; nothing checks that it exists, which is how the
// tests build orphans and cycles.
Category category(int id, const char* name, double order = 0, std::optional<int> parent = std::nullopt)
{
    return Category{uuid(id), parent ? std::optional<QUuid>(uuid(*parent)) : std::nullopt, QString::fromUtf8(name),
                    order};
}

// "name@depth:path" per row.
QStringList describe(const QList<CategoryRow>& rows)
{
    QStringList lines;
    for (const CategoryRow& row : rows)
        lines.append(QStringLiteral("%1@%2:%3").arg(row.name).arg(row.depth).arg(row.path));
    return lines;
}

TEST(Categories, RowsOrderTheTree)
{
    struct Case {
        const char* name;
        QList<Category> categories;
        QStringList rows;
    };
    // In the first case C has the lowest order, 0, but is compared only with its siblings under B,
    // so it follows B. In the cycle, x and y name each other and neither can be reached from the
    // top, so both vanish along with "below". For the duplicated id the first entry's order of 5
    // counts, which puts it after "other" with 1.
    for (const Case& c : std::initializer_list<Case>{
             {"sort order, children after their parent",
              {category(1, "A", 2), category(2, "B", 1), category(3, "C", 0, 2)},
              {"B@1:B", "C@2:B / C", "A@1:A"}},
             {"equal order by name",
              {category(1, "pear"), category(2, "Apple"), category(3, "banana")},
              {"Apple@1:Apple", "banana@1:banana", "pear@1:pear"}},
             {"orphan is top level", {category(1, "lost", 0, 99)}, {"lost@1:lost"}},
             {"self-parent is top level", {category(1, "me", 0, 1)}, {"me@1:me"}},
             {"cycle and what hangs below it left out",
              {category(1, "x", 0, 2), category(2, "y", 0, 1), category(3, "below", 0, 1), category(4, "top")},
              {"top@1:top"}},
             {"first of a duplicated id counts",
              {category(1, "first", 5), category(2, "other", 1), category(1, "second", 0)},
              {"other@1:other", "first@1:first"}},
             {"empty top-level name adds no separator",
              {category(1, ""), category(2, "child", 0, 1)},
              {"@1:", "child@2:child"}},
             {"grandchildren",
              {category(3, "c", 0, 2), category(2, "b", 0, 1), category(1, "a")},
              {"a@1:a", "b@2:a / b", "c@3:a / b / c"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(Categories::rows(c.categories)), c.rows);
    }
}

TEST(Categories, RowsOfIdsTiedOnOrderAndNameAreByUpperCaseText)
{
    const QUuid lower = QUuid::fromString(QStringLiteral("0000000a-0000-4000-8000-000000000000"));
    const QUuid digit = QUuid::fromString(QStringLiteral("00000009-0000-4000-8000-000000000000"));
    // The expected second id is passed first, so a sort that merely kept the input order on a tie
    // would fail.
    const QList<CategoryRow> rows =
        Categories::rows({Category{lower, {}, QStringLiteral("n"), 0}, Category{digit, {}, QStringLiteral("n"), 0}});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, digit); // "9" < "A"
}

// Each category is the child of the one before it, 200000 levels deep. A recursive walk would need
// a stack frame per level and could overflow.
TEST(Categories, DeepChainsNeedNoCallStack)
{
    QList<Category> chain;
    constexpr int depth = 200000;
    // Names stay empty so that paths do not grow with depth; otherwise the text of all paths
    // together would grow with the square of the depth.
    for (int i = 0; i < depth; ++i)
        chain.append(Category{uuid(i), i == 0 ? std::nullopt : std::optional<QUuid>(uuid(i - 1)), QString(), 0});
    const QList<CategoryRow> rows = Categories::rows(chain);
    ASSERT_EQ(rows.size(), depth);
    // Depth counts from 1 at the top level, so the last of 200000 rows has depth 200000.
    EXPECT_EQ(rows.last().depth, depth);
}

TEST(Categories, ReadersSkipWhatTheyCannotRead)
{
    // The first object has a readable id but unusable other fields, and is kept with no parent, an
    // empty name and order 0. The next three have no usable id and are dropped. The last shows
    // that an upper-case id is read too.
    const JSONValue list = JSONValue(JSONArray{
        JSONValue::object({{QStringLiteral("id"), uuid(1).toString(QUuid::WithoutBraces)},
                           {QStringLiteral("parentId"), "nope"},
                           {QStringLiteral("sortOrder"), "3"}}),
        JSONValue::object({{QStringLiteral("id"), 5}}),
        JSONValue::object({{QStringLiteral("name"), "no id"}}),
        JSONValue("text"),
        JSONValue::object({{QStringLiteral("id"), uuid(2).toString(QUuid::WithoutBraces).toUpper()},
                           {QStringLiteral("parentId"), uuid(1).toString(QUuid::WithoutBraces)},
                           {QStringLiteral("name"), "n"},
                           {QStringLiteral("sortOrder"), 2.5}}),
    });
    EXPECT_EQ(Categories::list(list), (QList<Category>{Category{uuid(1), std::nullopt, QString(), 0},
                                                       Category{uuid(2), uuid(1), QStringLiteral("n"), 2.5}}));
    // Anything but an array gives an empty list, not an error.
    EXPECT_TRUE(Categories::list(JSONValue::object({})).isEmpty());

    // A missing "categories" member gives no value, while an empty array gives an empty list, so
    // callers can tell "not sent" from "none".
    EXPECT_EQ(Categories::refs(JSONValue::object({})), std::nullopt);
    EXPECT_EQ(Categories::refs(JSONValue(JSONArray{})), std::nullopt);
    EXPECT_EQ(Categories::refs(JSONValue::object({{QStringLiteral("categories"), JSONArray{}}})), QList<CategoryRef>());

    const std::optional<CategorySuggestion> suggestion = Categories::suggestion(JSONValue::object(
        {{QStringLiteral("entryId"), uuid(7).toString(QUuid::WithoutBraces)},
         {QStringLiteral("candidates"),
          JSONArray{JSONValue::object({{QStringLiteral("categoryId"), uuid(1).toString(QUuid::WithoutBraces)}}),
                    JSONValue::object({{QStringLiteral("categoryId"), 1}}), JSONValue("x")}},
         {QStringLiteral("noneFits"), "yes"}}));
    // Only the candidate with a readable id remains, and "yes" is not a boolean, so it reads as
    // false.
    EXPECT_EQ(suggestion, (CategorySuggestion{uuid(7), {uuid(1)}, false}));
    // Without a readable entry id there is nothing to attach the suggestion to, so the whole of it
    // is dropped.
    EXPECT_EQ(Categories::suggestion(JSONValue::object({{QStringLiteral("entryId"), "x"}})), std::nullopt);
}

TEST(Categories, PicksMergesAndTexts)
{
    const QUuid x = uuid(1), y = uuid(2), z = uuid(3), w = uuid(4);
    // The repeated x is skipped and the result stops at three, which leaves out w.
    EXPECT_EQ(Categories::pickCandidates({x, y, x, z, w}, {x, y, z, w}), (QList<QUuid>{x, y, z}));
    // y is absent from the second list and is skipped before the limit applies, so w now fits as
    // the third.
    EXPECT_EQ(Categories::pickCandidates({x, y, x, z, w}, {x, z, w}), (QList<QUuid>{x, z, w}));
    // y is in both lists but appears once, at its place in the first.
    EXPECT_EQ(Categories::mergeIds({x, y}, {y, z}), (QList<QUuid>{x, y, z}));

    EXPECT_EQ(Categories::displayPath({}), L::text(QStringLiteral("categories.uncategorized")));
    EXPECT_EQ(Categories::displayPath({{x, QStringLiteral("A")}, {y, QStringLiteral("B / C")}}),
              QStringLiteral("A") + L::text(QStringLiteral("categories.separator")) + QStringLiteral("B / C"));
    // Looks only for the name because the words around it are localised.
    EXPECT_TRUE(Categories::savedToastText({{x, QStringLiteral("Travel")}}).contains(QStringLiteral("Travel")));
}

// The rows are taken by value so that the coroutine owns its copy. The counter is a pointer and
// must outlive the task.
QCoro::Task<QList<CategoryRow>> rowsOf(QList<CategoryRow> rows, int* calls)
{
    ++*calls;
    co_return rows;
}

QCoro::Task<QList<CategoryRow>> failingRows(int* calls)
{
    ++*calls;
    throw std::runtime_error("offline");
    // Never reached, but it makes this function a coroutine. The exception is then stored in the
    // task and raised when awaited, instead of being thrown by the call itself.
    co_return {};
}

TEST(Categories, ShouldOfferChoice)
{
    const CategoryRow row{uuid(1), QStringLiteral("a"), QStringLiteral("a"), 1};
    const SavedEntry bare{uuid(9), QStringLiteral("t"), {}};
    const SavedEntry filed{uuid(8), QStringLiteral("t"), {{uuid(1), QStringLiteral("a")}}};
    int calls = 0;
    EXPECT_FALSE(waitFor(Categories::shouldOfferChoice({}, [&] { return rowsOf({row}, &calls); })));
    EXPECT_TRUE(waitFor(Categories::shouldOfferChoice({bare, filed}, [&] { return rowsOf({}, &calls); })));
    // Neither call needed the rows: with nothing saved the answer is no, and with one entry
    // already filed it is yes.
    EXPECT_EQ(calls, 0);
    // With only unfiled entries the answer depends on whether any category exists. A failed load
    // counts as no and does not reach the caller.
    EXPECT_TRUE(waitFor(Categories::shouldOfferChoice({bare}, [&] { return rowsOf({row}, &calls); })));
    EXPECT_FALSE(waitFor(Categories::shouldOfferChoice({bare}, [&] { return rowsOf({}, &calls); })));
    EXPECT_FALSE(waitFor(Categories::shouldOfferChoice({bare}, [&] { return failingRows(&calls); })));
    EXPECT_EQ(calls, 3);
}

TEST(CategoryRequests, BodiesAndReplies)
{
    test::SignedInApi server;
    // Written in upper case on purpose: the request path and body below must use the lower-case
    // form.
    const QUuid entry = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"));
    // This reply has no "categories" member, which the call turns into an empty list.
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({})));
    EXPECT_TRUE(waitFor(setEntryCategories(server.api, entry, {uuid(2), uuid(1)}, QStringLiteral("user"))).isEmpty());
    const QList<FakeTransport::Recorded> puts =
        server.transport->requests(QStringLiteral("/api/v1/entries/aaaaaaaa-0000-4000-8000-000000000001/categories"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().method, HTTPMethod::put);
    // The ids are sent in the order given, 2 before 1, and not sorted.
    EXPECT_EQ(
        *puts.first().body,
        R"({"categoryIds":["00000000-0000-4000-8000-000000000002","00000000-0000-4000-8000-000000000001"],"source":"user"})");

    // The object lacks candidates and the noneFits flag, which read as empty and false; the bare
    // number is skipped.
    server.transport->enqueue(FakeTransport::ok(JSONArray{
        JSONValue::object({{QStringLiteral("entryId"), entry.toString(QUuid::WithoutBraces)}}), JSONValue(3)}));
    EXPECT_EQ(waitFor(suggestCategories(server.api, {entry})), (QList<CategorySuggestion>{{entry, {}, false}}));
    EXPECT_EQ(server.onlyBody(QStringLiteral("/categories/suggest")).data(),
              R"({"entryIds":["aaaaaaaa-0000-4000-8000-000000000001"]})");
    // An object where a list is expected means no suggestions, not a failure.
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({})));
    EXPECT_TRUE(waitFor(suggestCategories(server.api, {entry})).isEmpty());
}

} // namespace
} // namespace vantrop
