// Renders the overlay of one monitor in each state (recognising, ready, a flow highlight over two lines, a snapped
// box, a hint too long for a narrow monitor) into PNG contact sheets (build/snapshots/screenshot-light.png and
// -dark.png) for people to look at, and checks the texts of the hint.
#include "app/screenshot/OverlayGestures.h"
#include "app/screenshot/OverlayModel.h"
#include "app/screenshot/ShotImages.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"

#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

namespace vantrop {
namespace {

// Renders the overlay over a painted page of text in six states and two appearances, checks the
// hint's place and wording, and saves one sheet per appearance. The page's picture and its word
// boxes come from the same font metrics, so the highlights fall on the drawn words. Each state
// gets a fresh model and fresh gestures. Any drag is played into the gestures first, then their
// region is handed to the model, and the QML view is shown from that model and grabbed.
const QSize monitor(640, 360);
const QStringList paragraph{QStringLiteral("Screens hold a lot of text that"),
                            QStringLiteral("cannot be selected or copied."), QStringLiteral("Mark it to read it.")};

// A page of text as a monitor would show it, and the boxes of its words (one line of words per text line).
struct Page {
    QImage image;
    OcrLines lines;
};

Page page()
{
    Page page{QImage(monitor, QImage::Format_RGB32), {}};
    page.image.fill(QColor(0xf4, 0xf1, 0xea));
    QPainter painter(&page.image);
    painter.fillRect(QRect(0, 0, monitor.width(), 28), QColor(0x2b, 0x30, 0x3a));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    const QFontMetrics metrics(font);
    // This is a text baseline, since drawText places the baseline at the given point. A word's box
    // therefore starts one ascent above it and is ascent plus descent high.
    int y = 90;
    for (const QString& line : paragraph) {
        painter.drawText(QPoint(60, y), line);
        std::vector<OcrWordPtr> words;
        int x = 60;
        for (const QString& word : line.split(u' ')) {
            const int width = metrics.horizontalAdvance(word);
            words.push_back(makeOcrWord(word, {double(x), double(y - metrics.ascent()), double(width),
                                               double(metrics.ascent() + metrics.descent())}));
            x += width + metrics.horizontalAdvance(u' ');
        }
        page.lines.push_back(makeOcrLine(std::move(words)));
        y += 40;
    }
    return page;
}

// A null mark leaves the state without a drag. Only the narrow state gives its own size, 180 by
// 120, while the picture behind it stays 640 by 360.
struct State {
    const char* caption;
    bool recognized;
    std::function<void(OverlayGestures&)> mark; // a drag in progress
    QSize size = monitor;
};

TEST(OverlayViews, RendersEveryStateInLightAndDark)
{
    test::QuickViews views;
    const Page shown = page();
    const QUrl source = ShotImages::add(views.engine(), shown.image);
    const std::initializer_list<State> states{
        {"recognising", false, nullptr},
        {"ready", true, nullptr},
        {"flow over two lines", true,
         [](OverlayGestures& g) {
             g.press({160, 82});
             g.move({200, 122});
         }},
        {"box snapped to words", true,
         [](OverlayGestures& g) {
             g.press({40, 100});
             g.move({250, 140});
         }},
        {"box before recognition", false,
         [](OverlayGestures& g) {
             g.press({40, 100});
             g.move({250, 140});
         }},
        {"narrow monitor", true, nullptr, {180, 120}},
    };
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const State& state : states) {
            SCOPED_TRACE(state.caption);
            // The view gets the model by pointer, so the model is declared before it in the loop
            // body and outlives the view variable.
            OverlayModel model(source);
            OverlayGestures gestures(QSizeF(state.size), 1);
            // Lines go in before the mark because a drag flows only if it starts on a word already
            // known. The two box states use the same points, starting at x 40 where the text
            // starts at 60, so their pictures differ only by the snapping.
            if (state.recognized) {
                gestures.setLines(shown.lines);
                model.setReady(18);
            }
            if (state.mark)
                state.mark(gestures);
            model.setRegion(gestures.region());
            auto view = views.show(QStringLiteral("import Vantrop.Screenshot\nOverlayView { width: %1; height: %2 }")
                                       .arg(state.size.width())
                                       .arg(state.size.height()),
                                   {{QStringLiteral("model"), QVariant::fromValue(&model)}});
            ASSERT_TRUE(view);
            // Pending events run first, so that the hint's size and position are read after the
            // view has had its chance to lay out.
            test::drainEvents();
            QQuickItem* hint = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("hint"));
            ASSERT_TRUE(hint);
            // The bound is 608 for the full monitor and 148 for the narrow one, where it puts the
            // long hint to the test.
            EXPECT_LE(hint->width(), state.size.width() - 32) << "the hint keeps 16 points from each side";
            EXPECT_NEAR(hint->x() + hint->width() / 2, state.size.width() / 2.0, 1) << "centred";
            const QObject* text = hint->findChild<QObject*>(QStringLiteral("hintText"));
            ASSERT_TRUE(text);
            // The expected count repeats the number passed to setReady above. It is not counted
            // from the page's words, so change both together.
            EXPECT_EQ(text->property("text").toString(),
                      state.recognized ? L::text(QStringLiteral("shot.ready"), {{QStringLiteral("count"), "18"}})
                                       : L::text(QStringLiteral("shot.recognizing")));
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 3);
        const QString path =
            folder + (dark ? QStringLiteral("/screenshot-dark.png") : QStringLiteral("/screenshot-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
    // The theme is shared by the whole process, so the override is lifted to keep later tests from
    // inheriting the dark appearance.
    Theme::shared().setOverride(std::nullopt);
    ShotImages::remove(source);
}

} // namespace
} // namespace vantrop
