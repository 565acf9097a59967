// One interaction of reading text from the screen: every monitor frozen under a dimmed overlay, a gesture on it,
// and the recognised words it marked.
#pragma once

#include "app/screenshot/OverlayGestures.h"
#include "capture/CaptureSource.h"
#include "capture/ocr/Box.h"
#include "capture/ocr/OcrLine.h"
#include "platform/ocr/TextRecognizer.h"
#include "platform/x11/ScreenCapture.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;

namespace vantrop {

class ScreenshotOverlay;
class WordChecker;
struct OcrSelection;

// What a session produced: the recognised words, or a notice that replaces the translation.
struct ScreenshotResult {
    QString text;                   // the recognised words; empty with a notice
    std::optional<QString> notice;  // the localised notice ("shot.blank", "shot.noText", "shot.noEnglish")
    std::optional<QString> context; // the sentence around the words; none with a notice
    CaptureSource source;           // kind screen, the application's name
    QRectF anchor;                  // global logical coordinates, y down: the rectangle the bubble opens near
    bool canRetake = true;          // false with words, true with a notice

    bool operator==(const ScreenshotResult&) const = default;
};

// The collaborators of a session; empty members take the real X11 capture and Tesseract.
struct ScreenshotServices {
    std::function<QCoro::Task<std::vector<platform::ScreenFrame>>()> captureScreens;
    std::shared_ptr<platform::TextRecognizer> recognizer;
    // The pointer's global position when the overlays are shown (default QCursor::pos()).
    std::function<QPointF()> pointer;
};

// Main thread. Made by the shell for one press of the screenshot key and dropped when run() has returned.
class ScreenshotSession : public QObject {
    Q_OBJECT
public:
    // `words` (may be null) joins words broken by a hyphen; `app` is the front application's name, none for this one.
    ScreenshotSession(WordChecker* words, std::optional<QString> app, QQmlEngine& engine,
                      ScreenshotServices services = {}, QObject* parent = nullptr);
    ~ScreenshotSession() override;

    // Captures every monitor, shows the overlays and waits for the session to end: the result, or none when the
    // capture failed, no screen was captured or the session was cancelled. Called once.
    QCoro::Task<std::optional<ScreenshotResult>> run();

    // Ends the session with the result (none: cancelled): closes the overlays and resumes the waiting run() on a
    // later loop turn. The first call wins; later ones do nothing.
    void end(std::optional<ScreenshotResult> result);

    bool isClosed() const { return m_closed; }

    // The overlays while they show, in the order of the captured screens (tests).
    const std::vector<std::unique_ptr<ScreenshotOverlay>>& overlays() const { return m_overlays; }

Q_SIGNALS:
    // The overlays have been shown (run() is waiting for a gesture).
    void shown();

private:
    struct Recognition;

    void accept(ScreenshotOverlay* overlay, ShotGesture gesture);
    QCoro::Task<> finish(ShotGesture gesture, QPointer<ScreenshotOverlay> overlay);
    std::shared_ptr<Recognition> recognition(ScreenshotOverlay* overlay);
    static QCoro::Task<> recognize(QPointer<ScreenshotSession> self, std::shared_ptr<Recognition> recognition,
                                   QPointer<ScreenshotOverlay> overlay, QFuture<platform::Recognition> future);
    platform::TextRecognizer& recognizer();

    WordChecker* m_words;
    std::optional<QString> m_app;
    QQmlEngine& m_engine;
    ScreenshotServices m_services;
    std::vector<std::unique_ptr<ScreenshotOverlay>> m_overlays;
    std::vector<std::pair<ScreenshotOverlay*, std::shared_ptr<Recognition>>> m_recognized;
    bool m_finishing = false;
    bool m_closed = false;
    bool m_ran = false;
    QElapsedTimer m_since; // from the session's making, for the log of where the time to the overlays went
    struct Waiter;
    std::shared_ptr<Waiter> m_waiter;
};

} // namespace vantrop
