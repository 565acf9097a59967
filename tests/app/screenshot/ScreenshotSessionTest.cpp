// The screenshot session on the desktop session's X server: real overlay windows on both monitors, gestures through
// the overlays' input (with scripted recognition) and through XTest with Tesseract, the keyboard grab, and every
// way a session ends.
#include "app/screenshot/ScreenshotSession.h"
#include "app/screenshot/ScreenshotOverlay.h"
#include "app/ui/UiModule.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"

#include "support/AsyncTestHelpers.h"
#include "support/DesktopKeys.h"
#include "support/DesktopPointer.h"
#include "support/FakeTextRecognizer.h"
#include "support/FakeWordChecker.h"
#include "support/LogCapture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using platform::Recognition;
using platform::RecognizedWord;
using platform::ScreenFrame;

// What a painter draws on the picture of one monitor (in its logical coordinates).
using Paint = std::function<void(QPainter&, int screenIndex)>;

// Drives ScreenshotSession with real overlay windows while pictures, pointer position and, in the
// first fixture, recognition are supplied by the test. start() passes these in as services and
// spawns runInto, which stores what run() returns in an Outcome. finished() then turns the event
// loop until that value is there. A typical test starts, waits for the overlays and the
// recognition, makes a gesture or ends the session, and reads finished(). The second fixture swaps
// in Tesseract and the real pointer, over text painted on the left monitor.
std::vector<ScreenFrame> framesOf(const Paint& paint, QColor ground = Qt::white)
{
    std::vector<ScreenFrame> frames;
    int index = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const qreal scale = screen->devicePixelRatio();
        // The picture is in device pixels and the painter is scaled to match, so a Paint works in
        // logical coordinates. At scale 2, something drawn at (200, 300) lands on pixel (400,
        // 600).
        QImage image(screen->geometry().size() * scale, QImage::Format_RGB32);
        image.fill(ground);
        QPainter painter(&image);
        painter.scale(scale, scale);
        if (paint)
            paint(painter, index);
        // The painter ends before the image goes into the frame, because copying a QImage that is
        // still being painted on makes a deep copy instead of sharing its pixels.
        painter.end();
        frames.push_back({screen, image, scale});
        ++index;
    }
    return frames;
}

// The frames are taken by value so that the coroutine owns them. A reference could outlive the
// caller's temporary.
QCoro::Task<std::vector<ScreenFrame>> ready(std::vector<ScreenFrame> frames)
{
    co_return frames;
}

// Keeps a capture in flight until the test sets the gate. The gate arrives as a copy, so this
// relies on copies of a OneShot sharing their state.
QCoro::Task<std::vector<ScreenFrame>> afterGate(OneShot<> gate, std::vector<ScreenFrame> frames)
{
    co_await gate;
    co_return frames;
}

QCoro::Task<std::vector<ScreenFrame>> failing()
{
    // The co_return after the throw is never reached, but it makes this function a coroutine.
    // Without it the exception would leave the call itself instead of travelling in the task to
    // whoever awaits it.
    throw platform::ScreenCaptureError("the X server handed over no pixels");
    co_return {};
}

// The outcome of run(), once it returned.
struct Outcome {
    // The outer optional tells whether run() has returned, the inner one whether it brought a
    // result. A cancelled session is a filled outer optional around an empty inner one.
    std::optional<std::optional<ScreenshotResult>> value;
};

// The outcome is shared so that it stays valid when the fixture moves on to another one. The
// session is a bare pointer and may be destroyed during the wait, so nothing after the co_await
// may touch it.
QCoro::Task<> runInto(ScreenshotSession* session, std::shared_ptr<Outcome> outcome)
{
    std::optional<ScreenshotResult> result = co_await session->run();
    outcome->value = std::move(result);
}

Recognition lines(std::vector<std::vector<RecognizedWord>> words)
{
    Recognition recognition;
    for (auto& line : words)
        recognition.lines.push_back({std::move(line)});
    return recognition;
}

