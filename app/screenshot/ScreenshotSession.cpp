/*
 * Runs one screenshot from capture to result. run() captures the screens, builds an overlay for
 * each and then waits; a finished mark goes through accept() to finish(), which waits for that
 * monitor's recognition and picks the text. Each way out, whether a result, a cancel, a failure or
 * destruction, goes through end(), whose first call wins and completes the wait. The coroutines
 * can outlive the session and its overlays, so they hold weak pointers and test them after
 * waiting.
 */
#include "app/screenshot/ScreenshotSession.h"

#include "app/screenshot/ScreenshotOverlay.h"
#include "capture/Pixels.h"
#include "capture/TextAssembler.h"
#include "capture/ocr/OcrSelection.h"
#include "capture/ocr/RecognizedLines.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <QCursor>

#include <QCoroFuture>

#include <cmath>

namespace vantrop {

// One monitor's recognition, shared by whoever needs its lines. The running coroutine holds its
// own reference, so the lines can still be delivered after the session has dropped its list.
struct ScreenshotSession::Recognition {
    SharedCompletion<OcrLines> lines;
};

// Held by both the session and the waiting run(), so the wait stays valid when the session is
// deleted meanwhile.
struct ScreenshotSession::Waiter {
    OneShot<std::optional<ScreenshotResult>> shot;
};

namespace {

// The recogniser of the process, made on first use and kept to the end (each engine loads its language tables
// once); it ends at exit, after any recognition still running.
std::shared_ptr<platform::TextRecognizer> sharedRecognizer()
{
    static const std::shared_ptr<platform::TextRecognizer> shared = platform::makeTesseractRecognizer();
    return shared;
}

// The notice for a rectangle in which nothing was recognised: "shot.blank" over a black picture, else
// "shot.noText".
QString emptyBoxNotice(const QImage& image, const Box& box)
{
    // Rounds outwards to whole pixels. QRect's second corner is inclusive, hence the minus one: a
    // box from 10.2 to 20.5 covers pixels 10 to 20.
    const QRect integral(QPoint(int(std::floor(box.x)), int(std::floor(box.y))),
                         QPoint(int(std::ceil(box.maxX())) - 1, int(std::ceil(box.maxY())) - 1));
    const QRect crop = integral.intersected(image.rect());
    const QByteArray bytes = crop.isEmpty() ? QByteArray() : platform::rgbaBytes(image.copy(crop));
    return L::text(Pixels::isBlack(bytes) ? QStringLiteral("shot.blank") : QStringLiteral("shot.noText"));
}

} // namespace

ScreenshotSession::ScreenshotSession(WordChecker* words, std::optional<QString> app, QQmlEngine& engine,
                                     ScreenshotServices services, QObject* parent)
    : QObject(parent), m_words(words), m_app(std::move(app)), m_engine(engine), m_services(std::move(services)),
      m_waiter(std::make_shared<Waiter>())
{
    m_since.start();
}

ScreenshotSession::~ScreenshotSession()
{
    // A session dropped while its run() waits still ends that wait.
    end(std::nullopt);
}

platform::TextRecognizer& ScreenshotSession::recognizer()
{
    // A recogniser passed in with the services wins; otherwise the shared one is fetched on first
    // need and kept.
    if (!m_services.recognizer) {
        m_services.recognizer = sharedRecognizer();
    }
    return *m_services.recognizer;
}

QCoro::Task<std::optional<ScreenshotResult>> ScreenshotSession::run()
{
    Q_ASSERT(isMainThread());
    // A session runs once; a second call answers nothing and leaves the first undisturbed.
    if (std::exchange(m_ran, true)) {
        co_return std::nullopt;
    }
    // The session may be deleted during a co_await, so self is tested before a member is touched
    // again, and the waiter is copied while the session surely exists.
    QPointer<ScreenshotSession> self(this);
    const std::shared_ptr<Waiter> waiter = m_waiter;
    const qint64 startedNs = m_since.nsecsElapsed();
    std::vector<platform::ScreenFrame> frames;
    try {
        QCoro::Task<std::vector<platform::ScreenFrame>> capture =
            m_services.captureScreens ? m_services.captureScreens() : platform::captureScreens();
        frames = co_await capture;
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("screenshot.capture"), error);
        if (self) {
            end(std::nullopt);
        }
        co_return std::nullopt;
    }
    // The session may also have been ended, though not deleted, while the capture ran.
    if (!self || m_closed) {
        co_return std::nullopt;
    }
    // The code below reads each frame's screen without a further test, so frames lacking one must
    // go first.
    std::erase_if(frames, [](const platform::ScreenFrame& frame) { return !frame.screen || frame.image.isNull(); });
    if (frames.empty()) {
        end(std::nullopt);
        co_return std::nullopt;
    }

