// Texts the models build in C++ (captions, tips, notes, questions) follow a change of the interface language at
// once, as the views' own texts do: each property announces the change and reads in the new language.
#include "app/ask/AskEntry.h"
#include "app/ask/AskOriginRow.h"
#include "app/ask/ChangeAsk.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/cards/FakeCategoryHost.h"
#include "app/cards/SavedToastModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingTestHost.h"
#include "app/settings/HelpModel.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsTestHost.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vantrop {
namespace {

class LanguageFollowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L::setLanguage(L::englishTag);
        test::drainEvents();
    }
    void TearDown() override
    {
        L::setLanguage(L::englishTag);
        test::drainEvents();
    }
};

TEST_F(LanguageFollowTest, ModelTextsFollowTheInterfaceLanguage)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<QObject>()> make;
        const char* property;
    };
    // A part of a bubble's model that keeps the whole model alive.
    const auto bubble = [](QObject* (*part)(const CaptureViewModel&)) {
        return [part] {
            CaptureRequest request;
            request.start = BubbleState::Translating;
            request.text = QStringLiteral("take a rain check");
            request.source = CaptureSource{CaptureKind::clipboard, std::nullopt, std::nullopt};
            auto model = std::make_shared<CaptureViewModel>(request);
            return std::shared_ptr<QObject>(model, part(*model));
        };
    };
    const auto header = [](const CaptureViewModel& m) -> QObject* { return m.header(); };
    const auto derived = [](const CaptureViewModel& m) -> QObject* { return m.derived(); };
    const auto truncatedCheck = [] {
        auto model = std::make_shared<WriteResultModel>();
        WriteResult result;
        result.language = QStringLiteral("en");
        result.corrected = QStringLiteral("I have an apple.");
        result.truncated = true;
        model->apply(result, QStringLiteral("I has a apple."), WriteMode::fix);
        return model;
    };
    const std::shared_ptr<AskEntry> entry = AskEntry::create({.text = QStringLiteral("rain check")});
    for (const Case& c : std::initializer_list<Case>{
             {"the bubble's source", bubble(header), "sourceLabel"},
             {"the bubble's save tip", bubble(derived), "saveTip"},
             {"a change's question", [] { return std::make_shared<ChangeAsk>(0, u"a"_qs, u"an"_qs); },
              "defaultQuestion"},
             {"a change's placeholder", [] { return std::make_shared<ChangeAsk>(0, u"a"_qs, u"an"_qs); },
              "placeholder"},
             {"an entry's origin tip",
              [entry] {
                  auto row = std::make_shared<AskOriginRow>();
                  row->setEntry(entry.get());
                  return row;
              },
              "tip"},
             {"a check's notice", truncatedCheck, "notice"},
         }) {
        SCOPED_TRACE(c.name);
        L::setLanguage(L::englishTag);
        test::drainEvents();
        const std::shared_ptr<QObject> model = c.make();
        const QMetaObject* meta = model->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
        ASSERT_TRUE(property.hasNotifySignal());
        const QString english = property.read(model.get()).toString();
        ASSERT_FALSE(english.isEmpty());
        QSignalSpy notified(model.get(), property.notifySignal());
        L::setLanguage(QStringLiteral("ja"));
        test::drainEvents();
        EXPECT_GT(notified.count(), 0);
        const QString japanese = property.read(model.get()).toString();
        EXPECT_NE(japanese, english) << japanese.toStdString();
    }
}

// A model over a host that lives as long as the model: the aliasing pointer keeps both.
template <typename Host, typename Model> struct Hosted {
    Host host;
    std::unique_ptr<Model> model;
    ~Hosted()
    {
        // A reply the host held back comes now, so that no task is left waiting for it.
        if constexpr (requires { host.releaseHeld(); }) {
            host.releaseHeld();
            test::drainEvents();
        }
    }
};

template <typename Host, typename Model, typename Make>
std::shared_ptr<QObject> hosted(Make make, std::function<void(Host&, Model&)> drive)
{
    auto both = std::make_shared<Hosted<Host, Model>>();
    both->model = make(both->host);
    drive(both->host, *both->model);
    test::drainEvents();
    return std::shared_ptr<QObject>(both, both->model.get());
}

