// The capture flow: hot keys, captures, paste-back, screenshots and the capture windows.
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/WindowsCoordinator.h"
#include "app/shell/WritingCoordinator.h"

#include "app/ask/AskFeed.h"
#include "app/bubble/BubbleSpare.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/desktop/DesktopSelectionKeys.h"
#include "app/desktop/HotkeySettings.h"
#include "app/desktop/PasteBack.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/desktop/SystemPasteboard.h"
#include "app/onboarding/PermissionGuideController.h"
#include "app/screenshot/ScreenshotSession.h"
#include "app/shell/DesktopIntegration.h"
#include "app/shell/TargetWindow.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Screens.h"
#include "app/ui/Speech.h"
#include "app/writebox/AutoPopConsent.h"
#include "capture/ClipboardCapture.h"
#include "capture/CopyGestures.h"
#include "capture/HotkeyGesture.h"
#include "capture/SelectionCopy.h"
#include "capture/TextAssembler.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/RawEnum.h"
#include "platform/atspi/FieldReader.h"
#include "platform/ocr/TesseractModule.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/KeyPressMatch.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Clipboard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

// Ctrl+G, lent to the watcher for the grammar check after a copy.
const HotkeyGesture borrowedGesture(HotkeyModifiers::command, 5);

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::screenshot:
        return QStringLiteral("screenshot");
    case Kind::clipboard:
        return QStringLiteral("clipboard");
    case Kind::writeBox:
        return QStringLiteral("writeBox");
    case Kind::quickTranslate:
        return QStringLiteral("quickTranslate");
    }
    return {};
}

const QString& quickTranslateHotkeyDidChange()
{
    static const QString name = QStringLiteral("VantropQuickTranslateHotkeyDidChange");
    return name;
}

} // namespace

CaptureCoordinator::CaptureCoordinator(AppDelegate& app) : m_app(app) {}

CaptureCoordinator::~CaptureCoordinator() = default;

void CaptureCoordinator::startHotkeys()
{
    QPointer<CaptureCoordinator> weak(this);
    m_hotkeys = std::make_unique<platform::HotkeyCenter>(
        [weak](Kind kind) {
            if (weak)
                weak->onHotkey(kind);
        },
        m_app.m_options.capture.hotkeys);
    m_hotkeys->setOnBorrowedPress([weak] {
        if (weak)
            weak->borrowedKeyPressed();
    });
    m_quickTranslateObserver = NotificationCenter::defaultCenter().addObserver(
        quickTranslateHotkeyDidChange(), NotificationCenter::Queue::main, [weak](const Notification&) {
            if (weak)
                weak->registerHotkeys(false);
        });
    registerHotkeys(true);
}

QString CaptureCoordinator::featureName(Kind kind)
{
    switch (kind) {
    case Kind::screenshot:
        return L::text(QStringLiteral("feature.screenshot"));
    case Kind::clipboard:
        return L::text(QStringLiteral("feature.clipboard"));
    case Kind::writeBox:
        return L::text(QStringLiteral("feature.writeBox"));
    case Kind::quickTranslate:
        return L::text(QStringLiteral("feature.quickTranslate"));
    }
    return {};
}

std::function<std::optional<QString>(const HotkeyGesture&)> CaptureCoordinator::shortcutClashes() const
{
    if (m_app.m_options.systemShortcutName)
        return m_app.m_options.systemShortcutName;
    // The desktop's tables are read once for all the checks of one call.
    auto shortcuts = std::make_shared<SystemShortcutMap>(systemShortcutMap(*platform::makeDesktopShortcuts()));
    return [shortcuts](const HotkeyGesture& gesture) -> std::optional<QString> {
        const std::optional<ShortcutName> name = gesture.clashName(*shortcuts);
        if (!name)
            return std::nullopt;
        return localisedShortcutName(*name);
    };
}

void CaptureCoordinator::onHotkey(Kind kind)
{
    switch (kind) {
    case Kind::screenshot:
        startScreenshot(0, nullptr);
        break;
    case Kind::writeBox:
        m_app.m_writing->openWriteBox(false);
        break;
    case Kind::clipboard:
        spawnOnMain(this, [this] { return captureSelection(); });
        break;
    case Kind::quickTranslate:
        quickTranslate();
        break;
    }
}

