// The delegate's saves and their confirmation, offscreen: the saved toast or the snack, and the category calls the
// toast makes, over a scripted transport.
#include "app/shell/AppDelegate.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/SessionCoordinator.h"

#include "app/cards/SavedToastController.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/UsageModeState.h"
#include "core/api/Session.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"
#include "support/ManualClock.h"
#include "support/SnackText.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;
using test::snackText;

// The same id goes into the stored session and into settings.json as dataOwner, so the delegate
// starts signed in as the owner of the local data.
const QUuid user = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-111111111111"));
const QString entriesPath = QStringLiteral("/api/v1/entries");
const QString categoriesPath = QStringLiteral("/api/v1/categories");
const QRectF bubble(400, 300, 320, 120);

// Pads n with zeros to twelve decimal digits to fill the last group of the id: uuid(101) ends in
// 000000000101. A negative n would put a minus sign there and give no valid id. The tests use
// small numbers for entries and 101 upwards for categories, so the two never collide.
QUuid uuid(int n)
{
    return QUuid(QStringLiteral("aaaaaaaa-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The form ids take in JSON and in request paths: no braces, lower case. TheCategoryHostCalls
// compares whole request bodies as text, so the form has to match exactly.
QString lower(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

// The server's reply to a save: the entry and its categories.
FakeTransport::Answer savedReply(const QUuid& id, QList<CategoryRef> categories = {})
{
    // With no categories given the reply still carries the member, as an empty array.
    JSONArray refs;
    for (const CategoryRef& ref : categories)
        refs.push_back(JSONValue::object({{QStringLiteral("id"), lower(ref.id)}, {QStringLiteral("path"), ref.path}}));
    return FakeTransport::ok(
        JSONValue::object({{QStringLiteral("id"), lower(id)}, {QStringLiteral("categories"), refs}}));
}

// Ids start at uuid(101): a count of 2 gives uuid(101) "Category 1" and uuid(102) "Category 2",
// and 0 gives an empty list, a user without categories.
FakeTransport::Answer categoriesReply(int count)
{
    JSONArray list;
    for (int i = 1; i <= count; ++i)
        list.push_back(JSONValue::object({{QStringLiteral("id"), lower(uuid(100 + i))},
                                          {QStringLiteral("name"), QStringLiteral("Category %1").arg(i)}}));
    return FakeTransport::ok(JSONValue(list));
}

// A signed-in delegate without the desktop parts over a scripted transport.
class AppDelegateSavesTest : public ::testing::Test {
protected:
    // The session, the settings and the preferences answer have to be in place before start(),
    // which uses them. Draining the events afterwards lets the start-up work finish, so that it
    // doesn't mix with the answers a test queues later.
    void SetUp() override
    {
        L::setLanguage(L::englishTag);
        const Session session{QStringLiteral("access"), QStringLiteral("refresh"),
                              SessionUser{user, QStringLiteral("a@example.com"), std::nullopt, true, std::nullopt}};
        secrets->item = session.encode();
        JSONObject settings;
        settings.setValue(JSONValue(lower(user)), QStringLiteral("dataOwner"));
        settings.setValue(JSONValue(true), QStringLiteral("firstRunDone"));
        ASSERT_NO_THROW(JsonFile::write(JSONValue(settings), dir.filePath(QStringLiteral("settings.json"))));
        transport->enqueue(QStringLiteral("/api/v1/me/preferences"), FakeTransport::ok(JSONValue(JSONObject{})));
        AppDelegate::Options options;
        options.arguments = {QStringLiteral("vantrop")};
        options.dataRoot = dir.path();
        options.transport = transport;
        options.secrets = secrets;
        options.notices = std::make_shared<test::FakeNotificationBus>();
        options.userDefaultsFile = dir.filePath(QStringLiteral("flags.conf"));
        options.desktop = false;
        // Time moves only when a test advances the clock, so the two-second limit on confirmations
        // can be tested exactly and without waiting.
        options.clock = clock.monotonic();
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_EQ(delegate->start(), std::nullopt);
        test::drainEvents(20);
        // Set after the start, so that each test begins in learning mode whatever the start made
        // of the settings.
        UsageModeState::shared().set(UsageModes::learning);
    }
    // The usage mode is shared by the whole process and outlives the delegate; a table that ends
    // in work mode would otherwise carry it into the next test.
    void TearDown() override { UsageModeState::shared().set(UsageModes::learning); }

    // A save through the delegate, confirmed as the bubble does.
    SaveResult saveAndConfirm(const QString& text, const QString& message = QStringLiteral("Saved"))
    {
        // The save has to finish first, because its result tells announceSave which entry was
        // saved or that the save was queued.
        const SaveResult result = waitFor(delegate->saves().saveToLibrary(text, QStringLiteral("译文"), std::nullopt));
        delegate->saves().announceSave(result, message, bubble);
        // The choice between toast and snack may wait for the user's categories, so the events run
        // before a caller looks at the outcome.
        test::drainEvents(20);
        return result;
    }

    // False both when no toast is registered and when one is registered but its panel is hidden.
    bool toastShown() const
    {
        return delegate->saves().savedToast() && delegate->saves().savedToast()->panel()->isVisible();
    }

    // Members are destroyed in reverse order, so the delegate goes before the clock, the folder
    // and the fakes it was given.
    test::ManualClock clock;
    QTemporaryDir dir;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<test::FakeSecretStore> secrets = std::make_shared<test::FakeSecretStore>();
    std::unique_ptr<AppDelegate> delegate;
};

// The toast needs learning mode, an entry the server has answered for, and something to choose
// from: categories on the entry itself or in the user's list. When one of these is lacking, the
// plain snack confirms the save.
TEST_F(AppDelegateSavesTest, TheConfirmationBecomesTheToastOnlyWhenItOffersAChoice)
{
    struct Case {
        const char* name;
        QString mode;
        std::optional<FakeTransport::Answer> save; // none: the save is queued (no network)
        std::optional<int> categories;             // the user's categories, when they are asked for
        bool toast;
    };
    const QList<CategoryRef> filed{{uuid(101), QStringLiteral("Work")}};
    for (const Case& c : std::initializer_list<Case>{
             {"learning, the user has categories", UsageModes::learning, savedReply(uuid(1)), 2, true},
             {"learning, no categories at all", UsageModes::learning, savedReply(uuid(2)), 0, false},
             {"learning, the entry has categories", UsageModes::learning, savedReply(uuid(3), filed), std::nullopt,
              true},
             {"work mode", UsageModes::work, savedReply(uuid(4), filed), std::nullopt, false},
             {"queued offline", UsageModes::learning, std::nullopt, std::nullopt, false},
         }) {
        SCOPED_TRACE(c.name);
        // All rows share one delegate, so a toast left by the row before would make toastShown()
        // true for the wrong save.
        delegate->saves().closeSavedToast();
        UsageModeState::shared().set(c.mode);
        // A failed transport stands for being offline: the save then returns a queued result
        // instead of throwing, and the row expects the snack.
        transport->enqueue(entriesPath, c.save ? *c.save : FakeTransport::failure());
        if (c.categories) {
            // A fresh read: the cache of an earlier case would otherwise answer.
            transport->enqueue(categoriesPath, categoriesReply(*c.categories));
            // This read uses up the one queued answer. The decision about the toast then works
            // from the list it left in the cache, since no second answer is waiting.
            waitFor(delegate->saves().categoryRows(true));
        }
        const SaveResult result = saveAndConfirm(QStringLiteral("a word"));
        EXPECT_EQ(result.queued, !c.save);
        EXPECT_EQ(toastShown(), c.toast);
        // Exactly one of the two confirmations appears: the text is absent when the toast shows
        // and "Saved" when it doesn't.
        EXPECT_EQ(snackText(), c.toast ? std::nullopt : std::optional(QStringLiteral("Saved")));
        if (c.toast) {
            EXPECT_EQ(delegate->saves().savedToast()->model().entryId(), result.singleEntry()->id);
        }
        // Every queued answer was fetched, so the save was sent in each row and nothing is left
        // over to answer a request of the next one.
        EXPECT_EQ(transport->pending(), 0);
    }
}

// The writing box, the auto pop-up card and the ask feed confirm a save with a plain message: within two seconds of
// the save that message is the same toast the bubble's saves show; later it is only the message.
TEST_F(AppDelegateSavesTest, AMessageRightAfterAnySaveConfirmsItAsTheToast)
{
    enum class Save { term, quick };
    struct Case {
        const char* name;
        Save save;
        // The age of the save when the message arrives. 1900 ms still counts as its confirmation
        // and 2000 ms no longer does, so the limit itself is outside the window.
        std::chrono::milliseconds after;
        QString mode;
        bool toast;
    };
    int n = 0;
    for (const Case& c : std::initializer_list<Case>{
             {"a term, the message at once", Save::term, std::chrono::milliseconds(0), UsageModes::learning, true},
             {"a quick save, the message soon after", Save::quick, std::chrono::milliseconds(1900),
              UsageModes::learning, true},
             {"a term, the message two seconds later", Save::term, std::chrono::milliseconds(2000),
              UsageModes::learning, false},
             {"a quick save in work mode", Save::quick, std::chrono::milliseconds(0), UsageModes::work, false},
         }) {
        SCOPED_TRACE(c.name);
        delegate->saves().closeSavedToast();
        UsageModeState::shared().set(c.mode);
        // One category is enough to offer a choice, which leaves the elapsed time and the mode as
        // the things that decide the row.
        transport->enqueue(categoriesPath, categoriesReply(1));
        waitFor(delegate->saves().categoryRows(true));
        // A new id for each row, uuid(1) to uuid(4), so the check of entryId can't be met by a
        // toast from an earlier row.
        const QUuid id = uuid(++n);
        transport->enqueue(entriesPath, savedReply(id));
        if (c.save == Save::term)
            waitFor(delegate->saves().saveToLibrary(QStringLiteral("a word"), std::nullopt, std::nullopt));
        else
            waitFor(delegate->saves().quickSave(QStringLiteral("a note")));
        // Advanced after the save has completed, so the message comes exactly c.after later.
        clock.advance(c.after);
        // Nothing in this call names the entry. The delegate has to connect the message with the
        // save it remembers, and the toast must then carry that save's id.
        delegate->saves().showSnack(QStringLiteral("Saved"), bubble);
        test::drainEvents(20);
        EXPECT_EQ(toastShown(), c.toast);
        EXPECT_EQ(snackText(), c.toast ? std::nullopt : std::optional(QStringLiteral("Saved")));
        if (c.toast) {
            EXPECT_EQ(delegate->saves().savedToast()->model().entryId(), id);
        }
        // The save is announced once: a second message is only a message.
        delegate->saves().showSnack(QStringLiteral("Copied"), bubble);
        test::drainEvents(20);
        // In the first two rows a toast was showing until now, so the second message also has to
        // close it.
        EXPECT_FALSE(delegate->saves().savedToast());
        EXPECT_EQ(snackText(), std::optional(QStringLiteral("Copied")));
    }
}

TEST_F(AppDelegateSavesTest, ALaterMessageIsNeverShownAsTheSavesToast)
{
    transport->enqueue(categoriesPath, categoriesReply(1));
    transport->enqueue(entriesPath, savedReply(uuid(1)));
    saveAndConfirm(QStringLiteral("first"));
    ASSERT_TRUE(toastShown());

    // Half a second later another save fails: its message is a plain snack and the toast goes.
    transport->enqueue(entriesPath, FakeTransport::error(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("Broken")));
    // A 400 is an answer from the server, so the save throws. It is not queued, as it would be
    // without a network.
    EXPECT_ANY_THROW(waitFor(delegate->saves().saveToLibrary(QStringLiteral("second"), std::nullopt, std::nullopt)));
    // This comes within two seconds of the first save, but that one has already been announced and
    // the failed one leaves nothing to confirm, so the text stays a plain message.
    delegate->saves().showSnack(QStringLiteral("Could not save: Broken"), bubble);
    test::drainEvents();
    EXPECT_FALSE(delegate->saves().savedToast());
    EXPECT_EQ(snackText(), QStringLiteral("Could not save: Broken"));
}

TEST_F(AppDelegateSavesTest, AMessageWhileTheToastIsDecidedWins)
{
    // The save's toast waits for the user's categories; a message comes first and the toast never appears.
    auto release = transport->hold(categoriesPath, categoriesReply(1));
    transport->enqueue(entriesPath, savedReply(uuid(1)));
    // The categories are held back, so draining the events inside this call ends with the decision
    // still open and neither confirmation chosen.
    saveAndConfirm(QStringLiteral("first"));
    delegate->saves().showSnack(QStringLiteral("Copied"), bubble);
    // Released after the message on purpose: the late answer would bring up the toast if the
    // pending decision had not been dropped. The events are drained again so that it can arrive
    // before the checks.
    release();
    test::drainEvents(20);
    EXPECT_FALSE(delegate->saves().savedToast());
    EXPECT_EQ(snackText(), QStringLiteral("Copied"));
}

TEST_F(AppDelegateSavesTest, OnlyTheNewestToastStays)
{
    // One answer serves both saves, as the second decision can use the list read for the first.
    transport->enqueue(categoriesPath, categoriesReply(1));
    transport->enqueue(entriesPath, savedReply(uuid(1)));
    transport->enqueue(entriesPath, savedReply(uuid(2)));
    saveAndConfirm(QStringLiteral("first"));
    // The pointer turns null if the controller is deleted, so the checks below hold whether the
    // replaced toast is already gone or still exists with its panel hidden.
    QPointer<SavedToastController> first = delegate->saves().savedToast();
    ASSERT_TRUE(first);
    saveAndConfirm(QStringLiteral("second"));
    ASSERT_TRUE(delegate->saves().savedToast());
    EXPECT_EQ(delegate->saves().savedToast()->model().entryId(), uuid(2));
    EXPECT_FALSE(first && first->panel()->isVisible());
    // The first toast's close handler running again leaves the second registered.
    if (first)
        first->close();
    EXPECT_TRUE(toastShown());

    // Signing out also takes down the toast, which belongs to an entry of that account.
    delegate->session().signOut();
    EXPECT_FALSE(delegate->saves().savedToast());
}

TEST_F(AppDelegateSavesTest, TheCategoryHostCalls)
{
    // A suggestion reply for other entries only answers nothing.
    transport->enqueue(QStringLiteral("/api/v1/categories/suggest"),
                       FakeTransport::ok(JSONValue(JSONArray{JSONValue::object(
                           {{QStringLiteral("entryId"), lower(uuid(9))},
                            {QStringLiteral("candidates"),
                             JSONArray{JSONValue::object({{QStringLiteral("categoryId"), lower(uuid(101))}})}}})})));
    EXPECT_EQ(waitFor(delegate->saves().suggestCategory(uuid(1))), std::nullopt);
    const auto suggest = transport->requests(QStringLiteral("/api/v1/categories/suggest"));
    ASSERT_EQ(suggest.size(), 1);
    // The body is compared as text: the one entry asked about, in an array, with nothing else sent
    // along.
    EXPECT_EQ(suggest[0].json().text(), QStringLiteral(R"({"entryIds":["%1"]})").arg(lower(uuid(1))));

    const QString entryPath = QStringLiteral("/api/v1/entries/") + lower(uuid(1)) + QStringLiteral("/categories");
    transport->enqueue(entryPath,
                       FakeTransport::ok(JSONValue::object(
                           {{QStringLiteral("categories"),
                             JSONArray{JSONValue::object({{QStringLiteral("id"), lower(uuid(101))},
                                                          {QStringLiteral("path"), QStringLiteral("Work")}})}}})));
    // The request carries ids only, so the path "Work" in the result can come only from the reply.
    const QList<CategoryRef> refs =
        waitFor(delegate->saves().setEntryCategories(uuid(1), {uuid(101)}, QStringLiteral("user")));
    EXPECT_EQ(refs, (QList<CategoryRef>{{uuid(101), QStringLiteral("Work")}}));
    const auto put = transport->requests(entryPath);
    ASSERT_EQ(put.size(), 1);
    // The source string is passed on unchanged, after the ids.
    EXPECT_EQ(put[0].json().text(), QStringLiteral(R"({"categoryIds":["%1"],"source":"user"})").arg(lower(uuid(101))));
}

} // namespace
} // namespace vantrop