// With part, the part of the toast the case reads (it lives as long as the toast).
std::shared_ptr<QObject> toast(std::function<void(test::FakeCategoryHost&, SavedToastModel&)> drive,
                               std::function<QObject*(SavedToastModel&)> part = {})
{
    std::shared_ptr<QObject> model = hosted<test::FakeCategoryHost, SavedToastModel>(
        [](test::FakeCategoryHost& host) {
            const SavedEntry entry{QUuid::createUuid(),
                                   QStringLiteral("rain check"),
                                   {CategoryRef{QUuid::createUuid(), QStringLiteral("Idioms")}}};
            return std::make_unique<SavedToastModel>(entry, host);
        },
        std::move(drive));
    if (!part)
        return model;
    QObject* child = part(static_cast<SavedToastModel&>(*model));
    return std::shared_ptr<QObject>(model, child);
}

// part: the child of the model whose property is read; empty: the model itself.
std::shared_ptr<QObject> settings(std::function<void(test::SettingsTestHost&, SettingsModel&)> drive,
                                  std::function<QObject*(SettingsModel&)> part = {})
{
    std::shared_ptr<QObject> model = hosted<test::SettingsTestHost, SettingsModel>(
        [](test::SettingsTestHost& host) {
            SettingsModel::Hooks hooks;
            hooks.makeRecorder = [](SettingsModel&) { return std::unique_ptr<HotkeyRecorder>(); };
            host.scriptLanguages();
            host.signIn(QStringLiteral("ann@example.com"));
            auto model = std::make_unique<SettingsModel>(host, std::move(hooks));
            test::drainEvents();
            return model;
        },
        std::move(drive));
    if (!part)
        return model;
    QObject* child = part(static_cast<SettingsModel&>(*model));
    return std::shared_ptr<QObject>(model, child);
}

class SilentHelpHost : public HelpHost {
public:
    FeedbackDiagnostics diagnostics() override { return {}; }
    void copyText(const QString&) override {}
    void openUrl(const QUrl&) override {}
    void showSnack(const QString&, const QRectF&) override {}
};