void CaptureCoordinator::registerHotkeys(bool notify)
{
    if (!m_hotkeys)
        return;
    const AppSettings settings = m_app.m_settings->settings();
    const auto clashes = shortcutClashes();
    for (const Kind kind : platform::HotkeyCenter::allKinds) {
        const QString stored = storedHotkey(settings, kind);
        if (kind == Kind::quickTranslate && stored.trimmed().isEmpty()) {
            m_hotkeys->unregisterKey(kind);
            continue;
        }
        const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
        if (!gesture) {
            Log::warn(QStringLiteral("hotkey.invalid"), featureName(kind));
            continue;
        }
        const std::optional<QString> shortcut = clashes(*gesture);
        if (!shortcut && m_hotkeys->registerKey(kind, gesture->keyCode, gesture->modifiers.rawValue))
            continue;
        Log::warn(QStringLiteral("hotkey.conflict"), kindName(kind) + QLatin1Char(' ') + gesture->description());
        if (!notify)
            continue;
        L::Args args{{QStringLiteral("feature"), featureName(kind)}, {QStringLiteral("hotkey"), gesture->label()}};
        if (shortcut) {
            args.insert(QStringLiteral("shortcut"), *shortcut);
            m_app.notify(L::text(QStringLiteral("tray.hotkeySystem"), args));
        } else {
            m_app.notify(L::text(QStringLiteral("tray.hotkeyTaken"), args));
        }
    }
}

bool CaptureCoordinator::borrowKey(bool on)
{
    if (!m_hotkeys)
        return false;
    return m_hotkeys->borrowKey(on, borrowedGesture.keyCode, borrowedGesture.modifiers.rawValue);
}

void CaptureCoordinator::borrowedKeyPressed()
{
    if (!m_app.m_watcher)
        return;
    if (m_app.m_watcher->gestures().useGrammarKey(std::chrono::steady_clock::now()) &&
        m_app.m_watcher->hooks().onGrammar)
        m_app.m_watcher->hooks().onGrammar();
    m_app.m_watcher->updateGrammarKey();
    m_app.m_watcher->schedulePoll(PasteboardWatcher::fastInterval);
}

std::optional<bool> CaptureCoordinator::isQuickTranslateRegistered() const
{
    if (!m_hotkeys)
        return std::nullopt;
    return holdsHotkey(Kind::quickTranslate);
}

bool CaptureCoordinator::holdsHotkey(Kind kind) const
{
    if (!m_hotkeys)
        return false;
    return m_pausedHotkeys ? m_pausedHotkeys->contains(kind) : m_hotkeys->isRegistered(kind);
}

std::optional<QString> CaptureCoordinator::setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture)
{
    if (gesture) {
        if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
            return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
        if (!m_hotkeys)
            return L::text(QStringLiteral("settings.hotkey.unavailable"));
        // Registered before it is stored: a key another client holds must not replace the working one.
        if (!m_hotkeys->registerKey(Kind::quickTranslate, gesture->keyCode, gesture->modifiers.rawValue)) {
            Log::warn(QStringLiteral("hotkey.conflict"),
                      kindName(Kind::quickTranslate) + QLatin1Char(' ') + gesture->description());
            registerHotkeys(false); // the previous key comes back
            return L::text(QStringLiteral("settings.hotkey.takenNamed"),
                           {{QStringLiteral("hotkey"), gesture->label()}});
        }
    }
    const QString stored = gesture ? gesture->description() : QString();
    m_app.m_settings->update([&](AppSettings& settings) { settings.quickTranslateHotkey = stored; });
    m_app.m_settings->save();
    Log::info(QStringLiteral("hotkey.set"),
              QStringLiteral("quickTranslate ") + (gesture ? stored : QStringLiteral("off")));
    NotificationCenter::defaultCenter().post(quickTranslateHotkeyDidChange());
    spawnOnMain(this, [this] { return m_app.refreshStatus(); });
    return std::nullopt;
}

std::optional<QString> CaptureCoordinator::quickTranslateHotkeyProblem()
{
    const QString stored = m_app.m_settings->settings().quickTranslateHotkey;
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    if (!gesture)
        return L::text(QStringLiteral("settings.hotkey.bad"));
    if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    const std::optional<bool> registered = isQuickTranslateRegistered();
    if (!registered || *registered)
        return std::nullopt;
    return L::text(QStringLiteral("settings.hotkey.taken"));
}

namespace {

// The pasteboard as one read sees it: the plain text is fetched once, so that what the caller uses afterwards is
// exactly what the read vetted.
class OneReadPasteboard final : public PasteboardSource {
public:
    explicit OneReadPasteboard(PasteboardSource& source) : m_source(source) {}

