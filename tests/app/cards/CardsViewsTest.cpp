// Renders the express card and the saved toast in each of their states into PNG contact sheets
// (build/snapshots/cards-light.png and -dark.png), and checks what the views offer in them.
#include "FakeCategoryHost.h"

#include "app/cards/ExpressModel.h"
#include "app/cards/SavedToastModel.h"
#include "app/ui/Appearance.h"
#include "core/api/ApiError.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantrop {
namespace {

using test::FakeCategoryHost;

// Loads the express card and the saved toast into small QML wrappers over their models, pictures
// their states and presses their controls. The card only signals what was pressed; this wrapper
// passes the signals on to the model, whose callbacks a test can record. The toast's model works
// through a fake category host, which a state fills with rows, a suggestion, an error or a gate
// that holds the answer back. Models and hosts are locals declared before the view, so the view is
// destroyed first. The wrapper leaves 16 on each side of the card: 360 wide for a card of 328.
const QString cardView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards
Rectangle {
    required property ExpressModel express
    required property bool keepsLibrary
    width: 360
    height: card.implicitHeight + 32
    color: Ui.Palette.card
    ExpressCardView {
        id: card
        x: 16; y: 16; width: 328
        express: parent.express
        keepsLibrary: parent.keepsLibrary
        onSpeakRequested: english => express.speak(english)
        onCopyBestRequested: express.copyBest()
        onSaveBestRequested: express.saveBest()
        onLineSaveRequested: lineId => express.save(lineId)
    }
}
)");
// On the window colour of the appearance, as the desktop behind the toast would be.
const QString toastView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards
Rectangle {
    required property SavedToastModel toast
    color: Ui.Palette.window
    width: view.implicitWidth
    height: view.implicitHeight
    SavedToastView { id: view; toast: parent.toast }
}
)");

// Makes a fixed id from a small number by padding it to twelve digits: uuid(2) ends in
// 000000000002. The same number gives an equal id each time, so rows, suggestions and expectations
// can refer to one another by number. It must not be negative, as a minus sign would end up among
// the digits.
QUuid uuid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Builds the same value on each call, so a test can call it again for the text it expects, as the
// press tests do with firstStage().best.
ExpressBest firstStage()
{
    return {QStringLiteral("zh"), QStringLiteral("How do I ask for the file politely?"),
            QStringLiteral("Could you send me the file when you have a moment?"),
            QStringLiteral("Polite and neutral; fits e-mail and chat."), QStringLiteral("sentence")};
}

// Three other ways to say it, the last without a tone label, then two terms and a remark. The
// press test relies on the order: the save buttons of the terms follow those of the three
// alternatives.
ExpressMore secondStage()
{
    return {{{QStringLiteral("Would you mind sending me the file?"), QStringLiteral("formal")},
             {QStringLiteral("Can you send the file over?"), QStringLiteral("casual")},
             {QStringLiteral("Please send me the file."), QString()}},
            {{QStringLiteral("when you have a moment"), QStringLiteral("等你有空的时候")},
             {QStringLiteral("send over"), QStringLiteral("发过来")}},
            QStringLiteral("\"When you have a moment\" softens a request without sounding unsure.")};
}

struct CardState {
    const char* caption;
    bool keepsLibrary;
    // Runs before the view is loaded, so the card is created over a finished state.
    std::function<void(ExpressModel&)> prepare;
};

struct ToastState {
    const char* caption;
    // Where the entry is filed when the toast opens. An empty list means uncategorised.
    QList<CategoryRef> categories;
    // Runs after the view is loaded, so the toast has to follow the model into the pictured state.
    std::function<void(SavedToastModel&, FakeCategoryHost&)> prepare;
};

// The last number is the depth, equal to the steps in the path: "Work / E-mail / Replies to
// customers" has 3. Position matters as well, since the button test reads the E-mail row as the
// second choice. "Work / Meetings" stands last, away from its parent.
const QList<CategoryRow> tree{
    {uuid(1), QStringLiteral("Work"), QStringLiteral("Work"), 1},
    {uuid(2), QStringLiteral("E-mail"), QStringLiteral("Work / E-mail"), 2},
    {uuid(3), QStringLiteral("Replies to customers"), QStringLiteral("Work / E-mail / Replies to customers"), 3},
    {uuid(4), QStringLiteral("Travel"), QStringLiteral("Travel"), 1},
    {uuid(5), QStringLiteral("Food"), QStringLiteral("Food"), 1},
    {uuid(6), QStringLiteral("Idioms"), QStringLiteral("Idioms"), 1},
    {uuid(7), QStringLiteral("Phrasal verbs"), QStringLiteral("Phrasal verbs"), 1},
    {uuid(8), QStringLiteral("Small talk"), QStringLiteral("Small talk"), 1},
    {uuid(9), QStringLiteral("Meetings"), QStringLiteral("Work / Meetings"), 2},
};