// The texts of the saved toast, the settings, the help and the onboarding windows that their models build.
TEST_F(LanguageFollowTest, WindowTextsFollowTheInterfaceLanguage)
{
    using Kind = platform::HotkeyCenter::Kind;
    struct Case {
        const char* name;
        std::function<std::shared_ptr<QObject>()> make;
        const char* property;                  // its change signal must fire
        std::function<QString(QObject&)> read; // empty: the property itself
    };
    const auto panel = [](SavedToastModel& model) -> QObject* { return model.panel(); };
    const auto picker = [](std::function<QObject*(SavedToastModel&)> part) {
        return [part] {
            return toast(
                [](test::FakeCategoryHost& host, SavedToastModel& model) {
                    host.gate.emplace(); // the list never comes: the picker stays loading
                    model.openPicker();
                },
                part);
        };
    };
    const auto failedPicker = [panel] {
        return toast(
            [](test::FakeCategoryHost& host, SavedToastModel& model) {
                host.rowsError = std::make_exception_ptr(std::runtime_error("no list"));
                model.openPicker();
            },
            panel);
    };
    const auto suggestion = [panel] {
        return toast([](test::FakeCategoryHost&, SavedToastModel& model) { model.suggest(); }, panel);
    };
    const auto put = [] {
        return toast([](test::FakeCategoryHost& host, SavedToastModel& model) {
            const QUuid id = QUuid::createUuid();
            host.rows = {CategoryRow{id, QStringLiteral("Travel"), QStringLiteral("Travel"), 1}};
            host.suggestion = CategorySuggestion{QUuid(), {id}, false};
            model.suggest();
            test::drainEvents();
            model.toggle(id.toString(QUuid::WithoutBraces));
            model.confirm();
        });
    };
    const auto recorded = [](Kind kind) {
        return [kind] {
            return settings(
                [kind](test::SettingsTestHost&, SettingsModel& model) {
                    model.hotkeys()->startRecording(int(kind));
                    model.hotkeys()->recordKey(std::nullopt, 0); // no key: an invalid gesture
                },
                [](SettingsModel& model) { return model.hotkeys(); });
        };
    };
    const auto status = [](Kind kind) {
        return [kind](QObject& model) {
            return static_cast<HotkeysModel&>(model).hotkeyStatus(int(kind)).value(QStringLiteral("text")).toString();
        };
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the toast's line", picker({}), "message", {}},
             {"the picker's title", picker(panel), "panelTitle", {}},
             {"the picker's note", picker(panel), "panelNote", {}},
             {"the picker's button", picker(panel), "primaryTitle", {}},
             {"the picker's failure", failedPicker, "error", {}},
             {"the picker's retry", failedPicker, "primaryTitle", {}},
             {"the suggestion's title", suggestion, "panelTitle", {}},
             {"the suggestion's note", suggestion, "panelNote", {}},
             {"the line after a suggestion", put, "message", {}},
             {"the native language's note",
              [] {
                  return settings([](test::SettingsTestHost&,
                                     SettingsModel& model) { model.languages()->setNativeLanguage(u"fr"_qs); },
                                  [](SettingsModel& model) { return model.languages(); });
              },
              "nativeChanged",
              {}},
             {"the login item's problem",
              [] {
                  return settings(
                      [](test::SettingsTestHost& host, SettingsModel& model) {
                          host.loginItemWorks = false;
                          model.general()->setLaunchAtLogin(true);
                      },
                      [](SettingsModel& model) { return model.general(); });
              },
              "launchAtLoginProblem",
              {}},
             {"the explanation's sync note",
              [] {
                  return settings(
                      [](test::SettingsTestHost&, SettingsModel& model) {
                          model.explanation()->setDimension(u"collocations"_qs, true);
                      },
                      [](SettingsModel& model) { return model.explanation(); });
              },
              "syncNote",
              {}},
             {"the deletion's code label",
              [] {
                  return settings(
                      [](test::SettingsTestHost&, SettingsModel& model) { model.deletion()->openDeleteBox(); },
                      [](SettingsModel& model) { return model.deletion(); });
              },
              "deleteCodeLabel",
              {}},
             {"a recorded key's problem", recorded(Kind::screenshot), "hotkeyRevision", status(Kind::screenshot)},
             {"the help's note",
              [] {
                  auto both = std::make_shared<std::pair<SilentHelpHost, std::unique_ptr<HelpModel>>>();
                  both->second = std::make_unique<HelpModel>(both->first, HelpHooks{[](const QUrl&) { return false; }});
                  both->second->mailSupport();
                  EXPECT_TRUE(test::runUntil([&] { return both->second->hasNote(); }));
                  return std::shared_ptr<QObject>(both, both->second.get());
              },
              "note",
              {}},
             {"the onboarding's title",
              [] {
                  auto both = std::make_shared<std::pair<test::OnboardingTestHost, test::FakeSystem>>();
                  auto* model = new OnboardingModel(both->first, both->second.system());
                  model->setStep(OnboardingModel::Step::Welcome);
                  test::drainEvents();
                  // The host goes after the model.
                  return std::shared_ptr<QObject>(model, [both](QObject* object) { delete object; });
              },
              "windowTitle",
              {}},
         }) {
        SCOPED_TRACE(c.name);
        L::setLanguage(L::englishTag);
        test::drainEvents();
        const std::shared_ptr<QObject> model = c.make();
        const QMetaObject* meta = model->metaObject();
        const int index = meta->indexOfProperty(c.property);
        ASSERT_GE(index, 0);
        const QMetaProperty property = meta->property(index);
        ASSERT_TRUE(property.hasNotifySignal());
        const auto read = [&] { return c.read ? c.read(*model) : property.read(model.get()).toString(); };
        const QString english = read();
        ASSERT_FALSE(english.isEmpty());
        QSignalSpy notified(model.get(), property.notifySignal());
        L::setLanguage(QStringLiteral("ja"));
        test::drainEvents();
        EXPECT_GT(notified.count(), 0);
        const QString japanese = read();
        EXPECT_NE(japanese, english) << japanese.toStdString();
    }
}

} // namespace
} // namespace vantrop
