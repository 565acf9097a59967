// Every way a save starts, through the delegate and its real windows over a scripted transport: in the learning
// mode a saved entry is confirmed by the saved toast with its category choice, a refused save only by its message.
#include "app/ask/AskEntry.h"
#include "app/ask/AskRunner.h"
#include "app/bubble/AskFeedTab.h"
#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/TranslateTab.h"
#include "app/cards/SavedToastController.h"
#include "app/desktop/AppIdentity.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/UsageModeState.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxController.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/api/Session.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/L.h"
#include "core/foundation/SettingsStore.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeKeyboard.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"
#include "support/SnackText.h"

#include "ShellTestOptions.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeTransport;
using test::snackText;

// Runs ten ways of starting a save twice each, once with the entry accepted and once with it
// refused, and checks that exactly one of toast and snack message answers it. For each run start()
// builds a new transport and a signed-in delegate. A helper then brings up the window in a state
// that can be saved, and the case's action starts the save on it. Scripted replies have to be
// queued before the step that sends their request. The in-memory clipboard, windows and field
// reader and the settings directory are shared by all runs, while the delegate is destroyed after
// each one.
const QUuid user = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-111111111111"));
const QUuid savedId = QUuid::fromString(QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001"));
// Used both to script the reply and to count the requests at the end, so the two cannot drift
// apart.
const QString entriesPath = QStringLiteral("/api/v1/entries");
// The offsets in correction() are counted in this exact text; a change here needs new offsets
// there.
const QString sentence = QStringLiteral("I has a apple.");

// Gives the id one spelling, without braces and in lower case, for the settings' owner and for the
// id in the entry reply.
QString lower(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

// "I has a apple." corrected, its first change a word of its own.
FakeTransport::Answer correction()
{
    // Offsets are zero-based with an exclusive end, the draft's in the sentence and the output's
    // in the corrected text. "has" is 2 to 5 in the draft and "have" 2 to 6 in the output; that
    // one extra letter moves the next change from 6 to 7 in the draft to 7 to 9 in the output. The
    // stars on the card and in the writing box both take index 0, the "has" change.
    return FakeTransport::ok(
        JSONValue::object({{QStringLiteral("language"), QStringLiteral("en")},
                           {QStringLiteral("corrected"), QStringLiteral("I have an apple.")},
                           {QStringLiteral("changes"),
                            JSONArray{JSONValue::object({{QStringLiteral("from"), QStringLiteral("has")},
                                                         {QStringLiteral("to"), QStringLiteral("have")},
                                                         {QStringLiteral("severity"), QStringLiteral("translation")},
                                                         {QStringLiteral("draftStart"), 2},
                                                         {QStringLiteral("draftEnd"), 5},
                                                         {QStringLiteral("outputStart"), 2},
                                                         {QStringLiteral("outputEnd"), 6}}),
                                      JSONValue::object({{QStringLiteral("from"), QStringLiteral("a")},
                                                         {QStringLiteral("to"), QStringLiteral("an")},
                                                         {QStringLiteral("draftStart"), 6},
                                                         {QStringLiteral("draftEnd"), 7},
                                                         {QStringLiteral("outputStart"), 7},
                                                         {QStringLiteral("outputEnd"), 9}})}}}));
}

// A delegate signed in from its start, with the desktop it captures from in memory and its windows real.
class SaveConfirmationDesktopTest : public ::testing::Test {
protected:
    // The language has to be set before the test body, because the expected messages are looked up
    // as soon as the table of cases is built.
    void SetUp() override { L::setLanguage(L::englishTag); }
    void TearDown() override
    {
        // The delegate goes first and events are drained after it, so that whatever its
        // destruction posted is handled while the fakes still exist.
        delegate.reset();
        test::drainEvents(20);
        // The mode is shared state that outlives the fixture, so it is left at learning for the
        // next test.
        UsageModeState::shared().set(UsageModes::learning);
    }

    // Called by the test for each run instead of from SetUp, since one test needs many delegates.
    // The stored session, the settings file and the usage mode must all be in place before the
    // delegate is constructed and started.
    void start()
    {
        // A new transport drops the replies the last run left unused and starts the request count
        // at zero again.
        transport = std::make_shared<FakeTransport>();
        AppDelegate::Options options =
            test::shellTestOptions(dir, transport, std::make_shared<test::FakeNotificationBus>());
        const Session session{QStringLiteral("access"), QStringLiteral("refresh"),
                              SessionUser{user, QStringLiteral("a@example.com"), std::nullopt, true, std::nullopt}};
        // The session is placed in the secret store in its encoded form, so the delegate finds it
        // there at its start and no sign-in has to be scripted.
        auto secrets = std::make_shared<test::FakeSecretStore>();
        secrets->item = session.encode();
        options.secrets = secrets;
        JSONObject settings;
        // The owner is the same user as in the session above; the two ids have to agree for the
        // data to belong to the account signed in.
        settings.setValue(JSONValue(lower(user)), QStringLiteral("dataOwner"));
        settings.setValue(JSONValue(true), QStringLiteral("firstRunDone"));
        // Written again for every run, because the directory outlives the delegate and card()
        // changes the settings.
        ASSERT_NO_THROW(JsonFile::write(JSONValue(settings), dir.filePath(QStringLiteral("settings.json"))));
        // Queued ahead of delegate->start(), so a request for the preferences during the start
        // already has its reply.
        transport->enqueue(QStringLiteral("/api/v1/me/preferences"), FakeTransport::ok(JSONValue(JSONObject{})));
        // The clock moves on by more than a save's grace at every read: a message shown after a save is never taken
        // for that save's confirmation, so only a save that announces itself can bring the toast.
        options.clock = [now = std::make_shared<std::chrono::steady_clock::time_point>()] {
            *now += 10s;
            // The first read gives 10 s, the second 20 s and so on. The time point sits behind a
            // shared_ptr, so copies of this function advance one common clock instead of each
            // starting over.
            return *now;
        };
        options.capture.clipboard = clipboard;
        options.capture.keyboard = std::make_shared<test::FakeKeyboard>();
        options.capture.windows = windows;
        options.capture.fields = fields;
        // Fixed answers keep the identity of applications independent of what is installed or
        // running on the machine.
        options.capture.identities = std::make_shared<AppIdentities>(AppIdentities::Hooks{
            [] { return QStringList(); }, [](const QString&) { return std::optional<QString>(); },
            [](qint64) { return std::optional<QString>(); }, [](quint32, qint64) { return true; }});
        // The map's key, the window in the last field and the active window below must be the same
        // number, or the front window would have no application.
        windows->apps[7] = {QStringLiteral("Editor"), QStringLiteral("editor"), 4242, 7};
        windows->active = 7;
        fields->caret = QRect(300, 200, 2, 18);
        // Set before the delegate is built, since the toast is the confirmation of the learning
        // mode.
        UsageModeState::shared().set(UsageModes::learning);
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_EQ(delegate->start(), std::nullopt);
        test::drainEvents(20);
    }

    bool toastShown() const
    {
        // The toast controller may not exist yet, so the pointer is tested before its panel is
        // asked.
        return delegate->saves().savedToast() && delegate->saves().savedToast()->panel()->isVisible();
    }

public:
    // ---- the windows a save starts in ----

    CaptureWindowController* onlyWindow()
    {
        // The search covers the delegate's whole object tree. Anything but exactly one window is
        // recorded as a failure and gives null, which the helpers pass on so that the case stops
        // before its save.
        const QList<CaptureWindowController*> windows = delegate->findChildren<CaptureWindowController*>();
        EXPECT_EQ(windows.size(), 1);
        return windows.size() == 1 ? windows.front() : nullptr;
    }

    // A translated bubble of the clipboard's text.
    CaptureWindowController* bubble()
    {
        // The reply must be waiting before the capture, which sets off the translation. The wait
        // for Translated below then makes sure that a save has a finished translation to work on.
        transport->enqueue(QStringLiteral("/api/v1/translate"),
                           FakeTransport::ok(JSONValue::object(
                               {{QStringLiteral("translated"), QStringLiteral("Die Sitzung ist am Freitag")},
                                {QStringLiteral("termType"), QStringLiteral("phrase")}})));
        clipboard->setText(QStringLiteral("The meeting is on Friday"));
        delegate->capture().captureClipboard(false);
        CaptureWindowController* window = onlyWindow();
        EXPECT_TRUE(window && test::runUntil([&] { return window->model().state() == BubbleState::Translated; }, 5s));
        return window;
    }

    // The open sidebar, whose feed holds the entry.
    AskRunner* feed()
    {
        delegate->capture().showMainWindow();
        test::drainEvents(20);
        CaptureWindowController* window = onlyWindow();
        EXPECT_TRUE(window && window->mode() == CaptureWindowController::Mode::sidebar);
        // The runner belongs to the window, so the pointer is good only as long as the delegate of
        // this run lives.
        return window ? &window->askFeed().runner() : nullptr;
    }

    // Builds a finished entry by hand, with its phase set to done last, so no ask request has to
    // be scripted. The cases hand it straight to the runner's save calls.
    static AskRunner::Entry translationEntry()
    {
        AskEntry::Init init;
        init.text = QStringLiteral("take a rain check");
        init.card = AskCard::translation();
        AskRunner::Entry entry = AskEntry::create(std::move(init));
        entry->translationCard()->setTranslation(QStringLiteral("改天吧"));
        entry->translationCard()->setTermType(QStringLiteral("phrase"));
        entry->request()->setPhase(AskPhase::done());
        return entry;
    }

    // Both the best answer and its way are filled in, because the star case dereferences best()
    // and way without a check.
    static AskRunner::Entry answerEntry()
    {
        AskEntry::Init init;
        init.text = QStringLiteral("how do I decline politely");
        init.card = AskCard::answer();
        AskRunner::Entry entry = AskEntry::create(std::move(init));
        AskBest best;
        best.answer = QStringLiteral("Say it softly.");
        best.way = AskWay{QStringLiteral("I'm afraid I can't make it"), QStringLiteral("polite"), QString()};
        entry->answerCard()->setBest(best);
        entry->answerCard()->setMore(AskMore{});
        entry->request()->setPhase(AskPhase::done());
        return entry;
    }

    // The auto pop-up's card over the sentence typed in the front application's field.
    AutoPopController* card()
    {
        // The correction is queued before any text is shown, since the check may go out as soon as
        // the sentence is complete.
        transport->enqueue(QStringLiteral("/api/v1/ai/write"), correction());
        delegate->stores().settings().update([](AppSettings& s) {
            s.autoPop = AutoPopMode::all;
            s.autoPopAgreed = true;
        });
        AutoPopController* controller = delegate->writing().autoPop();
        EXPECT_NE(controller, nullptr);
        if (!controller)
            return nullptr;
        // Comes after the settings change, so the controller works with the pop-up switched on and
        // agreed to.
        controller->refresh();
        // Sets what the next read of the field returns: the text with an empty selection at its
        // end, as after typing. The element is the same object each time, so both reads are of one
        // field.
        const auto show = [this](const QString& text) {
            fields->outcome = {
                platform::FieldReader::Kind::field,
                platform::FieldReader::Field{element, text, platform::FieldReader::Range{text.size(), 0}}};
        };
        show(sentence.chopped(1));
        controller->tick();
        show(sentence);
        EXPECT_TRUE(test::runUntil([&] { return controller->cardVisible(); }, 5s));
        return controller;
    }

    // The writing box with the sentence checked.
    WriteBoxController* box()
    {
        transport->enqueue(QStringLiteral("/api/v1/ai/write"), correction());
        delegate->writing().openWriteBox(true);
        WriteBoxController* controller = delegate->writing().writeBox();
        EXPECT_NE(controller, nullptr);
        if (!controller)
            return nullptr;
        // The box must have reached Result before it is returned, because star(0) refers to a
        // change in the checked result.
        EXPECT_TRUE(controller->model().putInput(sentence));
        EXPECT_TRUE(test::runUntil([&] { return controller->model().phase() == WriteBoxModel::Result; }, 5s));
        return controller;
    }

protected:
    QTemporaryDir dir;
    // Null until start() has run, so the window helpers may only be called after it.
    std::shared_ptr<FakeTransport> transport;
    std::shared_ptr<test::FakeClipboard> clipboard = std::make_shared<test::FakeClipboard>();
    std::shared_ptr<test::FakeDesktopWindows> windows = std::make_shared<test::FakeDesktopWindows>();
    std::shared_ptr<test::FakeFieldReader> fields = std::make_shared<test::FakeFieldReader>();
    std::shared_ptr<platform::FieldReader::Element> element = std::make_shared<platform::FieldReader::Element>();
    // Declared last and therefore destroyed first, before the fakes and the directory it works
    // with.
    std::unique_ptr<AppDelegate> delegate;
};

// The wait in each run ends at a toast or a message, whichever comes first, so a wrong outcome
// shows up in the checks at once and not as a timeout.
TEST_F(SaveConfirmationDesktopTest, EverySaveIsConfirmedByTheToastAndARefusalOnlyByItsMessage)
{
    using Fixture = SaveConfirmationDesktopTest;
    struct Case {
        const char* name;
        std::function<bool(Fixture&)> save; // opens its window and starts the save; false when it could not
        QString refused;                    // the message of a refused save
    };
    // Fills the message's error placeholder with "Full", the text the refused reply carries below,
    // so the comparison covers the server's reason as well as the wording around it.
    const auto failed = [](const char* key) {
        return L::text(QString::fromLatin1(key), {{QStringLiteral("error"), QStringLiteral("Full")}});
    };
    // Opens the window through `open` and starts the save in it with `act`.
    const auto in = [](auto open, auto act) {
        // Both parameters are generic because the helpers return four different controller types.
        // The helpers are public in the fixture because &Fixture::bubble names them through the
        // base class, which C++ does not allow for protected members from the derived test class.
        return [open, act](Fixture& f) {
            auto* window = (f.*open)();
            if (window)
                act(*window);
            return window != nullptr;
        };
    };
    // Only the quick saves expect the quick-save wording when refused; every other way, the stars
    // included, expects the general one.
    for (const Case& c : std::initializer_list<Case>{
             {"the bubble's save", in(&Fixture::bubble, [](CaptureWindowController& w) { w.bubble().save(); }),
              failed("snack.saveFailed")},
             {"the bubble's quick save",
              in(&Fixture::bubble, [](CaptureWindowController& w) { w.bubble().quickSave(); }),
              failed("snack.quickSaveFailed")},
             {"the bubble's star on a term",
              in(&Fixture::bubble,
                 [](CaptureWindowController& w) {
                     w.translateTab().saveTerm(QStringLiteral("Friday"), QStringLiteral("Freitag"), std::nullopt, {});
                 }),
              failed("snack.saveFailed")},
             {"the ask feed's translation",
              in(&Fixture::feed, [](AskRunner& r) { r.saveTranslation(translationEntry()); }),
              failed("snack.saveFailed")},
             {"the ask feed's quick save", in(&Fixture::feed, [](AskRunner& r) { r.quickSave(translationEntry()); }),
              failed("snack.quickSaveFailed")},
             {"an ask answer's star",
              in(&Fixture::feed,
                 [](AskRunner& r) {
                     // Held in a local because both arguments of the call come from the same
                     // entry.
                     const AskRunner::Entry entry = answerEntry();
                     r.starWay(entry, *entry->answerCard()->best()->way);
                 }),
              failed("snack.saveFailed")},
             {"an ask answer saved whole", in(&Fixture::feed, [](AskRunner& r) { r.saveAll(answerEntry()); }),
              failed("snack.saveFailed")},
             {"the auto pop-up card's quick save", in(&Fixture::card, [](AutoPopController& a) { a.quickSave(); }),
              failed("snack.quickSaveFailed")},
             {"the auto pop-up card's star", in(&Fixture::card, [](AutoPopController& a) { a.star(0); }),
              failed("snack.saveFailed")},
             {"the writing box's star", in(&Fixture::box, [](WriteBoxController& b) { b.star(0); }),
              failed("snack.saveFailed")},
         }) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (refused ? ", refused" : ", saved"));
            start();
            // Gives the saved toast a category to offer.
            transport->enqueue(QStringLiteral("/api/v1/categories"),
                               FakeTransport::ok(JSONArray{JSONValue::object(
                                   {{QStringLiteral("id"), QStringLiteral("aaaaaaaa-0000-4000-8000-000000000101")},
                                    {QStringLiteral("name"), QStringLiteral("Work")}})}));
            // Scripted by path, so the translation or correction replies queued by the helpers
            // cannot be used up by the save, nor this one by them.
            transport->enqueue(
                entriesPath, refused
                                 ? FakeTransport::error(400, QStringLiteral("FULL"), QStringLiteral("Full"))
                                 : FakeTransport::ok(JSONValue::object({{QStringLiteral("id"), lower(savedId)},
                                                                        {QStringLiteral("categories"), JSONArray{}}})));
            // A false result means the window never opened; the whole test stops there, and
            // TearDown still removes the delegate.
            ASSERT_TRUE(c.save(*this));
            // What else a save sends (a whole answer's analysis), after the replies for a path, which the first
            // matching entry answers.
            for (int i = 0; i < 5; ++i)
                transport->enqueue(FakeTransport::ok(JSONValue(JSONObject{})));
            ASSERT_TRUE(test::runUntil([&] { return toastShown() || snackText().has_value(); }, 5s));
            // Gives a second, unwanted toast or message time to appear before the checks.
            test::drainEvents(20);
            if (refused) {
                // Stricter than a hidden toast: no toast controller may have been created at all.
                // This holds only because each run has a delegate of its own.
                EXPECT_FALSE(delegate->saves().savedToast());
                EXPECT_EQ(snackText(), c.refused);
            } else {
                EXPECT_TRUE(toastShown()) << snackText().value_or(QString()).toStdString();
                // The expectation above does not stop the test, so the pointer is checked again
                // before it is used.
                if (delegate->saves().savedToast()) {
                    EXPECT_EQ(delegate->saves().savedToast()->model().entryId(), savedId);
                }
                EXPECT_EQ(snackText(), std::nullopt);
            }
            // One request in both outcomes: an accepted save is not sent twice, and a refused one
            // is not tried again.
            EXPECT_EQ(transport->requests(entriesPath).size(), 1);
            // Without this, start() would construct the next delegate while this one was still
            // alive, as the assignment frees the old object only after the new one is made.
            delegate.reset();
            test::drainEvents(20);
        }
    }
}

} // namespace
} // namespace vantrop
