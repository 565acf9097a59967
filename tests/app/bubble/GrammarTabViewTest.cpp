// Renders the bubble on its grammar tab (the card in its phases, a result with its marks and change list, the scene
// choice and a follow-up thread) into PNG contact sheets (build/snapshots/bubble-grammar-light.png and -dark.png),
// and checks what the tab offers and calls.
#include "app/bubble/BubbleMetrics.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

const QString bubbleView = QStringLiteral("import Vantrop.Bubble\nBubbleView {}");
const QString draft = QStringLiteral("i has a apple and i eats it every days");

WriteChange change(const char* from, const char* to, const char* note)
{
    WriteChange c;
    c.from = QString::fromUtf8(from);
    c.to = QString::fromUtf8(to);
    c.kind = QStringLiteral("grammar");
    c.note = QString::fromUtf8(note);
    return c;
}

WriteResult appleResult()
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple and I eat it every day.");
    result.changes = {
        change("i", "I", "\"I\" is always a capital letter."),     change("has", "have", "\"I\" takes \"have\"."),
        change("a", "an", "\"Apple\" starts with a vowel sound."), change("eats", "eat", "\"I\" takes the base form."),
        change("days", "day.", "\"Every\" takes the singular."),
    };
    result.sentenceCount = 1;
    return result;
}

QCoro::Task<FollowupReply> answered(FollowupReply reply)
{
    co_return reply;
}

// A bubble on the grammar tab with every gesture recorded by name.
struct Tab {
    std::unique_ptr<CaptureViewModel> model;
    std::unique_ptr<QQuickView> view;
    QStringList calls;
    std::optional<FollowupContext> context;

    QQuickItem* root() const { return view->rootObject(); }
};

void showResult(CaptureViewModel& m)
{
    m.grammar()->showResult(appleResult(), draft, WriteMode::fix, QStringLiteral("fix|general|") + draft, {}, false);
}

struct Look {
    const char* caption;
    std::function<void(Tab&)> prepare;
};

std::vector<Look> looks()
{
    return {
        {"grammar, idle", [](Tab&) {}},
        {"grammar, working", [](Tab& t) { t.model->grammar()->setPhase(GrammarModel::Phase::Working); }},
        {"grammar, sign-in needed", [](Tab& t) { t.model->grammar()->setPhase(GrammarModel::Phase::NeedLogin); }},
        {"grammar, failed",
         [](Tab& t) { t.model->grammar()->setFailed(QStringLiteral("The check failed. Try again.")); }},
        {"grammar, result with a reverted change",
         [](Tab& t) {
             showResult(*t.model);
             t.model->grammar()->check()->toggleUndo(3);
         }},
        {"grammar, change list open",
         [](Tab& t) {
             showResult(*t.model);
             t.model->grammar()->check()->whyPanel()->setWhyOpen(true);
         }},
        {"grammar, scene choice open", [](Tab& t) { ASSERT_TRUE(test::press(t.root(), L::text(u"check.scene"_qs))); }},
        {"grammar, follow-up answered",
         [](Tab& t) {
             showResult(*t.model);
             t.context = FollowupContext{FollowupKinds::grammar, draft, appleResult().corrected, u"general"_qs};
             t.model->followup()->sync();
             ASSERT_TRUE(t.model->followup()->send(u"Why \"an\" here?"_qs, false));
             ASSERT_TRUE(test::runUntil([&] { return t.model->followup()->current()->turnCount() == 1; }));
         }},
    };
}