    const qint64 capturedNs = m_since.nsecsElapsed();
    const QPointF pointer = m_services.pointer ? m_services.pointer() : QPointF(QCursor::pos());
    // The first monitor containing the pointer gets the keyboard; if none does, it is the first
    // frame.
    std::size_t key = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (QRectF(frames[i].screen->geometry()).contains(pointer)) {
            key = i;
            break;
        }
    }
    for (platform::ScreenFrame& frame : frames) {
        auto overlay = std::make_unique<ScreenshotOverlay>(std::move(frame), m_engine, ScreenshotOverlay::Hooks{});
        ScreenshotOverlay* raw = overlay.get();
        QPointer<ScreenshotSession> weak(this);
        QPointer<ScreenshotOverlay> weakOverlay(raw);
        // The hooks need a pointer to the finished overlay, so they are set after construction. An
        // overlay lives on for a while after end(), so they check that session and overlay still
        // exist.
        overlay->setHooks({
            [weak, weakOverlay](ShotGesture gesture) {
                if (weak && weakOverlay)
                    weak->accept(weakOverlay, std::move(gesture));
            },
            [weak] {
                if (weak)
                    weak->end(std::nullopt);
            },
            [weak, weakOverlay] {
                // Recognition starts as soon as the pointer reaches a monitor, so the lines may be
                // ready before a mark is made there.
                if (weak && weakOverlay && !weak->m_closed)
                    weak->recognition(weakOverlay);
            },
        });
        m_overlays.push_back(std::move(overlay));
    }
    const qint64 builtNs = m_since.nsecsElapsed();
    // Showing starts only when each overlay is built, so the monitors are covered close together.
    for (std::size_t i = 0; i < m_overlays.size(); ++i) {
        m_overlays[i]->show(i == key);
    }
    const qint64 shownNs = m_since.nsecsElapsed();
    // Just the key monitor is recognised at the start; another waits until the pointer enters it
    // or a mark is made on it.
    recognition(m_overlays[key].get());
    const qint64 recognizingNs = m_since.nsecsElapsed();
    Log::info(QStringLiteral("screenshot.start"), QStringLiteral("screens=%1").arg(m_overlays.size()));
    // Where the time went since the session was made: until it ran (a bubble's fade), the screens' capture, the
    // overlays' windows and views, their showing and the recognition's start.
    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); };
    Log::info(QStringLiteral("screenshot.steps"),
              QStringLiteral("wait=%1ms capture=%2ms build=%3ms show=%4ms recognize=%5ms")
                  .arg(ms(startedNs), ms(capturedNs - startedNs), ms(builtNs - capturedNs), ms(shownNs - builtNs),
                       ms(recognizingNs - shownNs)));
    Q_EMIT shown();

    // Waits on the local copy, since the session may be gone before the value comes.
    co_return co_await waiter->shot;
}

std::shared_ptr<ScreenshotSession::Recognition> ScreenshotSession::recognition(ScreenshotOverlay* overlay)
{
    for (const auto& [known, recognition] : m_recognized) {
        if (known == overlay) {
            return recognition;
        }
    }
    auto recognition = std::make_shared<Recognition>();
    // Listed before the work starts, so a later call for this overlay shares the same recognition
    // and does not start a second one.
    m_recognized.emplace_back(overlay, recognition);
    QFuture<platform::Recognition> future = recognizer().recognizeText(overlay->frame().image, 0, 1, 0);
    spawnOnMain(recognize(QPointer<ScreenshotSession>(this), recognition, overlay, std::move(future)));
    return recognition;
}

QCoro::Task<> ScreenshotSession::recognize(QPointer<ScreenshotSession> self, std::shared_ptr<Recognition> recognition,
                                           QPointer<ScreenshotOverlay> overlay, QFuture<platform::Recognition> future)
{
    const platform::Recognition found = co_await future;
    const OcrLines lines = recognizedLines(found);
    // The overlay is updated only while the session is open, but the lines are delivered below in
    // either case, so that a finish() waiting for them does not hang.
    if (self && !self->m_closed && overlay) {
        overlay->setLines(lines);
    }
    recognition->lines.setValue(lines);
}

