// The capture flow: hot keys, captures, paste-back, screenshots and the capture windows.
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/HotkeyCoordinator.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/PasteBackCoordinator.h"
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/SessionCoordinator.h"
#include "app/shell/SharedDesktop.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/WritingCoordinator.h"

#include "app/ask/AskFeed.h"
#include "app/bubble/BubbleSpare.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/desktop/DesktopSelectionKeys.h"
#include "app/desktop/PasteBack.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/desktop/SystemPasteboard.h"
#include "app/shell/DesktopIntegration.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Screens.h"
#include "capture/ClipboardCapture.h"
#include "capture/HotkeyGesture.h"
#include "capture/SelectionCopy.h"
#include "capture/TextAssembler.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Clipboard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>

namespace vantrop {

namespace {

// The pasteboard as one read sees it: the plain text is fetched once, so that what the caller uses afterwards is
// exactly what the read vetted.
class OneReadPasteboard final : public PasteboardSource {
public:
    explicit OneReadPasteboard(PasteboardSource& source) : m_source(source) {}

    QStringList types() override { return m_source.types(); }
    std::optional<QString> string() override
    {
        // A flag of its own, because a fetch that gave std::nullopt counts as done too. Without it
        // an empty answer would be asked for again, and the second answer could differ from the
        // one the read judged.
        if (!m_stringRead) {
            m_string = m_source.string();
            m_stringRead = true;
        }
        return m_string;
    }
    std::optional<QString> sourceURL() override { return m_source.sourceURL(); }
    std::optional<QByteArray> data(const QString& type) override { return m_source.data(type); }