class GrammarTabViewTest : public ::testing::Test {
protected:
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    std::unique_ptr<Tab> show(const std::function<void(Tab&)>& prepare = {})
    {
        auto tab = std::make_unique<Tab>();
        CaptureRequest request;
        request.start = BubbleState::Input;
        request.text = draft;
        request.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Text Editor"), std::nullopt};
        tab->model = std::make_unique<CaptureViewModel>(request);
        QStringList& calls = tab->calls;
        const auto record = [&calls](const char* name) {
            return [&calls, name] { calls.append(QLatin1String(name)); };
        };
        BubbleActions actions;
        actions.selectTab = [&calls, model = tab->model.get()](BubbleTab t) {
            calls.append(QStringLiteral("selectTab"));
            model->setTab(t);
        };
        actions.setScene = [&calls, model = tab->model.get()](WriteScene scene) {
            calls.append(QStringLiteral("setScene"));
            model->grammar()->setScene(scene);
        };
        actions.grammar.run = record("run");
        actions.grammar.copyBack = record("copyBack");
        actions.grammar.replace = record("replace");
        actions.grammar.setMode = [&calls](WriteMode) { calls.append(QStringLiteral("setMode")); };
        actions.grammar.keep = [&calls](QList<int> changes) {
            calls.append(QStringLiteral("keep %1").arg(changes.size()));
        };
        tab->model->setActions(std::move(actions));
        FollowupHooks hooks;
        hooks.context = [t = tab.get()] { return t->context; };
        hooks.ask = [](FollowupContext, QList<FollowupTurn>, QString) {
            return answered({false,
                             u"\"Apple\" starts with a vowel sound, so it takes \"an\"."_qs,
                             {u"I have an apple."_qs},
                             true,
                             0,
                             0,
                             u"Is \"an\" used before \"hour\" too?"_qs});
        };
        hooks.canReplace = [] { return true; };
        hooks.firstQuestion = [] { return std::optional<QString>(u"Does it sound natural now?"_qs); };
        tab->model->followup()->setHooks(std::move(hooks));
        tab->model->setTab(BubbleTab::Grammar);
        // As the window measures the grammar tab: roomier than the translate tab.
        BubbleMetrics metrics = BubbleMetrics::make(int(draft.size()), 1440, 900);
        metrics.width = std::max(metrics.width, BubbleMetrics::roomyWidth);
        tab->view = views.show(bubbleView, {{QStringLiteral("viewModel"), QVariant::fromValue(tab->model.get())},
                                            {QStringLiteral("metrics"), QVariant::fromValue(metrics)}});
        if (!tab->view)
            return nullptr;
        tab->view->setColor(Theme::shared().dark() ? QColor(0x13, 0x16, 0x1c) : QColor(0xcb, 0xcd, 0xd1));
        test::drainEvents();
        if (prepare)
            prepare(*tab);
        tab->view->resize(int(std::ceil(tab->root()->implicitWidth())), int(std::ceil(tab->root()->implicitHeight())));
        test::drainEvents();
        return tab;
    }

    test::QuickViews views;
};

TEST_F(GrammarTabViewTest, RendersEachLookInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const Look& look : looks()) {
            SCOPED_TRACE(look.caption);
            std::unique_ptr<Tab> tab = show(look.prepare);
            ASSERT_TRUE(tab);
            EXPECT_EQ(tab->root()->width(), BubbleMetrics::roomyWidth);
            // The English chips fit one row at that width, as in the window.
            QQuickItem* chip = test::control(tab->root(), L::text(u"write.mode.concise"_qs));
            ASSERT_TRUE(chip);
            if (test::snapshotLanguageName().isEmpty()) {
                EXPECT_EQ(chip->parentItem()->height(), chip->height());
            }
            shots.append({QString::fromLatin1(look.caption), tab->view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : QColor(0xe9, 0xec, 0xf1),
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
        const QString path =
            folder + (dark ? QStringLiteral("/bubble-grammar-dark.png") : QStringLiteral("/bubble-grammar-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(GrammarTabViewTest, TabsSceneAndCardForwardToTheController)
{
    std::unique_ptr<Tab> tab = show([](Tab& t) { showResult(*t.model); });
    ASSERT_TRUE(tab);
    QQuickItem* root = tab->root();
    test::expectTabReachesEveryControl(*tab->view, "grammar tab with a result");
    // The translate tab's input is not on this tab.
    EXPECT_FALSE(test::control(root, L::text(u"bubble.translation.aria"_qs)));

    ASSERT_TRUE(test::press(root, L::text(u"check.copyBack"_qs)));
    ASSERT_TRUE(test::press(root, L::text(u"check.replace"_qs)));
    ASSERT_TRUE(test::press(root, L::text(u"check.keepAll"_qs, {{u"n"_qs, u"5"_qs}})));
    // The card reports the marks button; the tab's view flips the marks on the model.
    ASSERT_TRUE(tab->model->grammar()->showMarks());
    ASSERT_TRUE(test::press(root, L::text(u"check.hideMarks"_qs)));
    test::drainEvents();
    EXPECT_FALSE(tab->model->grammar()->showMarks());
    ASSERT_TRUE(test::press(root, L::text(u"check.scene"_qs)));
    test::drainEvents();
    ASSERT_TRUE(test::press(root, L::text(u"scene.email"_qs)));
    test::drainEvents();
    EXPECT_EQ(tab->model->grammar()->scene(), WriteScene::email);
    EXPECT_FALSE(test::control(root, L::text(u"scene.chat"_qs))); // the choice closes
    ASSERT_TRUE(test::press(root, L::text(u"tab.translate"_qs)));
    test::drainEvents();
    EXPECT_TRUE(test::control(root, L::text(u"bubble.input.aria"_qs)));
    EXPECT_FALSE(test::control(root, L::text(u"check.copyBack"_qs)));
    EXPECT_EQ(tab->calls, (QStringList{u"copyBack"_qs, u"replace"_qs, u"keep 5"_qs, u"setScene"_qs, u"selectTab"_qs}));
}

} // namespace
} // namespace vantrop