void ScreenshotSession::accept(ScreenshotOverlay* overlay, ShotGesture gesture)
{
    // One mark is handled at a time; further ones are dropped until finish() lets go of the flag.
    if (m_finishing || m_closed) {
        return;
    }
    m_finishing = true;
    QPointer<ScreenshotOverlay> target(overlay);
    spawnOnMain(this, [this, gesture = std::move(gesture), target] { return finish(gesture, target); });
}

QCoro::Task<> ScreenshotSession::finish(ShotGesture gesture, QPointer<ScreenshotOverlay> overlay)
{
    if (m_closed || !overlay) {
        co_return;
    }
    QPointer<ScreenshotSession> self(this);
    // What is needed later is copied out now, because the overlay may be deleted during the wait
    // below.
    const QImage image = overlay->frame().image;
    const double scale = overlay->scale();
    const QRect screen = overlay->geometry();
    const WordChecker* words = m_words;
    const SharedCompletion<OcrLines> pending = recognition(overlay)->lines;
    const OcrLines lines = co_await pending;
    // A session cancelled during the wait but still alive goes on; its end() below then does
    // nothing.
    if (!self) {
        co_return;
    }

    std::optional<OcrSelection> selection;
    switch (gesture.kind) {
    case ShotGesture::Kind::click:
        selection = OcrText::selectionAtPoint(lines, words, gesture.point);
        break;
    case ShotGesture::Kind::flow:
        if (gesture.anchor) {
            selection = OcrText::selectionBetween(lines, *gesture.anchor, gesture.point, words);
        }
        break;
    case ShotGesture::Kind::box:
        selection = OcrText::selectionInRect(lines, words, gesture.box, OverlayGestures::wordMargin * scale);
        // The whole picture gave no words in the rectangle, so the rectangle is recognised by
        // itself. That takes another wait and so another test of self.
        if (!selection) {
            const QRectF box(gesture.box.x, gesture.box.y, gesture.box.width, gesture.box.height);
            QFuture<platform::Recognition> second = recognizer().recognizeRegion(image, box);
            const platform::Recognition found = co_await second;
            if (!self) {
                co_return;
            }
            // This time the box is widened by 4 pixels whatever the scale, and no margin is added.
            selection = OcrText::selectionInRect(recognizedLines(found), words, gesture.box.expanded(4), 0);
        }
        break;
    }
    // A click or a flow that hit no text leaves the overlays open and frees the flag for another
    // try. An empty rectangle goes on and ends the session with a notice.
    if (!selection && gesture.kind != ShotGesture::Kind::box) {
        m_finishing = false;
        co_return;
    }

    ScreenshotResult result;
    result.source = CaptureSource{CaptureKind::screen, m_app, std::nullopt};
    if (!selection) {
        result.notice = emptyBoxNotice(image, gesture.box);
    } else if (!TextAssembler::hasASCIILetter(selection->text)) {
        result.notice = L::text(QStringLiteral("shot.noEnglish"));
    } else {
        result.text = selection->text;
        result.context = selection->context;
        result.canRetake = false;
    }
    Log::info(QStringLiteral("screenshot.done"), QStringLiteral("words=%1").arg(selection ? selection->wordCount : 0));

    // Reading the selection is sound here: without one, a click or a flow has already returned
    // above.
    const Box& from = gesture.kind == ShotGesture::Kind::box ? gesture.box : selection->bounds;
    // From picture pixels to global logical coordinates: at scale 2 on a monitor whose left edge
    // is 1920, a box at x 300 and 200 wide lands at 2070 and is 100 wide.
    result.anchor =
        QRectF(screen.left() + from.x / scale, screen.top() + from.y / scale, from.width / scale, from.height / scale);
    end(std::move(result));
}

void ScreenshotSession::end(std::optional<ScreenshotResult> result)
{
    if (m_closed) {
        return;
    }
    // Set before the windows close, so that events raised by the closing find the session already
    // ended.
    m_closed = true;
    // An overlay may be ending the session from inside its own window's event: it goes on a later turn.
    for (std::unique_ptr<ScreenshotOverlay>& overlay : m_overlays) {
        overlay->close();
        // Ownership passes to the event loop; otherwise clearing the vector would delete the
        // overlay at once.
        overlay.release()->deleteLater();
    }
    m_overlays.clear();
    // The entries are keyed by overlay, so they go along with the overlays.
    m_recognized.clear();
    // Comes last, so that whoever it wakes finds the session closed, and no member is used
    // afterwards.
    m_waiter->shot.setValue(std::move(result));
}

} // namespace vantrop