// "Hello brave new" at y 100 of the picture, 20 px high; "world" on the next line.
Recognition sample()
{
    return lines({{{QStringLiteral("Hello"), 100, 100, 50, 20, 90},
                   {QStringLiteral("brave"), 160, 100, 50, 20, 90},
                   {QStringLiteral("new"), 220, 100, 30, 20, 90}},
                  {{QStringLiteral("world"), 100, 126, 50, 20, 90}}});
}

class ScreenshotSessionTest : public ::testing::Test {
public: // the case tables drive the fixture
    ScreenshotSessionTest() { prepareEngine(engine); }

    // The body runs before any member is destroyed, so work still queued meets a living engine and
    // session.
    ~ScreenshotSessionTest() override { test::drainEvents(); }

    // A session over the frames, started; it waits for its overlays.
    void start(std::function<QCoro::Task<std::vector<ScreenFrame>>()> capture, QPointF pointer = {10, 10},
               std::shared_ptr<platform::TextRecognizer> recognizer = nullptr)
    {
        // The recogniser is taken from `ocr` at this moment, so a test must replace or script it
        // before starting. An explicit recogniser takes precedence over the scripted one.
        ScreenshotServices services;
        services.captureScreens = std::move(capture);
        services.recognizer = recognizer ? std::move(recognizer) : ocr;
        services.pointer = [pointer] { return pointer; };
        session = std::make_unique<ScreenshotSession>(&words, QStringLiteral("Editor"), engine, std::move(services));
        // Each start gets a new Outcome, so a late return of an earlier run() cannot pass for the
        // result of this one.
        outcome = std::make_shared<Outcome>();
        spawnOnMain(runInto(session.get(), outcome));
    }

    // The real pointer is put where the session is told it is: an overlay mapped under it hears it enter.
    void startShown(QPointF pointer = {10, 10})
    {
        test::DesktopPointer().moveTo(pointer.toPoint());
        // The lambda reads `paint` and `ground` when the session asks for the capture, not here,
        // so both must stay as set until the overlays are up.
        start([this] { return ready(framesOf(paint, ground)); }, pointer);
        ASSERT_TRUE(test::runUntil([&] { return !session->overlays().empty(); }));
    }

    // Overlays stand in the order of QGuiApplication::screens(), so 0 is the left monitor and 1
    // the right. They are gone once the session has ended, so don't use the reference after that.
    ScreenshotOverlay& overlay(std::size_t i) { return *session->overlays().at(i); }

    // A timeout returns an empty optional just as a cancelled session does. The expectation inside
    // is what tells the two apart, so a test that expects no result still fails if run() hangs.
    std::optional<ScreenshotResult> finished()
    {
        EXPECT_TRUE(test::runUntil([&] { return outcome->value.has_value(); })) << "run() returned";
        return outcome->value.value_or(std::nullopt);
    }

    // A press and release on an overlay, in its view points, through the window's input.
    static void gesture(ScreenshotOverlay& on, QPointF from, QPointF to)
    {
        on.pressed(from);
        on.moved((from + to) / 2, true);
        on.moved(to, true);
        on.released(to);
    }

    // Members are destroyed in reverse order, so the session goes before the word checker and the
    // engine it was given. Keep both declared above it.
    QQmlEngine engine;
    test::FakeWordChecker words{"hello"};
    std::shared_ptr<test::FakeTextRecognizer> ocr = std::make_shared<test::FakeTextRecognizer>();
    Paint paint;
    QColor ground = Qt::white;
    std::unique_ptr<ScreenshotSession> session;
    std::shared_ptr<Outcome> outcome;
    std::unique_ptr<QWindow> other;
};