    QStringList types() override { return m_source.types(); }
    std::optional<QString> string() override
    {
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
    qsizetype end = units;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

// Whether the clipboard offers plain text, told by its types alone: what a copy put there may be concealed.
bool offersPlainText(platform::Clipboard& clipboard)
{
    const QStringList types = clipboard.types();
    return std::any_of(types.begin(), types.end(), [](const QString& type) {
        return type == QLatin1String("text/plain") || type.startsWith(QLatin1String("text/plain;"));
    });
}

bool isBlank(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

void CaptureCoordinator::updateWatcher()
{
    if (!m_app.m_watcher)
        return;
    const AppSettings settings = m_app.m_settings->settings();
    m_app.m_watcher->setWatching(settings.copyCopyEnabled && !settings.copyCopyPaused);
}

std::optional<platform::RunningApplication> CaptureCoordinator::otherFrontApplication()
{
    if (!m_app.m_desktopWindows)
        return std::nullopt;
    std::optional<platform::RunningApplication> front = m_app.m_desktopWindows->activeApplication();
    if (!front || (front->pid != 0 && front->pid == QCoreApplication::applicationPid()))
        return std::nullopt;
    return front;
}

QCoro::Task<> CaptureCoordinator::captureSelection()
{
    if (!m_app.m_clipboard || m_selectionCapturing)
        co_return; // a capture is under way: a held or repeated hot key makes one bubble
    m_selectionCapturing = true;
    m_app.m_words.start(); // the dictionary opens during the copy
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
        if (m_app.m_watcher)
            m_app.m_watcher->setWatching(false); // the simulated copy is no copy gesture
        std::optional<quint32> keyCode;
        if (const std::optional<HotkeyGesture> gesture =
                HotkeyGesture::parse(m_app.m_settings->settings().clipboardHotkey))
            keyCode = gesture->keyCode;
        auto keys = std::make_shared<DesktopSelectionKeys>(keyCode, DesktopSelectionKeys::frontOf(front->identity),
                                                           *m_app.m_keyboard, *m_app.m_clipboard, *m_app.m_pasteBack);
        QElapsedTimer copying;
        copying.start();
        QCoro::Task<SelectionCopy> pending = SelectionCopy::copy(std::move(keys));
        // The copy's keys are out: while the application answers them, the bubble's view is made ready.
        m_app.warmView(CaptureWindowSetup::standard().view);
        copy.emplace(co_await std::move(pending));
        if (!self)
            co_return;
        m_copyMs = double(copying.nsecsElapsed()) / 1e6;
        updateWatcher();
        if (copy->didCopy() && !offersPlainText(*m_app.m_clipboard) && copy->restore() && m_app.m_watcher)
            m_app.m_watcher->noteOwnWrite();
    }

    Log::info(QStringLiteral("capture.selection"), rawValue(copy->outcome()));
    if (!copy->didCopy())
        field.editable.reset(); // the clipboard shown came from elsewhere
    captureClipboard(false, field);
    if (copy->restore() && m_app.m_watcher)
        m_app.m_watcher->noteOwnWrite();
}

CaptureCoordinator::FrontField CaptureCoordinator::readFrontField(const platform::RunningApplication& front)
{
    FrontField found;
    // Each capture asks the application afresh: the element and its rectangle are never kept between captures.
    const platform::FieldReader::Outcome outcome = m_app.m_fields->read(front);
    found.kind = outcome.kind;
    if (outcome.kind != platform::FieldReader::Kind::field || !outcome.field)
        return found;
    found.selected = outcome.field->selection && outcome.field->selection->length > 0;
    if (const std::optional<QRect> rect = m_app.m_fields->selectionRect(*outcome.field))
        found.anchor = QRectF(*rect);
    if (found.selected)
        found.editable = front;
    return found;
}

void CaptureCoordinator::captureCopied(bool grammar)
{
    const std::optional<platform::RunningApplication> front = otherFrontApplication();
    captureClipboard(grammar, front && m_app.m_fields ? readFrontField(*front) : FrontField{});
}

void CaptureCoordinator::captureClipboard(bool grammar)
{
    captureClipboard(grammar, FrontField{});
}

void CaptureCoordinator::captureClipboard(bool grammar, const FrontField& field)
{
    if (!m_app.m_clipboard)
        return;
    const std::optional<platform::RunningApplication> front = otherFrontApplication();
    std::optional<QString> appName;
    if (front && !front->name.isEmpty())
        appName = front->name;
    // Beside the text the field gave the rectangle of; at the pointer when it gave none.
    const QRectF at = field.anchor.value_or(pointerInTopLeft());

    SystemPasteboard system(*m_app.m_clipboard);
    OneReadPasteboard pasteboard(system);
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
            if (!isBlank(raw))
                request.text = raw;
            request.grammar = true;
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
    const QRectF anchor(area.x() + (area.width() - 400) * 0.5, area.y() + area.height() / 10 - 4, 0, 0);
    CaptureRequest request;
    request.start = BubbleState::Input;
    request.source = CaptureSource::manual;
    request.quick = true;
    showCaptureWindow(request, anchor);
}

CaptureRequest CaptureCoordinator::readClipboard()
{
    CaptureRequest request;
    request.start = BubbleState::Notice;
    request.source = CaptureSource::manual;
    if (!m_app.m_clipboard) {
        request.notice = L::text(QStringLiteral("capture.clipboardEmpty"));
        return request;
    }
    SystemPasteboard system(*m_app.m_clipboard);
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
        request.text = isBlank(raw) ? read.selection : raw;
        break;
    }
    }
    return request;
}

void CaptureCoordinator::stopCapture()
{
    if (m_quickTranslateObserver) {
        NotificationCenter::defaultCenter().removeObserver(m_quickTranslateObserver);
        m_quickTranslateObserver = 0;
    }
    if (m_app.m_watcher)
        m_app.m_watcher->setWatching(false);
    // The screenshot's overlays, the writing box, the card and the capture windows go before the engine that draws
    // them.
    m_app.m_writing->stop();
    delete m_permissionGuide.data();
    if (m_screenshot) {
        m_screenshot->end(std::nullopt);
        delete m_screenshot.data();
    }
    m_app.m_bubbleSpare.reset();
    const QList<QPointer<CaptureWindowController>> open = m_captureWindows;
    for (const QPointer<CaptureWindowController>& window : open)
        if (window)
            window->close();
    for (const QPointer<CaptureWindowController>& window : open)
        delete window.data();
    m_captureWindows.clear();
}

void CaptureCoordinator::showCaptureWindow(const CaptureRequest& request, const QRectF& anchor)
{
    auto trace = std::make_shared<DrawTrace>();
    trace->since.start();
    closeUnpinnedBubbles();
    trace->closedNs = trace->since.nsecsElapsed();
    CaptureWindowController* window = makeCaptureWindow(request);
    window->setAnchor(anchor);
    trace->builtNs = trace->since.nsecsElapsed();
    logWhenDrawn(*window, trace, std::exchange(m_copyMs, std::nullopt));
    window->present(true);
    window->startWork();
    trace->presentedNs = trace->since.nsecsElapsed();
    if (m_app.m_api->isSignedIn())
        spawnOnMain(this, [this]() -> QCoro::Task<> {
            co_await m_app.m_sync->syncIfDue(SyncTrigger::activate, std::chrono::seconds(30));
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
        int expected = 0;
        if ((model->state() != BubbleState::Translating || checked) &&
            progress->step.compare_exchange_strong(expected, 1))
            progress->answerNs.store(progress->since.nsecsElapsed());
    };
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
    connect(
        panel, &QQuickWindow::frameSwapped, panel,
        [progress, copyMs] {
            int expected = 2;
            if (!progress->step.compare_exchange_strong(expected, 3))
                return;
            progress->drawnNs.store(progress->since.nsecsElapsed());
            QMetaObject::invokeMethod(
                qApp,
                [progress, copyMs] {
                    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); };
                    // The answer may be in hand before the window was shown (a notice): its share is then none.
                    const qint64 presented = progress->presentedNs;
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
            if (progress->step.load() == 3 && m_app.m_bubbleSpare)
                m_app.m_bubbleSpare->prepareSoon();
        },
        Qt::QueuedConnection);
}

bool CaptureCoordinator::closeUnpinnedBubbles()
{
    QList<QPointer<CaptureWindowController>> bubbles;
    for (const QPointer<CaptureWindowController>& window : std::as_const(m_captureWindows))
        if (window && window->mode() == CaptureWindowController::Mode::bubble && !window->model().isPinned())
            bubbles.append(window);
    for (const QPointer<CaptureWindowController>& window : std::as_const(bubbles))
        if (window && !window->isClosed())
            window->close();
    return !bubbles.isEmpty();
}

void CaptureCoordinator::captureWindowDidClose(CaptureWindowController& window)
{
    m_captureWindows.removeIf(
        [&](const QPointer<CaptureWindowController>& listed) { return !listed || listed.data() == &window; });
    AskFeed::ClosedWindow closed;
    closed.state = &window.sidebarState();
    closed.wasSidebar = window.mode() == CaptureWindowController::Mode::sidebar;
    closed.otherSidebar = std::any_of(m_captureWindows.begin(), m_captureWindows.end(),
                                      [](const QPointer<CaptureWindowController>& other) {
                                          return other && other->mode() == CaptureWindowController::Mode::sidebar;
                                      });
    closed.handingOver = m_handingOver;
    m_app.m_askFeed->windowClosed(closed);
    window.deleteLater();
}

void CaptureCoordinator::openAccessibilitySettings()
{
    if (!openPrivacySettings())
        Log::info(QStringLiteral("settings.privacy"), QStringLiteral("no settings application"));
}

namespace {

// Where the focus is when a paste is asked for. The target itself, one of ours (a clicked bubble, the sidebar) or none
// let the paste go ahead once the target (still open) is active again; a third window in front means the user went
// elsewhere, and nothing is pasted there.
PasteFocus focusOf(platform::DesktopWindows& windows, const platform::RunningApplication& target)
{
    const quint32 active = windows.activeWindow();
    if (active == target.window && active != 0)
        return PasteFocus::target;
    if (active == 0)
        return PasteFocus::none;
    const std::optional<platform::RunningApplication> front = windows.applicationOf(active);
    if (!front)
        return PasteFocus::none; // a window that has just gone: one of ours that closed for the paste
    return front->pid != 0 && front->pid == QCoreApplication::applicationPid() ? PasteFocus::ours
                                                                               : PasteFocus::elsewhere;
}

} // namespace

bool CaptureCoordinator::isTerminated(const platform::RunningApplication& target)
{
    if (!m_app.m_desktopWindows)
        return true;
    const std::optional<platform::RunningApplication> now = m_app.m_desktopWindows->applicationOf(target.window);
    return !now || now->identity != target.identity || (target.pid != 0 && now->pid != target.pid);
}

void CaptureCoordinator::pasteBack(const QString& text, const platform::RunningApplication& target, const QRectF& near)
{
    // The focus is read now: the window that asked has just closed (a sidebar always does), and the focus moves on
    // before the paste starts; that is no sign the user went elsewhere.
    const PasteFocus focus = m_app.m_desktopWindows ? focusOf(*m_app.m_desktopWindows, target) : PasteFocus::elsewhere;
    spawnOnMain(pasteInto(text, target, near, focus));
}

QCoro::Task<bool> CaptureCoordinator::pasteInto(QString text, platform::RunningApplication target, QRectF near)
{
    const PasteFocus focus = m_app.m_desktopWindows ? focusOf(*m_app.m_desktopWindows, target) : PasteFocus::elsewhere;
    return pasteInto(std::move(text), std::move(target), near, focus);
}

QCoro::Task<PasteOutcome> CaptureCoordinator::writeInto(QString text, platform::RunningApplication target)
{
    const PasteFocus focus = m_app.m_desktopWindows ? focusOf(*m_app.m_desktopWindows, target) : PasteFocus::elsewhere;
    return writeInto(std::move(text), std::move(target), focus);
}

QCoro::Task<bool> CaptureCoordinator::pasteInto(QString text, platform::RunningApplication target, QRectF near,
                                                PasteFocus focus)
{
    QPointer<CaptureCoordinator> self(this);
    const PasteOutcome outcome = co_await writeInto(std::move(text), std::move(target), focus);
    if (!self)
        co_return outcome == PasteOutcome::pasted;
    if (outcome == PasteOutcome::pasted) {
        showSnack(L::text(QStringLiteral("snack.replaced")), near);
        Log::info(QStringLiteral("grammar.replace"), QStringLiteral("pasted"));
        co_return true;
    }
    // The text stays on the clipboard for the user to paste.
    showSnack(L::text(QStringLiteral("snack.replaceFallback")), near);
    Log::info(QStringLiteral("grammar.replace"), QStringLiteral("copied"));
    co_return false;
}

QCoro::Task<PasteOutcome> CaptureCoordinator::writeInto(QString text, platform::RunningApplication target,
                                                        PasteFocus focus)
{
    if (!m_app.m_clipboard || !m_app.m_pasteBack)
        co_return PasteOutcome::notInFront; // no capture side: there is nothing to paste with
    QPointer<CaptureCoordinator> self(this);
    // Concealed or transient content is neither read nor put back.
    const std::optional<PasteBack::Snapshot> previous = m_app.m_pasteBack->capture();
    m_app.m_clipboard->setText(text);
    if (m_app.m_watcher)
        m_app.m_watcher->noteOwnWrite();
    const qint64 written = m_app.m_clipboard->changeCount();

    const bool trusted = m_app.m_fields->isAccessibilityEnabled();
    bool pasted = false;
    if (trusted && !isTerminated(target) && focus != PasteFocus::elsewhere) {
        bool active = co_await TargetWindow::reactivate(*m_app.m_desktopWindows, target.window, replaceActivation);
        if (!self)
            co_return PasteOutcome::notInFront;
        if (active && focus != PasteFocus::target) {
            // Our window that had the focus is going away, and the focus may leave the target once more while it
            // goes: the target is made active again after that has settled.
            co_await sleepFor(replaceActivation);
            if (!self)
                co_return PasteOutcome::notInFront;
            active = co_await TargetWindow::reactivate(*m_app.m_desktopWindows, target.window, replaceActivation);
            if (!self)
                co_return PasteOutcome::notInFront;
        }
        if (active) {
            pasted = co_await m_app.m_pasteBack->paste(target.window); // checks the active window right before the keys
            if (!self)
                co_return pasted ? PasteOutcome::pasted : PasteOutcome::notInFront;
        }
    }

    if (pasted) {
        if (previous) {
            std::function<void()> noted = [self] {
                if (self && self->m_app.m_watcher)
                    self->m_app.m_watcher->noteOwnWrite();
            };
            spawnOnMain(m_app.m_pasteBack->restoreLater(*previous, written, std::move(noted), target.window));
        }
        co_return PasteOutcome::pasted;
    }
    if (!trusted) {
        m_app.m_pasteBack->askAccessibilityOnce();
        co_return PasteOutcome::noAccess;
    }
    co_return PasteOutcome::notInFront;
}

namespace {

// While the overlays hold the keyboard, the screenshot key's own grab on the root window is not active: the X server
// gives its press to the overlay. This filter, installed on the application while a session runs, takes it there.
class ScreenshotKeyWatch final : public QObject {
public:
    ScreenshotKeyWatch(HotkeyGesture gesture, std::function<void()> pressed)
        : m_gesture(gesture), m_pressed(std::move(pressed))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!platform::keyPressMatches(m_gesture.keyCode, m_gesture.modifiers.rawValue, key->nativeScanCode(),
                                       key->nativeModifiers()))
            return false;
        // One press reaches every receiver on its way (the window, then its items): it counts once.
        if (!std::exchange(m_fired, true) && !key->isAutoRepeat())
            m_pressed();
        return true;
    }

private:
    HotkeyGesture m_gesture;
    std::function<void()> m_pressed;
    bool m_fired = false;
};

// A screenshot waits at least this long after closing bubbles, so that they are gone from the capture.
constexpr int bubbleFadeDelayMs = 120;

} // namespace

