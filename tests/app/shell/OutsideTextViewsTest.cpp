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

// The snippet shown over the objects its properties point at.
Shown showOver(test::QuickViews& views, std::shared_ptr<void> objects, const QString& qml,
               const QVariantMap& properties)
{
    const std::shared_ptr<test::QuickViews::Kept> kept = views.showOver(std::move(objects), qml, properties);
    return {kept, kept->view.get()};
}

// The bubble of the model, drawn with the metrics of a card of `lines` lines.
Shown showBubble(test::QuickViews& views, std::shared_ptr<CaptureViewModel> model, int lines)
{
    CaptureViewModel* shown = model.get();
    return showOver(views, std::move(model), QStringLiteral("import Vantrop.Bubble\nBubbleView {}"),
                    {{QStringLiteral("viewModel"), QVariant::fromValue(shown)},
                     {QStringLiteral("metrics"), QVariant::fromValue(BubbleMetrics::make(lines, 1440, 900))}});
}

// The saved toast of an entry filed under `filed`, over a category host that `prepare` scripts, its picker asked for.
Shown showToastPicker(test::QuickViews& views, QList<CategoryRef> filed,
                      const std::function<void(test::FakeCategoryHost&)>& prepare)
{
    struct Toast {
        test::FakeCategoryHost host;
        std::unique_ptr<SavedToastModel> model;
    };
    auto toast = std::make_shared<Toast>();
    prepare(toast->host);
    toast->model = std::make_unique<SavedToastModel>(
        SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), std::move(filed)}, toast->host);
    SavedToastModel* model = toast->model.get();
    const Shown shown = showOver(views, toast,
                                 QStringLiteral("import QtQuick\nimport Vantrop.Cards\nItem {\n"
                                                "    required property SavedToastModel toast\n"
                                                "    width: view.implicitWidth\n    height: view.implicitHeight\n"
                                                "    SavedToastView { id: view; toast: parent.toast }\n}"),
                                 {{QStringLiteral("toast"), QVariant::fromValue(model)}});
    test::waitFor(model->loadPicker());
    return shown;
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
             model->answer()->setTranslation(hostile);
             model->setState(BubbleState::Translated);
             return showBubble(views, std::move(model), 40);
         }},
        {"bubble: an error with an unknown code",
         [](test::QuickViews& views, const QString& hostile) {
             CaptureRequest request;
             request.start = BubbleState::Translating;
             request.text = QStringLiteral("hello");
             request.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
             auto model = std::make_shared<CaptureViewModel>(request);
             model->answer()->setError(ApiError(hostile, 400).message());
             model->setState(BubbleState::Failed);
             return showBubble(views, std::move(model), 5);
         }},
        {"the express card: the question, the ways and the note",
         [](test::QuickViews& views, const QString& hostile) {
             auto model = std::make_shared<ExpressModel>();
             model->begin(ExpressBest{QStringLiteral("zh"), hostile, hostile, hostile, QStringLiteral("sentence")},
                          QStringLiteral("请"));
             model->applyMore(ExpressMore{{{hostile, hostile}}, {{hostile, hostile}}, hostile});
             ExpressModel* express = model.get();
             return showOver(views, std::move(model),
                             QStringLiteral("import QtQuick\nimport Vantrop.Cards\nItem {\n"
                                            "    required property ExpressModel express\n    width: 360\n"
                                            "    height: card.implicitHeight\n    ExpressCardView { id: card; "
                                            "width: 360; express: parent.express; keepsLibrary: true }\n}"),
                             {{QStringLiteral("express"), QVariant::fromValue(express)}});
         }},
        {"the saved toast and its picker: category names",
         [](test::QuickViews& views, const QString& hostile) {
             const QUuid id = QUuid::createUuid();
             return showToastPicker(views, {{id, hostile}}, [&](test::FakeCategoryHost& host) {
                 host.rows = {{id, hostile, hostile, 1}};
             });
         }},
        {"the saved toast: the error line",
         [](test::QuickViews& views, const QString& hostile) {
             return showToastPicker(views, {}, [&](test::FakeCategoryHost& host) {
                 host.rowsError = std::make_exception_ptr(ApiError(hostile, 400));
             });
         }},
        {"a snack",
         [](test::QuickViews& views, const QString& hostile) {
             return showOver(views, nullptr, QStringLiteral("import Vantrop.Ui as Ui\nUi.SnackPill {}"),
                             {{QStringLiteral("text"), hostile}});
         }},
        {"the notes' notice",
         [](test::QuickViews& views, const QString& hostile) {
             return showOver(views, nullptr, QStringLiteral("import Vantrop.Notes\nNoticePill {}"),
                             {{QStringLiteral("text"), hostile}});
         }},
        {"a grammar result, its changes and notes",
         [](test::QuickViews& views, const QString& hostile) {
             struct Check {
                 QTemporaryDir folder;
                 UserDefaults defaults{folder.filePath(QStringLiteral("flags.conf"))};
                 std::unique_ptr<WriteResultModel> model;
             };
             auto kept = std::make_shared<Check>();
             kept->model = std::make_unique<WriteResultModel>(&kept->defaults);
             kept->model->apply(hostileResult(hostile), QStringLiteral("x"), WriteMode::natural);
             WriteResultModel* check = kept->model.get();
             return showOver(views, std::move(kept),
                             QStringLiteral("import QtQuick\nimport Vantrop.Write\nColumn {\n"
                                            "    required property WriteResultModel check\n    width: 400\n"
                                            "    WriteResultView { width: 400; check: parent.check; "
                                            "showsMeaning: true }\n"
                                            "    WriteWhyView { width: 400; check: parent.check }\n}"),
                             {{QStringLiteral("check"), QVariant::fromValue(check)}});
         }},
        {"an ask answer",
         [](test::QuickViews& views, const QString& hostile) {
             const test::EntryPtr entry = test::makeEntry(hostile, AskCard::answer());
             entry->answerCard()->setBest(AskBest{false, hostile, hostile, AskWay{hostile, hostile, hostile}});
             AskMore more;
             more.ways = {{hostile, hostile, hostile}};
             more.terms = {{hostile, hostile}};
             more.tip = hostile;
             more.detail = hostile;
             entry->answerCard()->setMore(more);
             entry->request()->setPhase(AskPhase::done());
             return showOver(views, entry,
                             QStringLiteral("import QtQuick\nimport Vantrop.Ask\nItem {\n"
                                            "    required property AskEntry entry\n    width: 380\n"
                                            "    height: card.implicitHeight\n"
                                            "    AskCardView { id: card; width: 380; entry: parent.entry }\n}"),
                             {{QStringLiteral("entry"), QVariant::fromValue(entry.get())}});
         }},
        {"the sign-in error",
         [](test::QuickViews& views, const QString& hostile) {
             struct Login {
                 test::StillHost host;
                 test::ManualClock clock;
                 std::unique_ptr<LoginModel> model;
             };
             auto kept = std::make_shared<Login>();
             kept->model = std::make_unique<LoginModel>(
                 kept->host, QString(), ServerChoice::prod, [] {}, LoginSetup{{}, kept->clock.monotonic(), {}});
             LoginModel* model = kept->model.get();
             test::StillHost& host = kept->host;
             const Shown shown = showOver(views, std::move(kept), QStringLiteral("import Vantrop.Signin\nLoginView {}"),
                                          {{QStringLiteral("model"), QVariant::fromValue(model)}});
             model->fields()->setEmail(QStringLiteral("ada@example.com"));
             model->fields()->setPassword(QStringLiteral("secret"));
             host.transport->enqueue(FakeTransport::error(400, QStringLiteral("NEVER_SEEN_BEFORE"), hostile));
             test::waitFor(model->submitTask());
             return shown;
         }},
        {"the deletion box's error",
         [](test::QuickViews& views, const QString& hostile) {
             struct Settings {
                 test::SettingsTestHost host;
                 std::unique_ptr<SettingsModel> model;
             };
             auto kept = std::make_shared<Settings>();
             kept->host.signIn(QStringLiteral("ada@example.com"));
             kept->host.account = AccountInfo{QStringLiteral("ada@example.com"), std::nullopt, true, {}};
             kept->host.deleteAnswer = hostile;
             kept->host.transport->enqueue(
                 FakeTransport::ok(JSONValue::object({{QStringLiteral("languages"), JSONValue(JSONArray{})}})));
             kept->model = std::make_unique<SettingsModel>(kept->host);
             SettingsModel* model = kept->model.get();
             const Shown shown =
                 showOver(views, std::move(kept),
                          QStringLiteral("import QtQuick\nimport Vantrop.Settings\nItem {\n"
                                         "    required property SettingsModel model\n    width: 520\n"
                                         "    height: box.implicitHeight\n"
                                         "    DeleteAccountBox { id: box; width: 520; model: parent.model }\n}"),
                          {{QStringLiteral("model"), QVariant::fromValue(model)}});
             model->deletion()->openDeleteBox();
             test::drainEvents();
             model->deletion()->setDeletePassword(QStringLiteral("not it"));
             model->deletion()->confirmDelete();
             test::drainEvents();
             return shown;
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
             struct Card {
                 WriteBoxModel model;
                 WriteBoxActions actions;
             };
             auto kept = std::make_shared<Card>();
             kept->model.setTarget(hostile);
             kept->model.saving()->setKeepsLibrary(true);
             kept->model.check()->apply(hostileResult(hostile), QStringLiteral("x"), WriteMode::fix);
             kept->model.setCommittedText(QStringLiteral("x"));
             kept->model.setPhase(WriteBoxModel::Result);
             const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue(&kept->model)},
                                          {QStringLiteral("actions"), QVariant::fromValue(&kept->actions)}};
             return showOver(views, std::move(kept),
                             QStringLiteral("import Vantrop.Writebox\nWriteBoxView { card: true }"), properties);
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