TEST_F(ScreenshotSessionTest, GesturesBecomeWordsOrNotices)
{
    ASSERT_GE(QGuiApplication::screens().size(), 2) << "the desktop session has two monitors";
    const QRect right = QGuiApplication::screens().at(1)->geometry();
    struct Case {
        const char* name;
        std::vector<Recognition> answers; // the full pass, then the pass over a box
        QColor ground;
        std::size_t screen;
        QPointF from;
        QPointF to;
        QString text;
        const char* notice; // the key of the notice instead of words
        QRectF anchor;      // relative to the monitor's top left
    };
    // Recognised text without a letter still yields the word's own box as the anchor, but a notice
    // in place of words.
    const Recognition digits = lines({{{QStringLiteral("12:30"), 100, 100, 50, 20, 90}}});
    // This word covers 400..440 by 400..420, inside the box 390..450 by 390..430 where sample()
    // has nothing. It can therefore only come from the second answer, and its coordinates are
    // those of the whole picture.
    const Recognition late = lines({{{QStringLiteral("late"), 400, 400, 40, 20, 90}}});
    // Gestures are in points and words in pixels, and the numbers agree only at scale 1. A flow is
    // anchored to the union of its words: "new" (220..250, 100..120) and "world" (100..150,
    // 126..146) give {100, 100, 150, 46}. A box keeps its drawn shape: (150, 90) to (260, 125) is
    // 110 by 35. It leaves out "Hello", whose centre is at x 125, and "world", which begins below
    // it at y 126.
    const std::initializer_list<Case> cases{
        {"a click on a word", {sample()}, Qt::white, 0, {170, 110}, {171, 111}, "brave", nullptr, {160, 100, 50, 20}},
        {"a drag from a word flows to the word under the pointer",
         {sample()},
         Qt::white,
         0,
         {120, 110},
         {230, 110},
         "Hello brave new",
         nullptr,
         {100, 100, 150, 20}},
        {"a flow over two lines",
         {sample()},
         Qt::white,
         0,
         {230, 110},
         {120, 136},
         "new world",
         nullptr,
         {100, 100, 150, 46}},
        {"a box around words is the box",
         {sample()},
         Qt::white,
         0,
         {150, 90},
         {260, 125},
         "brave new",
         nullptr,
         {150, 90, 110, 35}},
        {"a box where the first pass found nothing takes the second pass",
         {sample(), late},
         Qt::white,
         0,
         {390, 390},
         {450, 430},
         "late",
         nullptr,
         {390, 390, 60, 40}},
        {"a box over an empty light area",
         {sample()},
         Qt::white,
         0,
         {390, 390},
         {450, 430},
         "",
         "shot.noText",
         {390, 390, 60, 40}},
        {"a box over a black area",
         {sample()},
         Qt::black,
         0,
         {390, 390},
         {450, 430},
         "",
         "shot.blank",
         {390, 390, 60, 40}},
        {"words without an English letter",
         {digits},
         Qt::white,
         0,
         {110, 110},
         {111, 110},
         "",
         "shot.noEnglish",
         {100, 100, 50, 20}},
        {"a box on the right monitor is anchored there",
         {sample()},
         Qt::white,
         1,
         {150, 90},
         {260, 125},
         "brave new",
         nullptr,
         {150, 90, 110, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ocr = std::make_shared<test::FakeTextRecognizer>();
        for (const Recognition& answer : c.answers)
            ocr->answers.push_back(answer);
        // For a box without words the ground picks the notice: shot.noText on white, shot.blank on
        // black.
        ground = c.ground;
        // The pointer goes to the monitor under test because the other one is not recognised until
        // the pointer enters it, and the wait for recognition below would run out.
        const QPointF pointer = QGuiApplication::screens().at(int(c.screen))->geometry().center();
        startShown(pointer);
        ScreenshotOverlay& on = overlay(c.screen);
        ASSERT_TRUE(test::runUntil([&] { return !on.model().recognizing(); }));
        gesture(on, c.from, c.to);
        const std::optional<ScreenshotResult> result = finished();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, c.text);
        EXPECT_EQ(result->source, (CaptureSource{CaptureKind::screen, QStringLiteral("Editor"), std::nullopt}));
        // Words and a notice exclude each other: a result with words has a context and no retake,
        // one with a notice has no context and offers the retake.
        if (c.notice) {
            EXPECT_EQ(result->notice, L::text(QString::fromLatin1(c.notice)));
            EXPECT_FALSE(result->context);
            EXPECT_TRUE(result->canRetake);
        } else {
            EXPECT_FALSE(result->notice);
            EXPECT_TRUE(result->context);
            EXPECT_FALSE(result->canRetake);
        }
        // Anchors are in desktop coordinates, so the case's rectangle is shifted by the monitor's
        // corner. The left monitor is taken to start at (0, 0).
        const QPoint origin = c.screen == 1 ? right.topLeft() : QPoint(0, 0);
        EXPECT_EQ(result->anchor, c.anchor.translated(origin));
        EXPECT_TRUE(session->overlays().empty());
        session.reset();
    }
}

TEST_F(ScreenshotSessionTest, AClickOnNothingKeepsTheOverlaysForTheNextGesture)
{
    ocr->answers.push_back(sample());
    startShown();
    ASSERT_TRUE(test::runUntil([&] { return !overlay(0).model().recognizing(); }));
    gesture(overlay(0), {600, 600}, {600, 600});
    // The events are drained before checking that nothing happened. Otherwise a session that
    // wrongly ended on this click might not have reported it yet.
    test::drainEvents();
    EXPECT_FALSE(outcome->value);
    ASSERT_FALSE(session->overlays().empty());
    EXPECT_TRUE(overlay(0).window()->isVisible());
    gesture(overlay(0), {120, 110}, {120, 110});
    const std::optional<ScreenshotResult> result = finished();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, QStringLiteral("Hello"));
}