CaptureRequest CaptureCoordinator::screenshotRequest(const ScreenshotResult& result)
{
    CaptureRequest request;
    request.source = result.source;
    request.canRetake = result.canRetake;
    if (result.notice) {
        request.start = BubbleState::Notice;
        request.notice = result.notice;
    } else {
        request.start = BubbleState::Translating;
        request.text = result.text;
        request.context = result.context;
    }
    return request;
}

bool CaptureCoordinator::canCaptureScreen()
{
    // The capture reads the screens through the X server (also XWayland's); a bare Wayland session has none.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void CaptureCoordinator::startScreenshot(int minimumDelayMs, CaptureWindowController* requester)
{
    if (m_screenshot) {
        Log::info(QStringLiteral("screenshot.cancel"), QStringLiteral("second press"));
        m_screenshot->end(std::nullopt);
        return;
    }
    if (!canCaptureScreen()) {
        showPermissionGuide();
        return;
    }
    // The recognition engine and the dictionary (for the words broken by a hyphen) load while the screens are
    // captured and the overlays are shown.
    platform::prepareTesseract();
    m_app.m_words.start();
    std::optional<QString> app;
    if (const std::optional<platform::RunningApplication> front = otherFrontApplication())
        if (const QString name = m_app.m_writing->displayName(*front); !name.isEmpty())
            app = name;
    const int delay = closeUnpinnedBubbles() ? std::max(minimumDelayMs, bubbleFadeDelayMs) : minimumDelayMs;
    m_screenshot =
        new ScreenshotSession(&m_app.m_words, app, m_app.engine(), m_app.m_options.capture.screenshot, &m_app);
    if (const std::optional<HotkeyGesture> key = HotkeyGesture::parse(m_app.m_settings->settings().screenshotHotkey))
        m_screenshotKeys = std::make_unique<ScreenshotKeyWatch>(*key, [this] { startScreenshot(0, nullptr); });
    QPointer<ScreenshotSession> session = m_screenshot;
    QPointer<CaptureWindowController> origin(requester);
    spawnOnMain(this, [this, session, delay, origin] { return runScreenshot(session, delay, origin); });
}

QCoro::Task<> CaptureCoordinator::runScreenshot(QPointer<ScreenshotSession> session, int delayMs,
                                                QPointer<CaptureWindowController> origin)
{
    QPointer<CaptureCoordinator> self(this);
    if (delayMs >= 1)
        co_await sleepFor(std::chrono::milliseconds(delayMs));
    if (!self)
        co_return;
    std::optional<ScreenshotResult> result;
    if (session && !session->isClosed()) // a second press during the delay captures nothing
        result = co_await session->run();
    if (!self)
        co_return;
    // A new screenshot may start from here on.
    if (m_screenshot == session) {
        m_screenshot = nullptr;
        m_screenshotKeys.reset();
    }
    if (session)
        session->deleteLater();
    if (!result)
        co_return;
    const CaptureRequest request = screenshotRequest(*result);
    const bool listed = origin && std::any_of(m_captureWindows.cbegin(), m_captureWindows.cend(),
                                              [&](const QPointer<CaptureWindowController>& window) {
                                                  return window.data() == origin.data();
                                              });
    if (listed && !origin->isClosed()) {
        origin->load(request);
        co_return;
    }
    showCaptureWindow(request, result->anchor);
}

void CaptureCoordinator::showPermissionGuide()
{
    Log::info(QStringLiteral("screenshot.start"), QStringLiteral("unavailable"));
    if (!m_permissionGuide) {
        QPointer<CaptureCoordinator> weak(this);
        PermissionGuideController::Hooks hooks;
        hooks.onClose = [weak] {
            if (weak && weak->m_permissionGuide) {
                weak->m_permissionGuide->deleteLater();
                weak->m_permissionGuide = nullptr;
            }
        };
        m_permissionGuide = new PermissionGuideController(m_app.engine(), *m_app.m_defaults, std::move(hooks));
    }
    m_permissionGuide->show(); // looks at the permission once, then brings the window forward
}

ScreenshotSession* CaptureCoordinator::screenshotSession() const
{
    return m_screenshot.data();
}

namespace {

// The sidebar tab a stored "mainTab" names; anything else is the ask tab.
MainTab storedTab(const QString& stored)
{
    const QString lower = stored.toLower();
    if (lower == QLatin1String("notes"))
        return MainTab::notes;
    if (lower == QLatin1String("explain"))
        return MainTab::explain;
    return MainTab::ask;
}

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

CaptureWindowController* CaptureCoordinator::makeCaptureWindow(const CaptureRequest& request)
{
    CaptureWindowSetup setup = CaptureWindowSetup::standard();
    setup.engine = &m_app.engine();
    if (!m_app.m_bubbleSpare)
        m_app.m_bubbleSpare = std::make_unique<BubbleSpare>(m_app.engine(), &m_app.defaults(), setup.view);
    setup.prepared = [spare = m_app.m_bubbleSpare.get()](const CaptureRequest& request) {
        return spare->take(request);
    };
    auto* window = new CaptureWindowController(request, *this, std::move(setup), &m_app);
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

void CaptureCoordinator::showMainWindow()
{
    if (!m_app.m_api->isSignedIn()) {
        m_app.m_sidebarAfterLogin = true;
        if (m_app.m_windows.showLogin)
            m_app.m_windows.showLogin(std::nullopt);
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
        const bool explains = !bubble->model().normalizedText().isEmpty() && !bubble->model().quick();
        bubble->expand(explains ? MainTab::explain : storedTab(m_app.m_settings->settings().mainTab));
        return;
    }
    CaptureRequest request;
    request.start = BubbleState::Input;
    request.source = CaptureSource::manual;
    makeCaptureWindow(request)->openSidebar(QCursor::pos());
}

void CaptureCoordinator::analyzeInSidebar(const QString& text, const std::optional<QString>& app)
{
    if (!m_app.m_api->isSignedIn()) {
        if (m_app.m_windows.showLogin)
            m_app.m_windows.showLogin(std::nullopt);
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
    QString context = text;
    if (model.context() && !model.context()->isEmpty()) {
        const QString collapsed = TextAssembler::collapseWhitespace(*model.context());
        if (collapsed.contains(text))
            context = collapsed;
    }
    CaptureRequest request;
    request.start = BubbleState::Translating;
    request.text = text;
    request.source = model.source();
    request.context = context;
    sidebar->reload(request);
    window.close();
}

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
    if (m_app.m_settings->settings().mainTab == text)
        return;
    m_app.m_settings->update([&](AppSettings& settings) { settings.mainTab = text; });
    m_app.m_settings->save(); // a failure leaves the tab in memory until the next save
}

MainHints CaptureCoordinator::mainHints()
{
    const AppSettings settings = m_app.m_settings->settings();
    MainHints hints;
    hints.clipboard = settings.clipboardHotkey;
    const QString quick = trimmedOfBlanks(settings.quickTranslateHotkey);
    hints.quick = quick.isEmpty() ? std::nullopt : std::optional<QString>(quick);
    return hints;
}

namespace {

using Kind = platform::HotkeyCenter::Kind;

// The log word of each kind.
QString logName(Kind kind)
{
    static const std::array<const char*, 4> names{"screenshot", "clipboard", "writeBox", "quickTranslate"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(kind) - 1));
}

} // namespace

QString CaptureCoordinator::hotkeyString(Kind kind)
{
    return storedHotkey(m_app.m_settings->settings(), kind);
}

std::optional<QString> CaptureCoordinator::hotkeyProblem(Kind kind)
{
    if (holdsHotkey(kind))
        return std::nullopt;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(hotkeyString(kind));
    if (!gesture)
        return L::text(QStringLiteral("settings.hotkey.bad"));
    if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    return L::text(QStringLiteral("settings.hotkey.taken"));
}

std::optional<QString> CaptureCoordinator::setHotkey(const HotkeyGesture& gesture, Kind kind)
{
    if (kind == Kind::quickTranslate)
        return setQuickTranslateHotkey(gesture);
    if (const std::optional<QString> shortcut = shortcutClashes()(gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    if (!m_hotkeys)
        return L::text(QStringLiteral("settings.hotkey.unavailable"));
    if (!m_hotkeys->registerKey(kind, gesture.keyCode, gesture.modifiers.rawValue)) {
        Log::warn(QStringLiteral("hotkey.conflict"), logName(kind) + QLatin1Char(' ') + gesture.description());
        registerHotkeys(false); // the previous key of this kind comes back
        return L::text(QStringLiteral("settings.hotkey.takenNamed"), {{QStringLiteral("hotkey"), gesture.label()}});
    }
    const QString stored = gesture.description();
    m_app.m_settings->update([&](AppSettings& settings) {
        switch (kind) {
        case Kind::screenshot:
            settings.screenshotHotkey = stored;
            break;
        case Kind::clipboard:
            settings.clipboardHotkey = stored;
            break;
        case Kind::writeBox:
            settings.writeBoxHotkey = stored;
            break;
        case Kind::quickTranslate:
            break;
        }
    });
    m_app.m_settings->save();
    Log::info(QStringLiteral("hotkey.set"), logName(kind) + QLatin1Char(' ') + stored);
    spawnOnMain(this, [this] { return m_app.refreshStatusMenu(); });
    return std::nullopt;
}

void CaptureCoordinator::pauseHotkeys(bool paused)
{
    if (paused) {
        // Nothing of ours answers a key while one is recorded: the feature keys, the lent grammar key. A released
        // key is not a taken one: the checks answer as before the pause.
        if (m_hotkeys && !m_pausedHotkeys) {
            std::set<Kind> held;
            for (const Kind kind : platform::HotkeyCenter::allKinds)
                if (m_hotkeys->isRegistered(kind))
                    held.insert(kind);
            m_pausedHotkeys = std::move(held);
        }
        if (m_hotkeys)
            m_hotkeys->unregisterAll();
        borrowKey(false);
    } else {
        m_pausedHotkeys.reset();
        registerHotkeys(false);
        if (m_app.m_watcher)
            m_app.m_watcher->updateGrammarKey(); // lent again when the watcher still wants it
    }
    if (AutoPopController* autoPop = m_app.m_writing->autoPop())
        autoPop->setKeysPaused(paused); // the card's Tab and Escape
}

ApiClient& CaptureCoordinator::api()
{
    return m_app.api();
}

TranslateService& CaptureCoordinator::translator()
{
    return m_app.translator();
}

ExpressService& CaptureCoordinator::expresser()
{
    return m_app.expresser();
}

AskService& CaptureCoordinator::asker()
{
    return m_app.asker();
}

WriteService& CaptureCoordinator::writer()
{
    return m_app.writer();
}

AskFollowupClient& CaptureCoordinator::askFollowups()
{
    return m_app.askFollowups();
}

ResultFollowupClient& CaptureCoordinator::followups()
{
    return m_app.followups();
}

AskRouting& CaptureCoordinator::router()
{
    return m_app.router();
}

GrammarNotesSource& CaptureCoordinator::grammarNotes()
{
    return m_app.grammarNotes();
}

QCoro::Task<SaveResult> CaptureCoordinator::saveToLibrary(QString text, std::optional<QString> translation,
                                                          std::optional<QString> type)
{
    return m_app.m_saves->saveToLibrary(std::move(text), std::move(translation), std::move(type));
}

QCoro::Task<SaveResult> CaptureCoordinator::quickSave(QString text)
{
    return m_app.m_saves->quickSave(std::move(text));
}

QCoro::Task<SaveResult> CaptureCoordinator::saveExpression(ExpressionSave expression)
{
    return m_app.m_saves->saveExpression(std::move(expression));
}

SettingsStore& CaptureCoordinator::settings()
{
    return m_app.settings();
}

UserDefaults& CaptureCoordinator::defaults()
{
    return m_app.defaults();
}

platform::Clipboard& CaptureCoordinator::clipboard()
{
    return *m_app.m_clipboard;
}

PasteboardWatcher& CaptureCoordinator::watcher()
{
    return *m_app.m_watcher;
}

Speech& CaptureCoordinator::speech()
{
    return *m_app.m_speech;
}

void CaptureCoordinator::showSnack(const QString& message, const QRectF& near)
{
    m_app.m_saves->showSnack(message, near);
}

void CaptureCoordinator::announceSave(const SaveResult& result, const QString& message, const QRectF& near)
{
    m_app.m_saves->announceSave(result, message, near);
}

void CaptureCoordinator::showSettings()
{
    m_app.m_windowsFlow->showSettings();
}

void CaptureCoordinator::showLoginWindow(std::optional<QString> resetEmail)
{
    m_app.m_windowsFlow->showLoginWindow(std::move(resetEmail));
}

AskFeed& CaptureCoordinator::askFeed()
{
    return m_app.askFeed();
}

std::unique_ptr<PanelView> CaptureCoordinator::makePanelView()
{
    return m_app.m_panels->makePanelView();
}

} // namespace vantrop
