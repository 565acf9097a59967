/*
 * Runs the model behind a saved entry's toast against a scripted host and checks both what the
 * user sees and what is sent. Tests fill the host with rows, a suggestion or errors, build the
 * model with make(), then load the picker or ask for a suggestion, tick choices by id and call
 * assign(). Depending on the state, assign() sends the ticked ids, closes without a request, or
 * repeats a failed load. The host records calls and sent ids while the fixture's hooks count
 * changes, leaves and mode switches. Rows and errors must be set before the load that is meant to
 * see them.
 */
#include "app/cards/SavedToastModel.h"

#include "FakeCategoryHost.h"
#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vantrop {
namespace {

using Mode = SavedToastModel::Mode;
using test::FakeCategoryHost;

// Pads n with zeros to twelve decimal digits in the last group, so uuid(99) ends in 000000000099.
// Equal numbers give equal ids, which lets tests state expected ids as small numbers.
QUuid uuid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The last value is the depth counted from 1, while a picker choice counts its indent from 0: work
// at depth 1 shows with indent 0, replies at depth 3 with indent 2.
const CategoryRow work{uuid(1), QStringLiteral("Work"), QStringLiteral("Work"), 1};
const CategoryRow mail{uuid(2), QStringLiteral("Mail"), QStringLiteral("Work / Mail"), 2};
const CategoryRow replies{uuid(3), QStringLiteral("Replies"), QStringLiteral("Work / Mail / Replies"), 3};
const CategoryRow travel{uuid(4), QStringLiteral("Travel"), QStringLiteral("Travel"), 1};
const CategoryRow food{uuid(5), QStringLiteral("Food"), QStringLiteral("Food"), 1};

// Expected strings are looked up by key, so the tests hold whatever the wording behind a key is.
QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

// One toast over a fake host, with the hooks counted.
class SavedToastModelTest : public ::testing::Test {
protected:
    // Replaces any earlier model, so a loop can call it once per case. The counters and modes are
    // not reset here; a test that compares them per case must clear them itself. Hooks are set
    // after construction, so nothing the constructor does is counted.
    void make(QList<CategoryRef> categories = {})
    {
        model = std::make_unique<SavedToastModel>(SavedEntry{uuid(99), QStringLiteral("a word"), categories}, host);
        model->setHooks({[this] { ++changes; }, [this] { ++leaves; }, [this](Mode mode) { modes.append(mode); }});
    }

    // Gives labels in the order of the choices, not in the order of ticking. In the picker a label
    // is the short name, in a suggestion the full path.
    QStringList ticked() const
    {
        QStringList labels;
        for (const SavedToastChoice& choice : model->choices()) {
            if (choice.ticked)
                labels.append(choice.label);
        }
        return labels;
    }

    // Declared before the model that is built on it, so it is destroyed after the model.
    FakeCategoryHost host;
    std::unique_ptr<SavedToastModel> model;
    int changes = 0;
    int leaves = 0;
    QList<Mode> modes;
};

TEST_F(SavedToastModelTest, PickerShowsTheTreeWithTheEntrysCategoriesTicked)
{
    host.rows = {work, mail, replies, travel};
    make({{uuid(3), replies.path}, {uuid(4), travel.path}});
    EXPECT_EQ(model->message(), Categories::savedToastText(model->categories()));
    waitFor(model->loadPicker());
    // The picker asks for the rows with "force", unlike a suggestion, which makes do with
    // "cached".
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("rows force")});
    EXPECT_EQ(model->mode(), Mode::Picker);
    EXPECT_EQ(model->panel()->panelTitle(), text("categories.picker.title"));
    EXPECT_EQ(model->panel()->primaryTitle(), text("categories.picker.done"));
    EXPECT_FALSE(model->panel()->panelNote());
    ASSERT_EQ(model->choices().size(), 4);
    EXPECT_EQ(model->choices()[0].indent, 0);
    EXPECT_EQ(model->choices()[2].indent, 2);
    EXPECT_EQ(model->choices()[2].label, QStringLiteral("Replies"));
    EXPECT_EQ(model->choices()[2].path, replies.path);
    // Only the entry's own categories are ticked: Work and Mail lie above Replies in the tree and
    // stay unticked.
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("Replies"), QStringLiteral("Travel")}));
    EXPECT_TRUE(model->canConfirm());
    EXPECT_EQ(modes, QList<Mode>{Mode::Picker});
    EXPECT_GT(changes, 0);
}