    // The plain text the read fetched; std::nullopt when it fetched none.
    const std::optional<QString>& fetched() const { return m_string; }

private:
    PasteboardSource& m_source;
    std::optional<QString> m_string;
    bool m_stringRead = false;
};

// The first `units` UTF-16 units, never ending inside a surrogate pair.
QString cutUnits(const QString& text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    // An "a" followed by an emoji is three units long. Cut at 2, the last unit kept would be the
    // emoji's high surrogate, so the end steps back to 1 and "a" alone is left.
    qsizetype end = units;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

// Whether the clipboard offers plain text, told by its types alone: what a copy put there may be concealed.
bool offersPlainText(platform::Clipboard& clipboard)
{
    // The semicolon in the prefix lets "text/plain;charset=utf-8" count but not another type that
    // merely begins with the same letters.
    const QStringList types = clipboard.types();
    return std::any_of(types.begin(), types.end(), [](const QString& type) {
        return type == QLatin1String("text/plain") || type.startsWith(QLatin1String("text/plain;"));
    });
}

bool isBlank(const QString& text)
{
    // Empty text counts as blank too, so callers need no separate test for it.
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

CaptureCoordinator::CaptureCoordinator(AppDelegate& app)
    : m_app(app), m_host(app), m_hotkeys(std::make_unique<HotkeyCoordinator>(app)),
      m_screenshots(std::make_unique<ScreenshotCoordinator>(app)),
      m_pasteBackFlow(std::make_unique<PasteBackCoordinator>(app))
{}

CaptureCoordinator::~CaptureCoordinator() = default;

// Sets the watcher from the stored settings: it runs when the copy gesture is enabled and not
// paused. captureSelection relies on this to undo the stop it makes around the simulated copy.
void CaptureCoordinator::updateWatcher()
{
    if (!m_app.desktop().watcher())
        return;
    const AppSettings settings = m_app.stores().settings().settings();
    m_app.desktop().watcher()->setWatching(settings.copyCopyEnabled && !settings.copyCopyPaused);
}

std::optional<platform::RunningApplication> CaptureCoordinator::otherFrontApplication()
{
    if (!m_app.desktop().windows())
        return std::nullopt;
    std::optional<platform::RunningApplication> front = m_app.desktop().windows()->activeApplication();
    // A pid of 0 is taken as unknown, so such a window still counts as another application; a
    // match with this process's own pid does not.
    if (!front || (front->pid != 0 && front->pid == QCoreApplication::applicationPid()))
        return std::nullopt;
    return front;
}

// Reads the front field, copies the selection by simulated keys where that can help, then hands
// over to captureClipboard whatever the copy's outcome was. A window therefore appears even when
// nothing was copied, showing what the clipboard holds or a notice. The clipboard is put back
// last.
QCoro::Task<> CaptureCoordinator::captureSelection()
{
    if (!m_app.desktop().clipboard() || m_selectionCapturing)
        co_return; // a capture is under way: a held or repeated hot key makes one bubble
    m_selectionCapturing = true;
    m_app.openingWords().start(); // the dictionary opens during the copy
    // The coordinator can be destroyed while the copy is awaited, so the guard goes through a
    // QPointer. It runs on every way out and clears both the busy flag, without which no later
    // selection capture would start, and a copy time that no window took.
    QPointer<CaptureCoordinator> self(this);
    const auto done = qScopeGuard([self] {
        if (self) {
            self->m_selectionCapturing = false;
            self->m_copyMs.reset();
        }
    });

    FrontField field;
    std::optional<SelectionCopy> copy;
    const std::optional<platform::RunningApplication> front = otherFrontApplication();
    // Three cases: no other application in front gives noTarget; a secure field, or a field with
    // nothing selected, gives unchanged without a key being sent; anything else tries the copy,
    // including an application whose field could not be read.
    bool tryCopy = front.has_value();
    if (!front) {
        copy.emplace(CopyOutcome::noTarget);
    } else {
        // Synthetic keys need no permission on X11; the field is read to spare secure and empty fields the copy.
        field = readFrontField(*front);
        if (field.kind == platform::FieldReader::Kind::secure ||
            (field.kind == platform::FieldReader::Kind::field && !field.selected))
            tryCopy = false;
        if (!tryCopy)
            copy.emplace(CopyOutcome::unchanged);
    }

    if (tryCopy) {
        if (m_app.desktop().watcher())
            m_app.desktop().watcher()->setWatching(false); // the simulated copy is no copy gesture
        std::optional<quint32> keyCode;
        if (const std::optional<HotkeyGesture> gesture =
                HotkeyGesture::parse(m_app.stores().settings().settings().clipboardHotkey))
            keyCode = gesture->keyCode;
        auto keys = std::make_shared<DesktopSelectionKeys>(keyCode, DesktopSelectionKeys::frontOf(front->identity),
                                                           *m_app.desktop().keyboard(), *m_app.desktop().clipboard(),
                                                           *m_app.desktop().pasteBack());
        QElapsedTimer copying;
        copying.start();
        // A QCoro task starts running at the call, not at co_await, so the keys go out here and
        // the view is warmed during the wait. Awaiting at once would put that work after the copy
        // and delay the bubble.
        QCoro::Task<SelectionCopy> pending = SelectionCopy::copy(std::move(keys));
        // The copy's keys are out: while the application answers them, the bubble's view is made ready.
        m_app.warmView(CaptureWindowSetup::standard().view);
        copy.emplace(co_await std::move(pending));
        // From here on the members may be touched only if the coordinator outlived the wait.
        if (!self)
            co_return;
        m_copyMs = double(copying.nsecsElapsed()) / 1e6;
        updateWatcher();
        // A copy that offers no plain text, an image for example, is put back before the read
        // below instead of after it. The watcher is told of the write when restore reports one.
        if (copy->didCopy() && !offersPlainText(*m_app.desktop().clipboard()) && copy->restore() &&
            m_app.desktop().watcher())
            m_app.desktop().watcher()->noteOwnWrite();
    }

    Log::info(QStringLiteral("capture.selection"), rawValue(copy->outcome()));
    if (!copy->didCopy())
        field.editable.reset(); // the clipboard shown came from elsewhere
    captureClipboard(false, field);
    // The restore has to wait until here: captureClipboard reads the clipboard before it returns,
    // and an earlier restore would take the fresh selection away from it.
    if (copy->restore() && m_app.desktop().watcher())
        m_app.desktop().watcher()->noteOwnWrite();
}

// Gathers what a capture needs from the focused field: its kind, whether text is selected, the
// rectangle to place the bubble at and the application to write back to. For anything but a
// readable field, only the kind is filled in.
CaptureCoordinator::FrontField CaptureCoordinator::readFrontField(const platform::RunningApplication& front)
{
    FrontField found;
    // Each capture asks the application afresh: the element and its rectangle are never kept between captures.
    const platform::FieldReader::Outcome outcome = m_app.desktop().fields()->read(front);
    found.kind = outcome.kind;
    if (outcome.kind != platform::FieldReader::Kind::field || !outcome.field)
        return found;
    // A bare caret has a selection of length 0 and counts as nothing selected, which is what makes
    // captureSelection skip its copy. The rectangle below is asked for in either case, but the
    // write-back target is set only for a real selection.
    found.selected = outcome.field->selection && outcome.field->selection->length > 0;
    if (const std::optional<QRect> rect = m_app.desktop().fields()->selectionRect(*outcome.field))
        found.anchor = QRectF(*rect);
    if (found.selected)
        found.editable = front;
    return found;
}

// For text that is already on the clipboard: the field is read for the bubble's place and the
// write-back target, and no keys are sent. Without another application or a field reader, the
// empty FrontField puts the bubble at the pointer.
void CaptureCoordinator::captureCopied(bool grammar)
{
    const std::optional<platform::RunningApplication> front = otherFrontApplication();
    captureClipboard(grammar, front && m_app.desktop().fields() ? readFrontField(*front) : FrontField{});
}

void CaptureCoordinator::captureClipboard(bool grammar)
{
    captureClipboard(grammar, FrontField{});
}

// Every outcome of the read opens a window. The request begins as a notice, and only the text case
// turns it into a translation, so a sensitive or denied clipboard yields a message and none of its
// content.
void CaptureCoordinator::captureClipboard(bool grammar, const FrontField& field)
{
    if (!m_app.desktop().clipboard())
        return;
    const std::optional<platform::RunningApplication> front = otherFrontApplication();
    std::optional<QString> appName;
    if (front && !front->name.isEmpty())
        appName = front->name;
    // Beside the text the field gave the rectangle of; at the pointer when it gave none.
    const QRectF at = field.anchor.value_or(pointerInTopLeft());

    SystemPasteboard system(*m_app.desktop().clipboard());
    OneReadPasteboard pasteboard(system);
    // The read goes through the one-read wrapper so that the grammar branch below, which takes the
    // raw text from the same object, works on the very string that was judged here and not on a
    // clipboard changed since.
    const ClipboardRead read = ClipboardCapture::read(pasteboard, m_app.words(), SystemPasteboard::isAccessDenied);

    CaptureRequest request;
    request.start = BubbleState::Notice;
    request.source = {CaptureKind::clipboard, appName, std::nullopt};
    QString detail;
    switch (read.kind) {
    case ClipboardRead::Kind::noText:
        request.notice = L::text(QStringLiteral("capture.clipboardEmpty"));
        detail = QStringLiteral("noText");
        break;
    case ClipboardRead::Kind::sensitive:
        request.notice = L::text(QStringLiteral("capture.sensitive"));
        detail = QStringLiteral("sensitive");
        break;
    case ClipboardRead::Kind::denied:
        request.notice = L::text(QStringLiteral("capture.denied"));
        request.opensSystemSettings = true;
        detail = QStringLiteral("denied");
        break;
    case ClipboardRead::Kind::text:
        request.start = BubbleState::Translating;
        request.text = read.selection;
        request.source.host = read.sourceHost;
        detail = QStringLiteral("text");
        // Text from an editable field can be written back, whichever tab the user checks it on.
        request.target = field.editable;
        if (grammar) {
            // The grammar check keeps the text's own edges and line ends: the uncleaned text of this same read,
            // cut as the services cut.
            const QString raw = cutUnits(pasteboard.fetched().value_or(QString()), ClipboardCapture::maxLength);
            // When the raw text is blank after the cut, the cleaned selection set above stays in
            // place.
            if (!isBlank(raw))
                request.text = raw;
            request.grammar = true;
            // Replaces the field's target: a grammar check aims at the front application even when
            // no editable selection was found, and has no target when there is no such
            // application.
            request.target = front;
        }
        break;
    }
    Log::info(QStringLiteral("capture.clipboard"), detail + (grammar ? QStringLiteral(" grammar") : QString()));
    showCaptureWindow(request, at);
}

void CaptureCoordinator::quickTranslate()
{
    const QRectF area = usableFrame(screenContaining(QCursor::pos()));
    // The anchor is a point of no size. On a usable area of 1920 by 1080 at the origin it lies at
    // x = (1920 - 400) * 0.5 = 760 and y = 108 - 4 = 104. Adding the area's own x and y keeps it
    // on the pointer's screen when that is not the first one.
    const QRectF anchor(area.x() + (area.width() - 400) * 0.5, area.y() + area.height() / 10 - 4, 0, 0);
    CaptureRequest request;
    request.start = BubbleState::Input;
    request.source = CaptureSource::manual;
    request.quick = true;
    showCaptureWindow(request, anchor);
}

// Does captureClipboard's read but returns the request instead of showing a window, and names no
// application. A missing clipboard is reported with the same notice as an empty one.
CaptureRequest CaptureCoordinator::readClipboard()
{
    CaptureRequest request;
    request.start = BubbleState::Notice;
    request.source = CaptureSource::manual;
    if (!m_app.desktop().clipboard()) {
        request.notice = L::text(QStringLiteral("capture.clipboardEmpty"));
        return request;
    }
    SystemPasteboard system(*m_app.desktop().clipboard());
    OneReadPasteboard pasteboard(system);
    const ClipboardRead read = ClipboardCapture::read(pasteboard, m_app.words(), SystemPasteboard::isAccessDenied);
    switch (read.kind) {
    case ClipboardRead::Kind::noText:
        request.notice = L::text(QStringLiteral("capture.clipboardEmpty"));
        break;
    case ClipboardRead::Kind::sensitive:
        request.notice = L::text(QStringLiteral("capture.sensitive"));
        break;
    case ClipboardRead::Kind::denied:
        request.notice = L::text(QStringLiteral("capture.denied"));
        break;
    case ClipboardRead::Kind::text: {
        request.start = BubbleState::Translating;
        const QString raw = cutUnits(pasteboard.fetched().value_or(QString()), ClipboardCapture::maxLength);
        // The raw text, with its own edges and line ends, is preferred here even without a grammar
        // check; the cleaned selection steps in when the raw text is blank.
        request.text = isBlank(raw) ? read.selection : raw;
        break;
    }
    }
    return request;
}

// Hot keys and the watcher stop first, so that neither starts a new capture while the windows are
// being taken down.
void CaptureCoordinator::stopCapture()
{
    hotkeys().stopHotkeys();
    if (m_app.desktop().watcher())
        m_app.desktop().watcher()->setWatching(false);
    // The screenshot's overlays, the writing box, the card and the capture windows go before the engine that draws
    // them.
    m_app.writing().stop();
    screenshots().stopScreenshot();
    m_bubbleSpare.reset();
    // Works on a copy, because a closing window reaches captureWindowDidClose, which removes
    // entries from m_captureWindows and would upset a loop over the list itself.
    const QList<QPointer<CaptureWindowController>> open = m_captureWindows;
    for (const QPointer<CaptureWindowController>& window : open)
        if (window)
            window->close();
    // Deleted here and now: captureWindowDidClose merely schedules the deletion, which would wait
    // for the event loop and might come after the engine is gone. A window that has already been
    // destroyed reads as null, and deleting null does nothing.
    for (const QPointer<CaptureWindowController>& window : open)
        delete window.data();
    m_captureWindows.clear();
}

// Replaces the unpinned bubbles with a new window for the request. The trace's clock starts before
// the old bubbles close, and each mark is the total time since then, so the log line gets a step's
// share by subtracting the mark before it.
void CaptureCoordinator::showCaptureWindow(const CaptureRequest& request, const QRectF& anchor)
{
    auto trace = std::make_shared<DrawTrace>();
    trace->since.start();
    closeUnpinnedBubbles();
    trace->closedNs = trace->since.nsecsElapsed();
    CaptureWindowController* window = makeCaptureWindow(request);
    window->setAnchor(anchor);
    trace->builtNs = trace->since.nsecsElapsed();
    // Connected before the window is presented, so that its first frame cannot slip by unlogged.
    // The exchange empties m_copyMs, which ties the copy's time to this one window and keeps it
    // out of the next window's line.
    logWhenDrawn(*window, trace, std::exchange(m_copyMs, std::nullopt));
    window->present(true);
    window->startWork();
    trace->presentedNs = trace->since.nsecsElapsed();
    if (m_app.stores().api().isSignedIn())
        spawnOnMain(this, [this]() -> QCoro::Task<> {
            co_await m_app.sync().syncIfDue(SyncTrigger::activate, std::chrono::seconds(30));
        });
}

// Logs "bubble.drawn" once the first frame that shows the window's answer (or its input or notice) is on screen: the
// time since the request was in hand, the simulated copy's when there was one, and the steps' shares in between:
// close (the bubbles before it closed), build (the window and its view made), present (shown and its work started),
// answer (until the answer is in the model), sync (until the scene graph took it) and draw (until that frame was
// swapped).
void CaptureCoordinator::logWhenDrawn(CaptureWindowController& window, std::shared_ptr<DrawTrace> progress,
                                      std::optional<double> copyMs)
{
    CaptureViewModel* model = &window.model();
    FloatingPanel* panel = &window.panel();
    auto ready = [progress, model] {
        // A grammar capture translates nothing: its answer is the check's outcome.
        const GrammarModel::Phase phase = model->grammar()->phase();
        const bool checked = model->tab() == BubbleTab::Grammar && phase != GrammarModel::Phase::Idle &&
                             phase != GrammarModel::Phase::Working;
        // The step counts 0 for no answer yet, 1 for answered, 2 for taken by the scene graph and
        // 3 for drawn. Each compare-and-exchange moves it on by one from the expected value, so
        // each time is recorded once and in order, and frames swapped before the answer arrived
        // are passed over.
        int expected = 0;
        if ((model->state() != BubbleState::Translating || checked) &&
            progress->step.compare_exchange_strong(expected, 1))
            progress->answerNs.store(progress->since.nsecsElapsed());
    };
    // Called once by hand, because a notice or an input window is past translating from the start
    // and may never signal a change.
    ready();
    connect(model, &CaptureViewModel::stateChanged, panel, ready);
    connect(model->grammar(), &GrammarModel::phaseChanged, panel, ready);
    // The scene graph may run on its own thread: the steps go by atomics, the log line is written on this one.
    connect(
        panel, &QQuickWindow::beforeSynchronizing, panel,
        [progress] {
            int expected = 1;
            if (progress->step.compare_exchange_strong(expected, 2))
                progress->syncNs.store(progress->since.nsecsElapsed());
        },
        Qt::DirectConnection);
    // Direct, like the connection above, so that the time is taken on the emitting thread at the
    // moment of the swap; a queued call would add the main thread's delay to the figure.
    connect(
        panel, &QQuickWindow::frameSwapped, panel,
        [progress, copyMs] {
            int expected = 2;
            if (!progress->step.compare_exchange_strong(expected, 3))
                return;
            progress->drawnNs.store(progress->since.nsecsElapsed());
            // Posted to the application object, which moves the formatting and the logging to the
            // main thread. The lambda holds the trace by shared pointer, so the line can still be
            // written after the window has gone.
            QMetaObject::invokeMethod(
                qApp,
                [progress, copyMs] {
                    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); };
                    // The answer may be in hand before the window was shown (a notice): its share is then none.
                    const qint64 presented = progress->presentedNs;
                    // Each mark is raised to at least the one before, so these shares never turn
                    // negative. With presented at 40 ms and a notice ready at 10 ms, the answer
                    // counts as 40 and its share is 0.0; a sync at 35 ms would likewise count as
                    // 40.
                    const qint64 answer = std::max(progress->answerNs.load(), presented);
                    const qint64 sync = std::max(progress->syncNs.load(), answer);
                    const qint64 drawn = progress->drawnNs.load();
                    QString message = QStringLiteral("shown=%1ms").arg(ms(drawn));
                    if (copyMs)
                        message += QStringLiteral(" copy=%1ms").arg(*copyMs, 0, 'f', 1);
                    message += QStringLiteral(" close=%1ms build=%2ms present=%3ms answer=%4ms sync=%5ms draw=%6ms")
                                   .arg(ms(progress->closedNs), ms(progress->builtNs - progress->closedNs),
                                        ms(presented - progress->builtNs), ms(answer - presented), ms(sync - answer),
                                        ms(drawn - sync));
                    Log::info(QStringLiteral("bubble.drawn"), message);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // Once that frame is on screen, the next bubble's window is made while the user reads this one.
    connect(
        panel, &QQuickWindow::frameSwapped, this,
        [this, progress] {
            // The step stays at 3, so each later frame of this window asks again, and prepareSoon
            // has to bear repeated calls. The spare is tested because stopCapture may have dropped
            // it while this call was queued.
            if (progress->step.load() == 3 && m_bubbleSpare)
                m_bubbleSpare->prepareSoon();
        },
        Qt::QueuedConnection);
}

// Returns whether there was a bubble to close. Sidebars and pinned bubbles are left alone. The
// windows are gathered first and closed afterwards, since closing changes m_captureWindows.
bool CaptureCoordinator::closeUnpinnedBubbles()
{
    QList<QPointer<CaptureWindowController>> bubbles;
    for (const QPointer<CaptureWindowController>& window : std::as_const(m_captureWindows))
        if (window && window->mode() == CaptureWindowController::Mode::bubble && !window->model().isPinned())
            bubbles.append(window);
    // Tested again for each window, as closing one may already have closed or destroyed another.
    for (const QPointer<CaptureWindowController>& window : std::as_const(bubbles))
        if (window && !window->isClosed())
            window->close();
    return !bubbles.isEmpty();
}

void CaptureCoordinator::captureWindowDidClose(CaptureWindowController& window)
{
    // Done before the search for another sidebar below, so that the closing window is not counted
    // as its own successor. Entries whose window has been destroyed are swept out along the way.
    m_captureWindows.removeIf(
        [&](const QPointer<CaptureWindowController>& listed) { return !listed || listed.data() == &window; });
    AskFeed::ClosedWindow closed;
    closed.state = &window.sidebarState();
    closed.wasSidebar = window.mode() == CaptureWindowController::Mode::sidebar;
    closed.otherSidebar = std::any_of(m_captureWindows.begin(), m_captureWindows.end(),
                                      [](const QPointer<CaptureWindowController>& other) {
                                          return other && other->mode() == CaptureWindowController::Mode::sidebar;
                                      });
    // True while closeOtherSidebars is at work, which lets the feed tell a sidebar giving way to
    // another from one that simply closes.
    closed.handingOver = m_handingOver;
    m_app.services().askFeed().windowClosed(closed);
    // Deferred, because the callers of close() still hold the window and its own code may be on
    // the call stack.
    window.deleteLater();
}

void CaptureCoordinator::openAccessibilitySettings()
{
    if (!openPrivacySettings())
        Log::info(QStringLiteral("settings.privacy"), QStringLiteral("no settings application"));
}

namespace {

// The sidebar tab a stored "mainTab" names; anything else is the ask tab.
MainTab storedTab(const QString& stored)
{
    // Lower-cased first, so "Notes" and "notes" name the same tab; an empty setting falls through
    // to the ask tab.
    const QString lower = stored.toLower();
    if (lower == QLatin1String("notes"))
        return MainTab::notes;
    if (lower == QLatin1String("explain"))
        return MainTab::explain;
    return MainTab::ask;
}

// Strips spaces and tabs only, so line breaks at the edges stay, unlike with QString::trimmed. For
// text made of blanks alone the first loop runs to the end and the result is empty.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Makes the window without showing it; the caller presents it or opens it as a sidebar. The
// window's parent is the delegate, and the list keeps a QPointer that does not own it. New windows
// go to the end of the list, an order newestWindow depends on.
CaptureWindowController* CaptureCoordinator::makeCaptureWindow(const CaptureRequest& request)
{
    CaptureWindowSetup setup = CaptureWindowSetup::standard();
    setup.engine = &m_app.engine();
    // Made with the first window and kept for the later ones. The hook below hands a request to
    // this spare, so a window can take a view that was prepared earlier.
    if (!m_bubbleSpare)
        m_bubbleSpare = std::make_unique<BubbleSpare>(m_app.engine(), &m_app.stores().defaults(), setup.view);
    setup.prepared = [spare = m_bubbleSpare.get()](const CaptureRequest& request) { return spare->take(request); };
    auto* window = new CaptureWindowController(request, m_host, std::move(setup), &m_app);
    m_captureWindows.append(window);
    return window;
}

// Newest first: the first open window that `matches`.
CaptureWindowController* CaptureCoordinator::newestWindow(const std::function<bool(CaptureWindowController&)>& matches)
{
    for (qsizetype i = m_captureWindows.size() - 1; i >= 0; --i) {
        CaptureWindowController* window = m_captureWindows.at(i);
        if (window && !window->isClosed() && matches(*window))
            return window;
    }
    return nullptr;
}

// Tries in turn: the login window when signed out, the newest sidebar, pinned or not, the newest
// unpinned bubble grown into a sidebar, and at last a new empty sidebar at the pointer.
void CaptureCoordinator::showMainWindow()
{
    if (!m_app.stores().api().isSignedIn()) {
        // Remembers the wish for the sidebar across the login, which analyzeInSidebar does not do.
        m_app.session().setSidebarAfterLogin(true);
        if (m_app.windows().showLogin)
            m_app.windows().showLogin(std::nullopt);
        return;
    }
    if (CaptureWindowController* sidebar = newestWindow(
            [](CaptureWindowController& window) { return window.mode() == CaptureWindowController::Mode::sidebar; })) {
        sidebar->showSidebar();
        return;
    }
    if (CaptureWindowController* bubble = newestWindow([](CaptureWindowController& window) {
            return window.mode() == CaptureWindowController::Mode::bubble && !window.model().isPinned();
        })) {
        // A bubble that already has text opens on its explanation. A quick-translate bubble, or
        // one still without text, opens on the tab the user last had.
        const bool explains = !bubble->model().normalizedText().isEmpty() && !bubble->model().quick();
        bubble->expand(explains ? MainTab::explain : storedTab(m_app.stores().settings().settings().mainTab));
        return;
    }
    CaptureRequest request;
    request.start = BubbleState::Input;
    request.source = CaptureSource::manual;
    makeCaptureWindow(request)->openSidebar(QCursor::pos());
}

// Loads the text into the newest unpinned sidebar, or opens a new one at the pointer. A pinned
// sidebar keeps its content, and an open bubble is neither reused nor closed.
void CaptureCoordinator::analyzeInSidebar(const QString& text, const std::optional<QString>& app)
{
    if (!m_app.stores().api().isSignedIn()) {
        if (m_app.windows().showLogin)
            m_app.windows().showLogin(std::nullopt);
        return; // the text is dropped
    }
    CaptureRequest request;
    request.start = BubbleState::Translating;
    request.text = text;
    request.source = {CaptureKind::manual, app, std::nullopt};
    if (CaptureWindowController* sidebar = newestWindow([](CaptureWindowController& window) {
            return window.mode() == CaptureWindowController::Mode::sidebar && !window.model().isPinned();
        })) {
        sidebar->reload(request);
        return;
    }
    makeCaptureWindow(request)->openSidebar(QCursor::pos());
}

// Moves a bubble's text into a sidebar that is already open and then closes the bubble. With no
// unpinned sidebar to take it, or no text to move, the window itself expands instead.
void CaptureCoordinator::openInSidebar(CaptureWindowController& window)
{
    CaptureViewModel& model = window.model();
    const QString text = model.normalizedText();
    CaptureWindowController* sidebar = nullptr;
    if (window.mode() == CaptureWindowController::Mode::bubble && !text.isEmpty())
        sidebar = newestWindow([&](CaptureWindowController& other) {
            return &other != &window && other.mode() == CaptureWindowController::Mode::sidebar &&
                   !other.model().isPinned();
        });
    if (!sidebar) {
        window.expand(MainTab::explain);
        return;
    }
    // The text serves as its own context unless the model's context really holds it. For "river
    // bank", a context of "the river bank" is passed on, while "a green field" is dropped.
    // Whitespace is collapsed before the test so that a line break between two words does not hide
    // the match.
    QString context = text;
    if (model.context() && !model.context()->isEmpty()) {
        const QString collapsed = TextAssembler::collapseWhitespace(*model.context());
        if (collapsed.contains(text))
            context = collapsed;
    }
    CaptureRequest request;
    request.start = BubbleState::Translating;
    request.text = text;
    request.source = model.header()->source();
    request.context = context;
    // The bubble closes last: the request is filled from its model, which must still be there.
    sidebar->reload(request);
    window.close();
}

// Leaves `except` as the one unpinned sidebar. The flag covers the whole closing loop, because
// captureWindowDidClose reads it while a window closes; cleared sooner, the later sidebars would
// be reported as ordinary closings.
void CaptureCoordinator::closeOtherSidebars(CaptureWindowController& except)
{
    m_handingOver = true;
    QList<QPointer<CaptureWindowController>> others;
    for (const QPointer<CaptureWindowController>& window : std::as_const(m_captureWindows))
        if (window && window.data() != &except && window->mode() == CaptureWindowController::Mode::sidebar &&
            !window->model().isPinned())
            others.append(window);
    for (const QPointer<CaptureWindowController>& window : std::as_const(others))
        if (window && !window->isClosed())
            window->close();
    m_handingOver = false;
}

void CaptureCoordinator::rememberTab(MainTab tab)
{
    const QString text = rawValue(tab);
    // An unchanged tab ends here, which saves a write of the settings file each time the same tab
    // is chosen again.
    if (m_app.stores().settings().settings().mainTab == text)
        return;
    m_app.stores().settings().update([&](AppSettings& settings) { settings.mainTab = text; });
    m_app.stores().settings().save(); // a failure leaves the tab in memory until the next save
}

// The clipboard hot key is passed on as stored, while the quick-translate one is trimmed and may
// be absent: " Ctrl+T " gives "Ctrl+T", and a setting of blanks gives no hint.
MainHints CaptureCoordinator::mainHints()
{
    const AppSettings settings = m_app.stores().settings().settings();
    MainHints hints;
    hints.clipboard = settings.clipboardHotkey;
    const QString quick = trimmedOfBlanks(settings.quickTranslateHotkey);
    hints.quick = quick.isEmpty() ? std::nullopt : std::optional<QString>(quick);
    return hints;
}

} // namespace vantrop