// Each state starts a new model with begin(), which brings the first stage, and then adds what may
// follow: the second stage, saved marks or a failure.
std::vector<CardState> cardStates()
{
    return {
        {"express, first stage", true,
         [](ExpressModel& m) { m.begin(firstStage(), QStringLiteral("请把文件发给我")); }},
        {"express, both stages", true,
         [](ExpressModel& m) {
             m.begin(firstStage(), QStringLiteral("请把文件发给我"));
             m.applyMore(secondStage());
         }},
        {"express, saved best and term", true,
         [](ExpressModel& m) {
             m.begin(firstStage(), QStringLiteral("请把文件发给我"));
             m.applyMore(secondStage());
             m.setBestSaved(true);
             // The terms come with applyMore(), so an id can only be taken from the list after
             // that call.
             m.markLineSaved(m.terms()[0].id);
         }},
        {"express, second stage failed", true,
         [](ExpressModel& m) {
             m.begin(firstStage(), QStringLiteral("请把文件发给我"));
             // Only the second stage fails, so the first one's best phrasing is still there to be
             // shown beside the failure.
             m.markFailed();
         }},
        {"express, no library, no ask or note", false,
         [](ExpressModel& m) {
             // The sparse case: a best phrasing with no ask, note or kind, then a second stage
             // with one alternative, no terms and no remark. It shows how the card looks when its
             // optional parts are empty.
             m.begin({QStringLiteral("zh"), QString(), QStringLiteral("Thank you!"), QString(), std::nullopt},
                     QStringLiteral("谢谢"));
             m.applyMore({{{QStringLiteral("Thanks a lot!"), QStringLiteral("casual")}}, {}, QString()});
         }},
    };
}

std::vector<ToastState> toastStates()
{
    // Uses the id of the tree's E-mail row, so the loaded picker also lists the category the entry
    // is already in.
    const QList<CategoryRef> filed{{uuid(2), QStringLiteral("Work / E-mail")}};
    return {
        {"toast, uncategorised", {}, [](SavedToastModel&, FakeCategoryHost&) {}},
        {"toast, filed", filed, [](SavedToastModel&, FakeCategoryHost&) {}},
        {"picker, loading", filed,
         [](SavedToastModel& m, FakeCategoryHost& host) {
             // Holds back the host's answer so that the picker is still loading when the window is
             // grabbed. For the same reason openPicker() is not waited for, unlike the loads in
             // the states below.
             host.gate.emplace();
             m.openPicker();
             test::drainEvents();
         }},
        {"picker, loaded", filed,
         [](SavedToastModel& m, FakeCategoryHost& host) {
             // The rows must be in place before the load starts, as waitFor() returns only once it
             // has finished.
             host.rows = tree;
             waitFor(m.loadPicker());
         }},
        {"picker, load failed", filed,
         [](SavedToastModel& m, FakeCategoryHost& host) {
             // The error is stored as an exception pointer for the host to fail with, so the
             // picker ends in its failed state with no rows.
             host.rowsError = std::make_exception_ptr(ApiError::network());
             waitFor(m.loadPicker());
         }},
        {"suggestion",
         {},
         [](SavedToastModel& m, FakeCategoryHost& host) {
             host.rows = tree;
             // The three ids are rows of the tree at depths 3, 2 and 1, so the picture has a long
             // path, a middling one and a short one.
             host.suggestion = CategorySuggestion{uuid(99), {uuid(3), uuid(9), uuid(8)}, false};
             waitFor(m.askSuggestion());
             // Flips one of the three, so the picture shows a choice changed by hand beside two
             // left as suggested. toggle() takes the id as text.
             m.toggle(uuid(3).toString());
         }},
        {"suggestion, none fits",
         {},
         [](SavedToastModel& m, FakeCategoryHost& host) {
             host.rows = tree;
             // An empty list with the flag set is a proper answer, "none fits", and not a failed
             // request.
             host.suggestion = CategorySuggestion{uuid(99), {}, true};
             waitFor(m.askSuggestion());
         }},
    };
}

class CardsViewsTest : public ::testing::Test {
protected:
    void SetUp() override { QAccessible::setActive(true); }
    // Runs even when an ASSERT ends the test early, so a forced appearance doesn't reach the next
    // test.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    test::QuickViews views;
};