TEST_F(SavedToastModelTest, DoneInThePickerAssignsOnlyWhatChanged)
{
    struct Case {
        const char* name;
        QList<CategoryRef> categories;
        QStringList toggles; // labels clicked in the picker
        // Id lists expected in assign requests. An empty outer list means no request at all; {{}}
        // means one request with an empty list, which removes the entry from its categories.
        QList<QList<QUuid>> sent;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the same categories in another order", {{uuid(4), travel.path}, {uuid(1), work.path}}, {}, {}},
             {"one ticked and unticked again", {{uuid(1), work.path}}, {"Mail", "Mail"}, {}},
             {"one more", {{uuid(1), work.path}}, {"Travel"}, {{uuid(1), uuid(4)}}},
             {"all unticked", {{uuid(1), work.path}}, {"Work"}, {{}}},
         }) {
        SCOPED_TRACE(c.name);
        // Clears the recorded calls and ids, so a request from the previous case cannot satisfy or
        // spoil this one.
        host = {};
        host.rows = {work, mail, replies, travel};
        changes = leaves = 0;
        modes.clear();
        make(c.categories);
        waitFor(model->loadPicker());
        // toggle() takes an id, so each label is first looked up in the current choices. Naming
        // "Mail" twice ticks and unticks it, which leaves the set equal to the start. The break
        // ends the walk right after toggle(), before changed choices could be iterated further.
        for (const QString& label : c.toggles) {
            for (const SavedToastChoice& choice : model->choices()) {
                if (choice.label == label) {
                    model->toggle(choice.idText());
                    break;
                }
            }
        }
        waitFor(model->assign());
        EXPECT_EQ(host.assignedIds, c.sent);
        EXPECT_EQ(model->mode(), Mode::Line);
        EXPECT_EQ(leaves, 1); // the toast fades out either way
        // The guard also protects sent[0], which does not exist in the cases without a request.
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(host.calls.last(), QStringLiteral("assign user"));
            EXPECT_EQ(model->categories().size(), c.sent[0].size());
        }
    }
}

// Rows that loaded but are empty are no failure: nothing is ticked and nothing was assigned, so
// there is no difference to send and the toast just leaves.
TEST_F(SavedToastModelTest, AnEmptyCategoryListLetsDoneCloseWithoutARequest)
{
    make();
    waitFor(model->loadPicker());
    EXPECT_TRUE(model->choices().isEmpty());
    EXPECT_FALSE(model->panel()->panelNote());
    EXPECT_TRUE(model->canConfirm());
    waitFor(model->assign());
    EXPECT_TRUE(host.assignedIds.isEmpty());
    EXPECT_EQ(leaves, 1);
}

// After a failed load no choice exists, so comparing ticks with the entry's Work would look like
// "all unticked" and wipe its categories. assign() must therefore repeat the load while the error
// stands.
TEST_F(SavedToastModelTest, AFailedLoadNeverSendsAnEmptyList)
{
    host.rowsError = std::make_exception_ptr(ApiError(QStringLiteral("The server is busy."), 503));
    // Rows are present from the start, so only the error explains the empty choices, and clearing
    // it is enough for the retry to succeed.
    host.rows = {work, travel};
    make({{uuid(1), work.path}});
    waitFor(model->loadPicker());
    EXPECT_EQ(model->mode(), Mode::Picker);
    EXPECT_EQ(model->panel()->error(), QStringLiteral("The server is busy."));
    EXPECT_FALSE(model->panel()->panelNote()); // the loading note gave way to the error
    EXPECT_TRUE(model->choices().isEmpty());
    EXPECT_EQ(model->panel()->primaryTitle(), text("common.retry"));

    // The primary button loads the list again instead of assigning nothing.
    host.rowsError = nullptr;
    waitFor(model->assign());
    EXPECT_TRUE(host.assignedIds.isEmpty());
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("rows force"), QStringLiteral("rows force")}));
    EXPECT_EQ(model->panel()->primaryTitle(), text("categories.picker.done"));
    EXPECT_FALSE(model->panel()->error());
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("Work")});
    EXPECT_EQ(model->categories().size(), 1);
    // The retry only fills the picker; the toast stays open until a further assign().
    EXPECT_EQ(leaves, 0);
}

