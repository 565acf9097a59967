// The auto pop-up card as it shows over another application, drawn light and dark to contact sheets
// (build/snapshots/autopop-card-light.png and -dark.png).
#include "app/ui/Appearance.h"
#include "app/ui/UiModule.h"
#include "app/ui/UsageModeState.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/foundation/SettingsStore.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/ManualClock.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"
#include "support/WindowPicture.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using platform::FieldReader;

// Takes the result by value, so the coroutine frame owns its own copy. Nothing is awaited, so the
// task is finished as soon as it is made and a drain of the event loop is enough to bring the
// answer to the card.
QCoro::Task<WriteResult> answer(WriteResult result)
{
    co_return result;
}

// One picture on the sheet. It is an aggregate filled by position, so a state that names a usage
// must also spell out `requesting` before it, as the work mode state does.
struct CardState {
    const char* caption;
    QString typed;
    WriteResult result;
    bool requesting = false; // a mode change is on its way
    const char* usage = "learning";
};

WriteResult fixResult()
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple and she goes home.");
    // Ranges are half open, the first in the typed text and the second in the corrected one. "has"
    // at {2, 5} becomes "have" at {2, 6}, one unit longer, so the "a" at {6, 7} comes out as "an"
    // at {7, 9}.
    WriteChange has{QStringLiteral("has"),
                    QStringLiteral("have"),
                    QStringLiteral("grammar"),
                    QStringLiteral("Use \u201chave\u201d with \u201cI\u201d."),
                    QStringLiteral("error"),
                    {},
                    {},
                    UnitRange{2, 5},
                    UnitRange{2, 6}};
    WriteChange a{QStringLiteral("a"),
                  QStringLiteral("an"),
                  QStringLiteral("article"),
                  QStringLiteral("\u201can\u201d before a vowel."),
                  QStringLiteral("error"),
                  {},
                  {},
                  UnitRange{6, 7},
                  UnitRange{7, 9}};
    WriteChange go{QStringLiteral("go"),
                   QStringLiteral("goes"),
                   QStringLiteral("grammar"),
                   QString(),
                   QStringLiteral("error"),
                   {},
                   {},
                   UnitRange{23, 25},
                   UnitRange{25, 29}};
    result.changes = {has, a, go};
    return result;
}

// The language is that of the typed text, while the corrected text is English. The changes stay
// empty and the meaning is filled, so the card is also drawn without a list of changes.
WriteResult naturalResult()
{
    WriteResult result;
    result.language = QStringLiteral("zh");
    result.corrected = QStringLiteral("I would like to buy an apple tomorrow.");
    result.meaning = QStringLiteral("我明天想买一个苹果。");
    return result;
}

TEST(AutoPopCardSnapshots, TheCardLightAndDark)
{
    // Qt Quick takes the graphics API only before the first window is made, so this comes ahead of
    // the engine and the cards.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareEngine(engine);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    settings.update([](AppSettings& s) {
        s.autoPop = AutoPopMode::all;
        s.autoPopNative = true;
        s.nativeLanguage = QStringLiteral("zh-Hans");
    });
    const std::vector<CardState> states{
        {"fix: three changes", QStringLiteral("I has a apple and she go home."), fixResult()},
        {"natural: from Chinese", QStringLiteral("我明天想买一个苹果。"), naturalResult()},
        {"asking again in another mode", QStringLiteral("I has a apple and she go home."), fixResult(), true},
        {"work mode", QStringLiteral("I has a apple and she go home."), fixResult(), false, "work"},
    };

    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const CardState& state : states) {
            SCOPED_TRACE(state.caption);
            // The usage mode is shared by the whole process, so each state sets its own; otherwise
            // the dark round would start in the "work" mode that the last light picture left
            // behind.
            UsageModeState::shared().set(QString::fromLatin1(state.usage));
            auto fields = std::make_shared<test::FakeFieldReader>();
            auto windows = std::make_shared<test::FakeDesktopWindows>();
            windows->apps[7] = {QStringLiteral("Mousepad"), QStringLiteral("mousepad"), 4242, 7};
            windows->active = 7;
            fields->caret = QRect(200, 200, 2, 18);
            // The field is seen once before its last character arrives: only text the user changed is asked about.
            const auto element = std::make_shared<FieldReader::Element>();
            const QString before = state.typed.chopped(1);
            fields->outcome = {FieldReader::Kind::field,
                               FieldReader::Field{element, before, FieldReader::Range{before.size(), 0}}};
            test::ManualClock clock;
            AutoPopServices services;
            services.settings = &settings;
            const WriteResult result = state.result;
            services.write = [result](QString, WriteMode, WriteScene) { return answer(result); };
            services.fields = fields;
            services.windows = windows;
            services.identities =
                std::make_shared<AppIdentities>(AppIdentities::Hooks{[] { return QStringList(); },
                                                                     [](const QString&) { return std::nullopt; },
                                                                     [](qint64) { return std::nullopt; },
                                                                     {}});
            services.ownPid = 1;
            // Time moves only through advance() and, with the timer off, polls come only from
            // tick(), so the card appears after the same number of polls on any machine.
            services.clock = clock.monotonic();
            services.startTimer = false;
            AutoPopController controller(std::move(services), engine);
            controller.tick();
            test::drainEvents();
            // The element is the same as in the first reading, so the longer text counts as typing
            // in one field. A new element would be another field, found already finished.
            fields->outcome = {FieldReader::Kind::field,
                               FieldReader::Field{element, state.typed, FieldReader::Range{state.typed.size(), 0}}};
            // The ticks fall 0, 0.3 and 0.6 s after the change. A text is asked about once it has
            // stood still for 0.6 s, so the third tick sends the request; with two there would be
            // no card to draw.
            for (int i = 0; i < 3; ++i) {
                controller.tick();
                test::drainEvents();
                clock.advance(300ms);
            }
            test::drainEvents();
            ASSERT_TRUE(controller.cardVisible());
            // Set straight on the model rather than through a mode change: `write` answers at once
            // here, so a real request would be over before the picture is taken.
            if (state.requesting)
                controller.model().setRequesting(true);
            test::drainEvents();
            auto* card = static_cast<QQuickWindow*>(controller.cardWindow());
            card->grabWindow(); // lays the content out; the card follows its new size on the next turn
            test::drainEvents();
            const QImage seen = test::asSeen(*card);
            // Rounded corners: the corner pixel shows the sheet, the middle the card.
            EXPECT_EQ(qAlpha(seen.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(seen.pixel(seen.width() - 1, seen.height() - 1)), 0);
            EXPECT_EQ(qAlpha(seen.pixel(seen.width() / 2, seen.height() / 2)), 255);
            // The image is kept in the list because the controller and its card end with this
            // round, while the sheet is put together after the last state.
            shots.append({QString::fromLatin1(state.caption), seen});
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 2);
        const QString path =
            folder + (dark ? QStringLiteral("/autopop-card-dark.png") : QStringLiteral("/autopop-card-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
    // Both settings belong to the process and not to this test, so they are put back for the tests
    // that run after it.
    UsageModeState::shared().set(UsageModes::learning);
    Theme::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace vantrop