TEST_F(ScreenshotSessionTest, AGestureBeforeRecognitionWaitsForIt)
{
    // The fake holds back its answer until release(), so the whole gesture is over before any word
    // is known. The session has to remember the box and take "brave new" from it afterwards.
    ocr->hold = true;
    ocr->answers.push_back(sample());
    startShown();
    EXPECT_TRUE(overlay(0).model().recognizing());
    gesture(overlay(0), {150, 90}, {260, 125});
    test::drainEvents();
    EXPECT_FALSE(outcome->value) << "waiting for the words";
    ocr->release();
    const std::optional<ScreenshotResult> result = finished();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, QStringLiteral("brave new"));
}

TEST_F(ScreenshotSessionTest, TheKeyMonitorIsRecognisedFirstAndTheOtherWhenThePointerEntersIt)
{
    // The capture must exist before the session starts, or the screenshot.start line checked at
    // the end would be missed.
    test::LogCapture log;
    ocr->answers.push_back(sample());
    ocr->answers.push_back(sample());
    const QRect right = QGuiApplication::screens().at(1)->geometry();
    startShown(right.center());
    ASSERT_EQ(session->overlays().size(), 2u);
    EXPECT_EQ(overlay(0).window()->geometry(), QGuiApplication::screens().at(0)->geometry());
    EXPECT_EQ(overlay(1).window()->geometry(), right);
    ASSERT_TRUE(test::runUntil([&] { return !overlay(1).model().recognizing(); }));
    EXPECT_EQ(overlay(1).model().wordCount(), 4);
    test::drainEvents();
    EXPECT_TRUE(overlay(0).model().recognizing()) << "the left monitor waits for the pointer";
    EXPECT_EQ(ocr->calls.size(), 1u);
    overlay(0).entered();
    // Entering twice checks that a second entry starts no further pass: the calls go from 1 to 2,
    // not to 3.
    overlay(0).entered();
    ASSERT_TRUE(test::runUntil([&] { return !overlay(0).model().recognizing(); }));
    EXPECT_EQ(ocr->calls.size(), 2u) << "each monitor is recognised once";
    session->end(std::nullopt);
    EXPECT_FALSE(finished());
    EXPECT_EQ(log.lines(QStringLiteral("screenshot.start")),
              QStringList{QStringLiteral("INFO screenshot.start screens=2")});
    // Where the time to the overlays went, once per session, share by share.
    const QStringList steps = log.lines(QStringLiteral("screenshot.steps"));
    ASSERT_EQ(steps.size(), 1);
    const QRegularExpression shares(QStringLiteral("^INFO screenshot\\.steps wait=[0-9.]+ms capture=[0-9.]+ms "
                                                   "build=[0-9.]+ms show=[0-9.]+ms recognize=[0-9.]+ms$"));
    EXPECT_TRUE(shares.match(steps.front()).hasMatch()) << steps.front().toStdString();
}