// A server message is shown as it is, unless it is empty; then the general text stands in. The
// text of other exceptions, here "boom", does not reach the user.
TEST_F(SavedToastModelTest, FailuresShowTheirText)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a server message", std::make_exception_ptr(ApiError(QStringLiteral("No such entry."), 404)),
              QStringLiteral("No such entry.")},
             {"no session", std::make_exception_ptr(NeedLoginError()), text("app.needLogin")},
             {"an empty server message", std::make_exception_ptr(ApiError(QString(), 500)), text("error.unknown")},
             {"anything else", std::make_exception_ptr(std::runtime_error("boom")), text("error.unknown")},
         }) {
        SCOPED_TRACE(c.name);
        host = {};
        host.rows = {work, travel};
        host.assignError = c.error;
        make();
        waitFor(model->loadPicker());
        // Without this tick the choices would equal the entry's empty categories, assign() would
        // close without a request, and assignError would never be met.
        model->toggle(uuid(4).toString());
        waitFor(model->assign());
        EXPECT_EQ(model->panel()->error(), c.shown);
        EXPECT_EQ(model->mode(), Mode::Picker);
        EXPECT_FALSE(model->busy());
        // The ticked Travel is not taken over as a category, since the host did not accept it.
        EXPECT_TRUE(model->categories().isEmpty());
        // Ticking clears the error.
        model->toggle(uuid(1).toString());
        EXPECT_FALSE(model->panel()->error());
    }
}

TEST_F(SavedToastModelTest, SuggestionOffersUpToThreeKnownCandidatesUnticked)
{
    host.rows = {work, mail, replies, travel, food};
    // Id 77 is in no row and the second 2 is a repeat, so 2, 4, 1, 5 remain. The limit of three
    // then cuts off 5, which leaves Mail, Travel, Work in the suggested order.
    host.suggestion = CategorySuggestion{uuid(99), {uuid(2), uuid(77), uuid(2), uuid(4), uuid(1), uuid(5)}, false};
    make();
    waitFor(model->askSuggestion());
    // The suggestion holds only ids, so the rows are needed afterwards to find their paths.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("suggest ") + uuid(99).toString(QUuid::WithoutBraces),
                                       QStringLiteral("rows cached")}));
    EXPECT_EQ(model->mode(), Mode::Suggest);
    EXPECT_EQ(model->panel()->panelNote(), text("categories.ai.pickHint"));
    ASSERT_EQ(model->choices().size(), 3);
    EXPECT_EQ(model->choices()[0].label, mail.path); // the full path, flush left
    EXPECT_EQ(model->choices()[0].indent, 0);
    EXPECT_EQ(model->choices()[1].label, travel.path);
    EXPECT_EQ(model->choices()[2].label, work.path);
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_TRUE(model->panel()->showsPrimary());
    EXPECT_EQ(model->panel()->primaryTitle(), text("categories.ai.put"));
    EXPECT_FALSE(model->canConfirm());

    // Travel is ticked before Mail, yet the request below carries 2, 4: the order of clicks is not
    // kept.
    model->toggle(uuid(4).toString());
    model->toggle(uuid(2).toString());
    EXPECT_TRUE(model->canConfirm());
    // The host's answer, not the ticks, supplies the path in the new message.
    host.assigned = QList<CategoryRef>{{uuid(2), mail.path}, {uuid(4), travel.path}};
    waitFor(model->assign());
    EXPECT_EQ(host.calls.last(), QStringLiteral("assign ai"));
    EXPECT_EQ(host.assignedIds, (QList<QList<QUuid>>{{uuid(2), uuid(4)}}));
    EXPECT_EQ(model->mode(), Mode::Line);
    EXPECT_EQ(leaves, 0); // the toast stays with its new message
    EXPECT_EQ(model->message(), L::text(QStringLiteral("categories.putInto"),
                                        {{QStringLiteral("path"), Categories::displayPath(*host.assigned)}}));
    EXPECT_TRUE(model->choices().isEmpty());
}