// Makes one sheet per appearance, cards first and toasts after them. Each state has its own model
// and view, so none inherits anything from the one before.
TEST_F(CardsViewsTest, RendersEveryStateInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const CardState& state : cardStates()) {
            ExpressModel model;
            state.prepare(model);
            auto view = views.show(cardView, {{QStringLiteral("express"), QVariant::fromValue(&model)},
                                              {QStringLiteral("keepsLibrary"), state.keepsLibrary}});
            ASSERT_TRUE(view);
            test::drainEvents();
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
        }
        for (const ToastState& state : toastStates()) {
            FakeCategoryHost host;
            // The model works on the host by reference, so the host is declared first and outlives
            // it. The entry's id is the same uuid(99) that the suggestions carry.
            SavedToastModel model(SavedEntry{uuid(99), QStringLiteral("a word"), state.categories}, host);
            auto view = views.show(toastView, {{QStringLiteral("toast"), QVariant::fromValue(&model)}});
            ASSERT_TRUE(view);
            state.prepare(model, host);
            // Lets the view take up the changes that prepare made to the model, since the view was
            // already loaded.
            test::drainEvents();
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
            // Takes away the gate that the loading state put up, before view, model and host are
            // destroyed. In the other states there is none and this does nothing.
            host.gate.reset();
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
        const QString path = folder + (dark ? QStringLiteral("/cards-dark.png") : QStringLiteral("/cards-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(CardsViewsTest, TheExpressCardOffersSavesOnlyWithTheLibrary)
{
    const QString save = L::text(QStringLiteral("action.saveToLibrary"));
    for (const bool keepsLibrary : {true, false}) {
        SCOPED_TRACE(keepsLibrary ? "keeps the library" : "no library");
        ExpressModel model;
        QStringList calls;
        // The callbacks stand for the model's owner. The wrapper turns the card's signals into
        // model calls, so a press counts here only after passing through both.
        model.setActions({[&](const QString& text) { calls.append(QStringLiteral("speak ") + text); },
                          [&](const QString& text) { calls.append(QStringLiteral("copy ") + text); },
                          [&] { calls.append(QStringLiteral("saveBest")); },
                          [&](const QUuid&) { calls.append(QStringLiteral("save line")); }});
        model.begin(firstStage(), QStringLiteral("请把文件发给我"));
        model.applyMore(secondStage());
        auto view = views.show(cardView, {{QStringLiteral("express"), QVariant::fromValue(&model)},
                                          {QStringLiteral("keepsLibrary"), keepsLibrary}});
        ASSERT_TRUE(view);
        test::drainEvents();
        EXPECT_EQ(test::control(view->rootObject(), save) != nullptr, keepsLibrary);
        test::expectTabReachesEveryControl(*view, "express card");
        EXPECT_TRUE(test::press(view->rootObject(), L::text(QStringLiteral("express.copy.aria"))));
        // The return value is part of the check: without the library there is no save control, so
        // the press has to report that it found nothing.
        EXPECT_EQ(test::press(view->rootObject(), save), keepsLibrary);
        // Copy was pressed before save, so it leads the list in both cases, with or without the
        // library.
        EXPECT_EQ(calls.first(), QStringLiteral("copy ") + firstStage().best);
        EXPECT_EQ(calls.contains(QStringLiteral("saveBest")), keepsLibrary);

        // A saved best phrasing keeps its mark but no longer saves.
        model.setBestSaved(true);
        test::drainEvents();
        QQuickItem* first = test::control(view->rootObject(), save);
        if (keepsLibrary) {
            ASSERT_TRUE(first);
            EXPECT_NE(test::accessibleName(first), QString());
        }
    }
}

// The card reports every press by its own signal and calls nothing of its model: what a press does is its owner's.
TEST_F(CardsViewsTest, TheExpressCardReportsItsPresses)
{
    // A second wrapper that notes the signals in a list instead of calling the model. concat()
    // makes a new array and assigns it, because changing a QML var's array in place doesn't notify
    // anyone.
    const QString reportingView = QStringLiteral(R"(import QtQuick
import Vantrop.Cards
Item {
    id: root
    required property ExpressModel express
    property var calls: []
    function note(call) { root.calls = root.calls.concat([call]) }
    width: 360
    height: card.implicitHeight
    ExpressCardView {
        id: card
        width: 360
        express: root.express
        keepsLibrary: true
        onSpeakRequested: english => root.note("speak " + english)
        onCopyBestRequested: root.note("copyBest")
        onSaveBestRequested: root.note("saveBest")
        onLineSaveRequested: lineId => root.note("save " + lineId)
    }
}
)");
    ExpressModel model;
    // Kept apart from the wrapper's list, so a card that called its model directly would show up
    // here, even if its signals were right.
    QStringList modelCalls;
    model.setActions({[&](const QString&) { modelCalls.append(QStringLiteral("speak")); },
                      [&](const QString&) { modelCalls.append(QStringLiteral("copy")); },
                      [&] { modelCalls.append(QStringLiteral("saveBest")); },
                      [&](const QUuid&) { modelCalls.append(QStringLiteral("save")); }});
    model.begin(firstStage(), QStringLiteral("请把文件发给我"));
    model.applyMore(secondStage());
    auto view = views.show(reportingView, {{QStringLiteral("express"), QVariant::fromValue(&model)}});
    ASSERT_TRUE(view);
    test::drainEvents();
    QQuickItem* root = view->rootObject();
    // The presses in the card's order: speak, copy and save the best phrasing, speak and save the first other way,
    // save the first term.
    const auto named = [&](const QString& key) {
        QList<QQuickItem*> found;
        for (QQuickItem* stop : test::tabStops(root)) {
            if (test::accessibleName(stop) == L::text(key))
                found.append(stop);
        }
        return found;
    };
    const QList<QQuickItem*> speaks = named(QStringLiteral("action.speak"));
    const QList<QQuickItem*> saves = named(QStringLiteral("action.saveToLibrary"));
    const QList<QQuickItem*> copies = named(QStringLiteral("express.copy.aria"));
    ASSERT_GE(speaks.size(), 2);
    ASSERT_EQ(copies.size(), 1);
    // With three alternatives this needs at least 1 + 3 + 1 = 5: the best phrasing, each
    // alternative and the first term. It guards the indexes used below.
    ASSERT_GE(saves.size(), 1 + int(model.alternatives().size()) + 1);
    // saves[0] is the best phrasing and saves[1] to saves[3] are the alternatives, so saves[1 + 3]
    // is the first term.
    for (QQuickItem* item :
         {speaks[0], copies[0], saves[0], speaks[1], saves[1], saves[1 + model.alternatives().size()]}) {
        // Presses through the accessibility interface, as a screen reader would, so each button
        // must also offer a press action there.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    const QString line = model.alternatives().first().idText();
    const QString term = model.terms().first().idText();
    // Compares order and arguments together: a button wired to the wrong line would give another
    // id, even with the right number of calls.
    EXPECT_EQ(root->property("calls").toStringList(),
              (QStringList{QStringLiteral("speak ") + firstStage().best, QStringLiteral("copyBest"),
                           QStringLiteral("saveBest"), QStringLiteral("speak ") + model.alternatives().first().english,
                           QStringLiteral("save ") + line, QStringLiteral("save ") + term}));
    EXPECT_TRUE(modelCalls.isEmpty()) << modelCalls.join(u' ').toStdString();
}

TEST_F(CardsViewsTest, TheToastsButtonsFollowItsMode)
{
    FakeCategoryHost host;
    host.rows = tree;
    // The entry starts without a category, which is the state in which the toast offers a
    // suggestion.
    SavedToastModel model(SavedEntry{uuid(99), QStringLiteral("a word"), {}}, host);
    auto view = views.show(toastView, {{QStringLiteral("toast"), QVariant::fromValue(&model)}});
    ASSERT_TRUE(view);
    QQuickItem* root = view->rootObject();
    EXPECT_TRUE(test::control(root, L::text(QStringLiteral("categories.ai.button"))));
    test::expectTabReachesEveryControl(*view, "line");

    ASSERT_TRUE(test::press(root, L::text(QStringLiteral("categories.toast.change"))));
    // The rows arrive asynchronously. The list has to be filled as well as the model idle, because
    // its second choice is read below.
    ASSERT_TRUE(test::runUntil([&] { return !model.busy() && !model.choices().isEmpty(); }));
    test::drainEvents();
    ASSERT_TRUE(test::press(root, QStringLiteral("Work / E-mail")));
    // The second choice is "Work / E-mail", the second row of the tree. It was pressed by its full
    // path, so this confirms that the press ticked that row.
    EXPECT_EQ(model.choices()[1].ticked, true);
    test::expectTabReachesEveryControl(*view, "picker");
    ASSERT_TRUE(test::press(root, L::text(QStringLiteral("categories.picker.done"))));
    // Done stores the choice before the toast returns to its line, so the change of mode is waited
    // for before the host is checked.
    ASSERT_TRUE(test::runUntil([&] { return model.mode() == SavedToastModel::Mode::Line; }));
    // One inner list for one call, with one id in it: the choice is sent once, on Done, and not on
    // each tick.
    EXPECT_EQ(host.assignedIds, (QList<QList<QUuid>>{{uuid(2)}}));
    test::drainEvents();
    // The entry has a category now: no suggestion offered.
    EXPECT_FALSE(test::control(root, L::text(QStringLiteral("categories.ai.button"))));
}

} // namespace
} // namespace vantrop
