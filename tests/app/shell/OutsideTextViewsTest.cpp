// Outside text (server replies, typed and captured text, category names) in the real views: each surface shows a
// hostile text exactly as written, and nothing in it makes the view fetch an address.
#include "app/ask/AskCards.h"
#include "app/bubble/BubbleMetrics.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/cards/ExpressModel.h"
#include "app/cards/FakeCategoryHost.h"
#include "app/cards/SavedToastModel.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsTestHost.h"
#include "app/signin/LoginModel.h"
#include "app/signin/SigninTestHost.h"
#include "app/write/WriteResultModel.h"
#include "app/writebox/WriteBoxFixture.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/api/ApiError.h"
#include "core/foundation/L.h"
#include "core/foundation/UserDefaults.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "support/QuickViews.h"
#include "support/ShownText.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

using test::FakeTransport;

// A shown surface: whatever keeps it alive, and the window it is drawn in.
struct Shown {
    std::shared_ptr<void> keep;
    QQuickWindow* window = nullptr;
};

Shown keepView(std::shared_ptr<void> keep, QQuickView* view)
{
    return {std::move(keep), view};
}

WriteChange hostileChange(const QString& hostile)
{
    WriteChange change;
    change.from = QStringLiteral("x");
    change.to = hostile;
    change.kind = hostile;
    change.note = hostile;
    change.severity = QStringLiteral("error");
    return change;
}

WriteResult hostileResult(const QString& hostile)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = hostile;
    result.meaning = hostile;
    result.sentenceCount = 1;
    result.changes = {hostileChange(hostile)};
    return result;
}

struct Surface {
    const char* name;
    std::function<Shown(test::QuickViews&, const QString&)> show;
};