TEST_F(SavedToastModelTest, SuggestionWithoutAUsableCandidate)
{
    // No suggestion at all and a suggestion whose only id, 70, matches no row must end alike: a
    // note, and no primary button since nothing could be confirmed.
    for (const std::optional<CategorySuggestion>& suggestion :
         {std::optional<CategorySuggestion>(), std::optional(CategorySuggestion{uuid(99), {uuid(70)}, true})}) {
        SCOPED_TRACE(suggestion ? "unknown candidates" : "no suggestion");
        host = {};
        host.rows = {work};
        host.suggestion = suggestion;
        make();
        waitFor(model->askSuggestion());
        EXPECT_EQ(model->panel()->panelNote(), text("categories.ai.noneFits"));
        EXPECT_TRUE(model->choices().isEmpty());
        EXPECT_FALSE(model->panel()->showsPrimary());
        EXPECT_FALSE(model->canConfirm());
    }
}

TEST_F(SavedToastModelTest, AFailedSuggestionRetries)
{
    host.rows = {work};
    host.suggestionError = std::make_exception_ptr(ApiError::network());
    make();
    waitFor(model->askSuggestion());
    EXPECT_EQ(model->mode(), Mode::Suggest);
    EXPECT_TRUE(model->panel()->error());
    EXPECT_FALSE(model->panel()->panelNote());
    EXPECT_TRUE(model->panel()->showsPrimary());
    EXPECT_EQ(model->panel()->primaryTitle(), text("common.retry"));
    // Nothing is ticked, but the button now means retry, so it must be usable. With a loaded
    // suggestion it waits for a tick.
    EXPECT_TRUE(model->canConfirm());

    host.suggestionError = nullptr;
    host.suggestion = CategorySuggestion{uuid(99), {uuid(1)}, false};
    // Repeats the suggestion request, because that is what failed; no ids are sent.
    waitFor(model->assign());
    EXPECT_TRUE(host.assignedIds.isEmpty());
    EXPECT_FALSE(model->panel()->error());
    ASSERT_EQ(model->choices().size(), 1);
    EXPECT_EQ(model->panel()->primaryTitle(), text("categories.ai.put"));
}

TEST_F(SavedToastModelTest, ResultsForALeftModeAreDropped)
{
    host.rows = {work, travel};
    make();
    // The gate holds the host's rows call open. The copy lets the test release it later, whatever
    // the model has done in between.
    host.gate.emplace();
    OneShot<> release = *host.gate;
    // Only starts the load; draining events lets it reach the host and stop at the gate, so the
    // model is surely busy below.
    model->openPicker();
    test::drainEvents();
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(model->canConfirm());
    model->suggest(); // ignored while busy
    test::drainEvents();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("rows force")});

    model->backToLine(); // cancel stays usable
    EXPECT_EQ(model->mode(), Mode::Line);
    // The rows arrive after the user went back. The wait lets the late answer be handled, and the
    // mode list then proves that Picker was not entered again.
    release.setValue();
    ASSERT_TRUE(test::runUntil([&] { return !model->busy(); }));
    EXPECT_EQ(model->mode(), Mode::Line);
    EXPECT_TRUE(model->choices().isEmpty());
    EXPECT_EQ(modes, (QList<Mode>{Mode::Picker, Mode::Line}));
}

TEST_F(SavedToastModelTest, AnAnswerAfterTheToastIsGoneIsHarmless)
{
    host.rows = {work};
    make();
    host.gate.emplace();
    OneShot<> release = *host.gate;
    model->openPicker();
    test::drainEvents();
    // Destroys the model while its rows call is still held. Releasing the gate and draining events
    // then lets the rest of the load run, which must not touch the destroyed model.
    model.reset();
    release.setValue();
    test::drainEvents();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("rows force")});
}

} // namespace
} // namespace vantrop