TEST_F(ScreenshotSessionTest, EveryWayOfEndingEndsTheWait)
{
    // Each cancel ends the session its own way. An ASSERT inside one leaves only that lambda, so
    // the checks after it still run and may report further failures.
    struct Case {
        const char* name;
        std::function<void(ScreenshotSessionTest&)> cancel;
    };
    const std::initializer_list<Case> cases{
        {"a second press", [](ScreenshotSessionTest& t) { t.session->end(std::nullopt); }},
        {"Escape through the keyboard grab",
         [](ScreenshotSessionTest& t) {
             // The key is sent only once the grab is held, since before that it would go to
             // whichever window has the focus.
             ASSERT_TRUE(test::runUntil([&] { return t.overlay(0).keyboardGrabbed(); }));
             test::DesktopKeys keys;
             keys.tap(test::DesktopKeys::escape);
         }},
        {"Escape while another window of ours has the focus",
         [](ScreenshotSessionTest& t) {
             ASSERT_TRUE(test::runUntil([&] { return t.overlay(0).keyboardGrabbed(); }));
             // With the other window confirmed active, Escape can reach the overlay only through
             // the grab, which is what this case is about.
             ASSERT_TRUE(test::runUntil([&] { return t.other->isActive(); }, 3s));
             test::DesktopKeys keys;
             keys.tap(test::DesktopKeys::escape);
         }},
        {"a right press",
         [](ScreenshotSessionTest& t) {
             // Until the overlay is exposed, a press could land on whatever lies beneath it.
             ASSERT_TRUE(test::runUntil([&] { return t.overlay(0).window()->isExposed(); }));
             test::DesktopPointer pointer;
             pointer.moveTo({300, 300});
             pointer.press(test::DesktopPointer::Button::right);
             pointer.release(test::DesktopPointer::Button::right);
         }},
        {"the shell dropping the session", [](ScreenshotSessionTest& t) { t.session.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ocr = std::make_shared<test::FakeTextRecognizer>();
        ocr->answers.push_back(sample());
        // A decorated window of ours that the window manager gives the focus, as a bubble or the settings have.
        other = std::make_unique<QWindow>();
        other->setGeometry(1200, 700, 200, 120);
        other->show();
        other->requestActivate();
        startShown();
        // Ending may delete the window, and the QPointer then turns null. A deleted window and a
        // hidden one both count as closed below.
        QPointer<QQuickWindow> window = overlay(0).window();
        c.cancel(*this);
        other.reset();
        EXPECT_FALSE(finished()) << "run() returned no result";
        test::drainEvents();
        EXPECT_TRUE(!window || !window->isVisible());
        // The case that drops the session leaves none to ask, so these checks apply to the others.
        if (session) {
            EXPECT_TRUE(session->isClosed());
            session->end(ScreenshotResult{}); // later ends do nothing
            session.reset();
        }
    }
}

TEST_F(ScreenshotSessionTest, EndingDuringTheCaptureShowsNoOverlay)
{
    OneShot<> gate;
    const std::vector<ScreenFrame> frames = framesOf(nullptr);
    start([gate, frames] { return afterGate(gate, frames); });
    // Lets run() get as far as the capture, so that the end below falls in the middle of it.
    test::drainEvents();
    session->end(std::nullopt);
    // The frames arrive only after the end. The session has to notice on resuming that it is
    // closed, and neither build overlays nor start recognition.
    gate.setValue();
    EXPECT_FALSE(finished());
    EXPECT_TRUE(session->overlays().empty());
    EXPECT_TRUE(ocr->calls.empty());
}

TEST_F(ScreenshotSessionTest, AFailedCaptureIsLoggedAndEndsTheWait)
{
    test::LogCapture log;
    start([] { return failing(); });
    // runInto catches nothing, so an exception escaping run() would leave the outcome empty and
    // this wait would time out. The failure has to come back as an empty result, with the log line
    // to tell it from a cancel.
    EXPECT_FALSE(finished());
    EXPECT_TRUE(session->isClosed());
    EXPECT_EQ(log.lines(QStringLiteral("screenshot.capture")).size(), 1);
}

// Known words drawn on the left monitor, recognised by Tesseract, marked with the real pointer.
class ScreenshotTesseractTest : public ScreenshotSessionTest {
protected:
    ScreenshotTesseractTest()
    {
        font.setPixelSize(40);
        // The lambda reads the font, text and origin of this fixture when it paints, and centreOf
        // measures with the same members, so pointer and picture agree.
        paint = [this](QPainter& painter, int screen) {
            if (screen != 0)
                return;
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(origin), text);
        };
    }

    // The centre of a word of `text` on the left monitor.
    QPoint centreOf(const QString& word) const
    {
        // The word must occur in `text`, and its first occurrence counts. For "brave" the left
        // edge is the origin plus the width of "Hello ", and the height is half an ascent above
        // the baseline, as the origin is where the baseline starts.
        const QFontMetrics metrics(font);
        const int at = int(text.indexOf(word));
        const int left = metrics.horizontalAdvance(text.left(at));
        const int width = metrics.horizontalAdvance(word);
        return {origin.x() + left + width / 2, origin.y() - metrics.ascent() / 2};
    }

    static std::shared_ptr<platform::TextRecognizer> tesseract()
    {
        // Made on the first call and then shared, so the cases do not each set up Tesseract again.
        static const std::shared_ptr<platform::TextRecognizer> shared = platform::makeTesseractRecognizer();
        return shared;
    }

    QFont font{QStringLiteral("DejaVu Sans")};
    QString text = QStringLiteral("Hello brave new world");
    QPoint origin{200, 300};
};

TEST_F(ScreenshotTesseractTest, TheRealPointerMarksRecognisedWords)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* words;
    };
    for (const Case& c : std::initializer_list<Case>{{"a drag across two words", "brave", "new", "brave new"},
                                                     {"a click on a word", "world", "world", "world"}}) {
        SCOPED_TRACE(c.name);
        test::DesktopPointer pointer;
        pointer.moveTo({100, 100});
        // The pointer starts on the left monitor, which makes that one recognised first, and well
        // above the text, whose baseline is at y 300.
        start([this] { return ready(framesOf(paint)); }, {100, 100}, tesseract());
        ASSERT_TRUE(test::runUntil([&] { return !session->overlays().empty(); }));
        ASSERT_TRUE(test::runUntil([&] { return !overlay(0).model().recognizing(); }, 20s));
        ASSERT_TRUE(test::runUntil([&] { return overlay(0).window()->isExposed(); }));
        const QPoint from = centreOf(QString::fromLatin1(c.from));
        const QPoint to = centreOf(QString::fromLatin1(c.to));
        pointer.moveTo(from);
        // The cursor shows that the move has arrived and that the word is known there. Only then
        // does a press begin a flow and not a box.
        EXPECT_TRUE(test::runUntil([&] { return overlay(0).window()->cursor().shape() == Qt::IBeamCursor; }, 2s))
            << "the I-beam over a word";
        pointer.press();
        test::drainEvents();
        // The drag goes in quarters, with events handled in between, so the overlay sees movement
        // and not one jump. Step 4 lands exactly on `to`. For the click both points are the same,
        // so the pointer stays put and the gesture remains a click.
        for (int step = 1; step <= 4; ++step) {
            pointer.moveTo(from + (to - from) * step / 4);
            test::drainEvents();
        }
        pointer.release();
        const std::optional<ScreenshotResult> result = finished();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, QString::fromLatin1(c.words));
        EXPECT_TRUE(result->anchor.contains(QPointF(to))) << "the anchor holds the marked words";
        session.reset();
    }
}

} // namespace
} // namespace vantrop