std::vector<Surface> surfaces()
{
    return {
        {"bubble: the translation and its source",
         [](test::QuickViews& views, const QString& hostile) {
             CaptureRequest request;
             request.start = BubbleState::Translating;
             request.text = hostile;
             request.source = CaptureSource{CaptureKind::clipboard, hostile, std::nullopt};
             auto model = std::make_shared<CaptureViewModel>(request);
             model->setTranslation(hostile);
             model->setState(BubbleState::Translated);
             auto view =
                 views.show(QStringLiteral("import Vantrop.Bubble\nBubbleView {}"),
                            {{QStringLiteral("viewModel"), QVariant::fromValue(model.get())},
                             {QStringLiteral("metrics"), QVariant::fromValue(BubbleMetrics::make(40, 1440, 900))}});
             QQuickView* window = view.get();
             return keepView(std::make_shared<std::pair<decltype(model), decltype(view)>>(model, std::move(view)),
                             window);
         }},
        {"bubble: an error with an unknown code",
         [](test::QuickViews& views, const QString& hostile) {
             CaptureRequest request;
             request.start = BubbleState::Translating;
             request.text = QStringLiteral("hello");
             request.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
             auto model = std::make_shared<CaptureViewModel>(request);
             model->setError(ApiError(hostile, 400).message());
             model->setState(BubbleState::Failed);
             auto view =
                 views.show(QStringLiteral("import Vantrop.Bubble\nBubbleView {}"),
                            {{QStringLiteral("viewModel"), QVariant::fromValue(model.get())},
                             {QStringLiteral("metrics"), QVariant::fromValue(BubbleMetrics::make(5, 1440, 900))}});
             QQuickView* window = view.get();
             return keepView(std::make_shared<std::pair<decltype(model), decltype(view)>>(model, std::move(view)),
                             window);
         }},
        {"the express card: the question, the ways and the note",
         [](test::QuickViews& views, const QString& hostile) {
             auto model = std::make_shared<ExpressModel>();
             model->begin(ExpressBest{QStringLiteral("zh"), hostile, hostile, hostile, QStringLiteral("sentence")},
                          QStringLiteral("请"));
             model->applyMore(ExpressMore{{{hostile, hostile}}, {{hostile, hostile}}, hostile});
             auto view = views.show(QStringLiteral("import QtQuick\nimport Vantrop.Cards\nItem {\n"
                                                   "    required property ExpressModel express\n    width: 360\n"
                                                   "    height: card.implicitHeight\n    ExpressCardView { id: card; "
                                                   "width: 360; express: parent.express; keepsLibrary: true }\n}"),
                                    {{QStringLiteral("express"), QVariant::fromValue(model.get())}});
             QQuickView* window = view.get();
             return keepView(std::make_shared<std::pair<decltype(model), decltype(view)>>(model, std::move(view)),
                             window);
         }},
        {"the saved toast and its picker: category names",
         [](test::QuickViews& views, const QString& hostile) {
             struct Kept {
                 test::FakeCategoryHost host;
                 std::unique_ptr<SavedToastModel> model;
                 std::unique_ptr<QQuickView> view;
             };
             auto kept = std::make_shared<Kept>();
             const QUuid id = QUuid::createUuid();
             kept->host.rows = {{id, hostile, hostile, 1}};
             kept->model = std::make_unique<SavedToastModel>(
                 SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), {{id, hostile}}}, kept->host);
             kept->view = views.show(QStringLiteral("import QtQuick\nimport Vantrop.Cards\nItem {\n"
                                                    "    required property SavedToastModel toast\n"
                                                    "    width: view.implicitWidth\n    height: view.implicitHeight\n"
                                                    "    SavedToastView { id: view; toast: parent.toast }\n}"),
                                     {{QStringLiteral("toast"), QVariant::fromValue(kept->model.get())}});
             test::waitFor(kept->model->loadPicker());
             return Shown{kept, kept->view.get()};
         }},
        {"the saved toast: the error line",
         [](test::QuickViews& views, const QString& hostile) {
             struct Kept {
                 test::FakeCategoryHost host;
                 std::unique_ptr<SavedToastModel> model;
                 std::unique_ptr<QQuickView> view;
             };
             auto kept = std::make_shared<Kept>();
             kept->host.rowsError = std::make_exception_ptr(ApiError(hostile, 400));
             kept->model = std::make_unique<SavedToastModel>(
                 SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), {}}, kept->host);
             kept->view = views.show(QStringLiteral("import QtQuick\nimport Vantrop.Cards\nItem {\n"
                                                    "    required property SavedToastModel toast\n"
                                                    "    width: view.implicitWidth\n    height: view.implicitHeight\n"
                                                    "    SavedToastView { id: view; toast: parent.toast }\n}"),
                                     {{QStringLiteral("toast"), QVariant::fromValue(kept->model.get())}});
             test::waitFor(kept->model->loadPicker());
             return Shown{kept, kept->view.get()};
         }},
        {"a snack",
         [](test::QuickViews& views, const QString& hostile) {
             auto view = views.show(QStringLiteral("import Vantrop.Ui as Ui\nUi.SnackPill {}"),
                                    {{QStringLiteral("text"), hostile}});
             QQuickView* window = view.get();
             return keepView(std::shared_ptr<QQuickView>(std::move(view)), window);
         }},
        {"the notes' notice",
         [](test::QuickViews& views, const QString& hostile) {
             auto view =
                 views.show(QStringLiteral("import Vantrop.Notes\nNoticePill {}"), {{QStringLiteral("text"), hostile}});
             QQuickView* window = view.get();
             return keepView(std::shared_ptr<QQuickView>(std::move(view)), window);
         }},
        {"a grammar result, its changes and notes",
         [](test::QuickViews& views, const QString& hostile) {
             struct Kept {
                 QTemporaryDir folder;
                 UserDefaults defaults{folder.filePath(QStringLiteral("flags.conf"))};
                 std::unique_ptr<WriteResultModel> model;
                 std::unique_ptr<QQuickView> view;
             };
             auto kept = std::make_shared<Kept>();
             kept->model = std::make_unique<WriteResultModel>(&kept->defaults);
             kept->model->apply(hostileResult(hostile), QStringLiteral("x"), WriteMode::natural);
             kept->view = views.show(QStringLiteral("import QtQuick\nimport Vantrop.Write\nColumn {\n"
                                                    "    required property WriteResultModel check\n    width: 400\n"
                                                    "    WriteResultView { width: 400; check: parent.check; "
                                                    "showsMeaning: true }\n"
                                                    "    WriteWhyView { width: 400; check: parent.check }\n}"),
                                     {{QStringLiteral("check"), QVariant::fromValue(kept->model.get())}});
             return Shown{kept, kept->view.get()};
         }},
        {"an ask answer",
         [](test::QuickViews& views, const QString& hostile) {
             struct Kept {
                 test::EntryPtr entry;
                 std::unique_ptr<QQuickView> view;
             };
             auto kept = std::make_shared<Kept>();
             kept->entry = test::makeEntry(hostile, AskCard::answer());
             kept->entry->setBest(AskBest{false, hostile, hostile, AskWay{hostile, hostile, hostile}});
             AskMore more;
             more.ways = {{hostile, hostile, hostile}};
             more.terms = {{hostile, hostile}};
             more.tip = hostile;
             more.detail = hostile;
             kept->entry->setMore(more);
             kept->entry->setPhase(AskPhase::done());
             kept->view = views.show(QStringLiteral("import QtQuick\nimport Vantrop.Ask\nItem {\n"
                                                    "    required property AskEntry entry\n    width: 380\n"
                                                    "    height: card.implicitHeight\n"
                                                    "    AskCardView { id: card; width: 380; entry: parent.entry }\n}"),
                                     {{QStringLiteral("entry"), QVariant::fromValue(kept->entry.get())}});
             return Shown{kept, kept->view.get()};
         }},
        {"the sign-in error",
         [](test::QuickViews& views, const QString& hostile) {
             struct Kept {
                 test::StillHost host;
                 test::ManualClock clock;
                 std::unique_ptr<LoginModel> model;
                 std::unique_ptr<QQuickView> view;
             };
             auto kept = std::make_shared<Kept>();
             kept->model = std::make_unique<LoginModel>(
                 kept->host, QString(), ServerChoice::prod, [] {}, LoginSetup{{}, kept->clock.monotonic(), {}});
             kept->view = views.show(QStringLiteral("import Vantrop.Signin\nLoginView {}"),
                                     {{QStringLiteral("model"), QVariant::fromValue(kept->model.get())}});
             kept->model->setEmail(QStringLiteral("ada@example.com"));
             kept->model->setPassword(QStringLiteral("secret"));
             kept->host.transport->enqueue(FakeTransport::error(400, QStringLiteral("NEVER_SEEN_BEFORE"), hostile));
             test::waitFor(kept->model->submitTask());
             return Shown{kept, kept->view.get()};
         }},
        {"the deletion box's error",
         [](test::QuickViews& views, const QString& hostile) {
             struct Kept {
                 test::SettingsTestHost host;
                 std::unique_ptr<SettingsModel> model;
                 std::unique_ptr<QQuickView> view;
             };
             auto kept = std::make_shared<Kept>();
             kept->host.signIn(QStringLiteral("ada@example.com"));
             kept->host.account = AccountInfo{QStringLiteral("ada@example.com"), std::nullopt, true, {}};
             kept->host.deleteAnswer = hostile;
             kept->host.transport->enqueue(
                 FakeTransport::ok(JSONValue::object({{QStringLiteral("languages"), JSONValue(JSONArray{})}})));
             kept->model = std::make_unique<SettingsModel>(kept->host);
             kept->view =
                 views.show(QStringLiteral("import QtQuick\nimport Vantrop.Settings\nItem {\n"
                                           "    required property SettingsModel model\n    width: 520\n"
                                           "    height: box.implicitHeight\n"
                                           "    DeleteAccountBox { id: box; width: 520; model: parent.model }\n}"),
                            {{QStringLiteral("model"), QVariant::fromValue(kept->model.get())}});
             kept->model->openDeleteBox();
             test::drainEvents();
             kept->model->setDeletePassword(QStringLiteral("not it"));
             kept->model->confirmDelete();
             test::drainEvents();
             return Shown{kept, kept->view.get()};
         }},
        {"the writing box: typed text, the result and an error",
         [](test::QuickViews&, const QString& hostile) {
             auto box = std::make_shared<test::WriteBoxFixture>();
             box->open();
             box->type(hostile);
             box->elapse();
             box->reply(0, hostileResult(hostile));
             box->type(hostile + QStringLiteral(" again"));
             box->elapse();
             box->fail(1, ApiError(hostile, 503));
             return Shown{box, box->controller->window()};
         }},
        {"the auto pop-up card",
         [](test::QuickViews& views, const QString& hostile) {
             struct Kept {
                 WriteBoxModel model;
                 WriteBoxActions actions;
                 std::unique_ptr<QQuickView> view;
             };
             auto kept = std::make_shared<Kept>();
             kept->model.setTarget(hostile);
             kept->model.setKeepsLibrary(true);
             kept->model.check()->apply(hostileResult(hostile), QStringLiteral("x"), WriteMode::fix);
             kept->model.setCommittedText(QStringLiteral("x"));
             kept->model.setPhase(WriteBoxModel::Result);
             kept->view = views.show(QStringLiteral("import Vantrop.Writebox\nWriteBoxView { card: true }"),
                                     {{QStringLiteral("model"), QVariant::fromValue(&kept->model)},
                                      {QStringLiteral("actions"), QVariant::fromValue(&kept->actions)}});
             return Shown{kept, kept->view.get()};
         }},
    };
}

TEST(OutsideTextViews, HostileTextIsShownAsWrittenAndFetchesNothing)
{
    QAccessible::setActive(true);
    L::setLanguage(L::englishTag);
    int requests = 0;
    test::LoopbackHttpServer listener([&requests](const test::ReceivedRequest&) {
        ++requests;
        return test::LoopbackResponse::http(404);
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(listener.port());
    const QStringList hostiles{
        QStringLiteral("<img src=\"%1x\">").arg(address),
        QStringLiteral("<b>bold</b>"),
        QStringLiteral("<a href=\"%1y\">link</a>").arg(address),
        QStringLiteral("&amp;"),
        QStringLiteral("Work <urgent>"),
        QStringLiteral("a < b"),
    };
    test::QuickViews views;
    for (const Surface& surface : surfaces()) {
        for (const QString& hostile : hostiles) {
            SCOPED_TRACE(std::string(surface.name) + ": " + hostile.toStdString());
            const Shown shown = surface.show(views, hostile);
            ASSERT_TRUE(shown.window);
            // Laid out and drawn, with time for any image it asked for to be asked.
            shown.window->grabWindow();
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 150)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const test::Misshown found = test::misshown(shown.window->contentItem(), hostile);
            EXPECT_TRUE(found.shownSomewhere);
            EXPECT_TRUE(found.texts.isEmpty()) << "shown instead: " << found.texts.join(u" | ").toStdString();
            EXPECT_EQ(requests, 0);
            requests = 0;
        }
    }
}

} // namespace
} // namespace vantrop
