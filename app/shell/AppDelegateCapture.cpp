// The application delegate's captures: the selection and clipboard captures, the double copy, quick translate, and
// the desktop objects they use.
#include "app/ask/AskFeed.h"
#include "app/bubble/BubbleSpare.h"
#include "app/desktop/DesktopSelectionKeys.h"
#include "app/desktop/PasteBack.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/desktop/SystemPasteboard.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/DesktopIntegration.h"
#include "app/ui/Notifier.h"
#include "app/ui/Screens.h"
#include "app/ui/Speech.h"
#include "app/writebox/AutoPopConsent.h"

#include "capture/ClipboardCapture.h"
#include "capture/CopyGestures.h"
#include "capture/SelectionCopy.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/RawEnum.h"
#include "core/language/TtsClient.h"
#include "core/writing/GrammarNotesClient.h"
#include "platform/atspi/FieldReader.h"
#include "platform/speech/AudioOutput.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Clipboard.h"

#include "app/bubble/CaptureWindowController.h"
#include "app/onboarding/PermissionGuideController.h"
#include "app/ui/FloatingPanel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <atomic>

namespace vantrop {

namespace {

// The X server's default auto-repeat delay, for a keyboard whose own cannot be read. A second copy press shorter
// than the delay cannot be a held key.
constexpr std::chrono::milliseconds defaultKeyRepeatDelay{660};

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

void AppDelegate::startCapture()
{
    const Options::Capture& given = m_options.capture;
    m_clipboard =
        given.clipboard ? given.clipboard : std::shared_ptr<platform::Clipboard>(platform::makeX11Clipboard());
    m_keyboard = given.keyboard ? given.keyboard : std::shared_ptr<platform::Keyboard>(platform::makeX11Keyboard());
    m_desktopWindows =
        given.windows ? given.windows : std::shared_ptr<platform::DesktopWindows>(platform::makeX11DesktopWindows());
    m_fields = given.fields ? given.fields : std::shared_ptr<platform::FieldReader>(platform::makeAtspiFieldReader());
    m_identities = given.identities;
    if (!m_identities) {
        AppIdentities::Hooks identityHooks;
        identityHooks.windowAlive = AppIdentities::windowsAliveIn(m_desktopWindows);
        identityHooks.versionsInBackground = true;
        m_identities = std::make_shared<AppIdentities>(std::move(identityHooks));
    }

    PasteBack::Hooks pasteHooks;
    pasteHooks.isTerminal = [](const QString& identity) { return AppSettings::isTerminalEmulator(identity); };
    pasteHooks.isSelectionTerminal = [](const QString& identity) { return AppSettings::isSelectionTerminal(identity); };
    static const QString askedKey = QStringLiteral("writeBoxAskedAccessibility");
    UserDefaults* defaults = m_defaults.get();
    pasteHooks.askedAccessibility = [defaults] { return defaults->boolValue(askedKey); };
    pasteHooks.setAskedAccessibility = [defaults] { defaults->setBool(askedKey, true); };
    QPointer<AppDelegate> notifying(this);
    pasteHooks.showAccessibilityNotice = [notifying] {
        if (notifying)
            notifying->notify(L::text(QStringLiteral("paste.accessibilityOff")));
    };
    m_pasteBack =
        std::make_unique<PasteBack>(*m_clipboard, *m_keyboard, *m_desktopWindows, *m_fields, std::move(pasteHooks));

    startSpeech();
    startHotkeys();
    startAutoPop();

    m_copyGestures = std::make_unique<CopyGestures>(DoubleCopyDetector(), GrammarKeyLoan(),
                                                    m_keyboard->repeatDelay().value_or(defaultKeyRepeatDelay));
    QPointer<AppDelegate> weak(this);
    // The gate: a double copy or the lent key captures only while double copy is on and not paused.
    auto gated = [weak](bool grammar) {
        return [weak, grammar] {
            if (!weak)
                return;
            const AppSettings settings = weak->m_settings->settings();
            if (!settings.copyCopyEnabled || settings.copyCopyPaused)
                return;
            weak->captureCopied(grammar);
        };
    };
    PasteboardWatcher::Hooks hooks;
    hooks.onGesture = gated(false);
    hooks.onGrammar = gated(true);
    hooks.borrowKey = [weak](bool on) { return weak && weak->borrowKey(on); };
    hooks.applicationActive = [] { return QGuiApplication::focusWindow() != nullptr; };
    m_watcher = std::make_unique<PasteboardWatcher>(*m_clipboard, *m_keyboard, *m_copyGestures, std::move(hooks));
    updateWatcher();
}

void AppDelegate::updateWatcher()
{
    if (!m_watcher)
        return;
    const AppSettings settings = m_settings->settings();
    m_watcher->setWatching(settings.copyCopyEnabled && !settings.copyCopyPaused);
}

std::optional<platform::RunningApplication> AppDelegate::otherFrontApplication()
{
    if (!m_desktopWindows)
        return std::nullopt;
    std::optional<platform::RunningApplication> front = m_desktopWindows->activeApplication();
    if (!front || (front->pid != 0 && front->pid == QCoreApplication::applicationPid()))
        return std::nullopt;
    return front;
}

QCoro::Task<> AppDelegate::captureSelection()
{
    if (!m_clipboard || m_selectionCapturing)
        co_return; // a capture is under way: a held or repeated hot key makes one bubble
    m_selectionCapturing = true;
    m_words.start(); // the dictionary opens during the copy
    QPointer<AppDelegate> self(this);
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
        if (m_watcher)
            m_watcher->setWatching(false); // the simulated copy is no copy gesture
        std::optional<quint32> keyCode;
        if (const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(m_settings->settings().clipboardHotkey))
            keyCode = gesture->keyCode;
        auto keys = std::make_shared<DesktopSelectionKeys>(keyCode, DesktopSelectionKeys::frontOf(front->identity),
                                                           *m_keyboard, *m_clipboard, *m_pasteBack);
        QElapsedTimer copying;
        copying.start();
        QCoro::Task<SelectionCopy> pending = SelectionCopy::copy(std::move(keys));
        // The copy's keys are out: while the application answers them, the bubble's view is made ready.
        warmView(CaptureWindowSetup::standard().view);
        copy.emplace(co_await std::move(pending));
        if (!self)
            co_return;
        m_copyMs = double(copying.nsecsElapsed()) / 1e6;
        updateWatcher();
        if (copy->didCopy() && !offersPlainText(*m_clipboard) && copy->restore() && m_watcher)
            m_watcher->noteOwnWrite();
    }

    Log::info(QStringLiteral("capture.selection"), rawValue(copy->outcome()));
    if (!copy->didCopy())
        field.editable.reset(); // the clipboard shown came from elsewhere
    captureClipboard(false, field);
    if (copy->restore() && m_watcher)
        m_watcher->noteOwnWrite();
}

AppDelegate::FrontField AppDelegate::readFrontField(const platform::RunningApplication& front)
{
    FrontField found;
    // Each capture asks the application afresh: the element and its rectangle are never kept between captures.
    const platform::FieldReader::Outcome outcome = m_fields->read(front);
    found.kind = outcome.kind;
    if (outcome.kind != platform::FieldReader::Kind::field || !outcome.field)
        return found;
    found.selected = outcome.field->selection && outcome.field->selection->length > 0;
    if (const std::optional<QRect> rect = m_fields->selectionRect(*outcome.field))
        found.anchor = QRectF(*rect);
    if (found.selected)
        found.editable = front;
    return found;
}

void AppDelegate::captureCopied(bool grammar)
{
    const std::optional<platform::RunningApplication> front = otherFrontApplication();
    captureClipboard(grammar, front && m_fields ? readFrontField(*front) : FrontField{});
}

void AppDelegate::captureClipboard(bool grammar)
{
    captureClipboard(grammar, FrontField{});
}

void AppDelegate::captureClipboard(bool grammar, const FrontField& field)
{
    if (!m_clipboard)
        return;
    const std::optional<platform::RunningApplication> front = otherFrontApplication();
    std::optional<QString> appName;
    if (front && !front->name.isEmpty())
        appName = front->name;
    // Beside the text the field gave the rectangle of; at the pointer when it gave none.
    const QRectF at = field.anchor.value_or(pointerInTopLeft());

    SystemPasteboard system(*m_clipboard);
    OneReadPasteboard pasteboard(system);
    const ClipboardRead read = ClipboardCapture::read(pasteboard, words(), SystemPasteboard::isAccessDenied);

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

void AppDelegate::quickTranslate()
{
    const QRectF area = usableFrame(screenContaining(QCursor::pos()));
    const QRectF anchor(area.x() + (area.width() - 400) * 0.5, area.y() + area.height() / 10 - 4, 0, 0);
    CaptureRequest request;
    request.start = BubbleState::Input;
    request.source = CaptureSource::manual;
    request.quick = true;
    showCaptureWindow(request, anchor);
}

CaptureRequest AppDelegate::readClipboard()
{
    CaptureRequest request;
    request.start = BubbleState::Notice;
    request.source = CaptureSource::manual;
    if (!m_clipboard) {
        request.notice = L::text(QStringLiteral("capture.clipboardEmpty"));
        return request;
    }
    SystemPasteboard system(*m_clipboard);
    OneReadPasteboard pasteboard(system);
    const ClipboardRead read = ClipboardCapture::read(pasteboard, words(), SystemPasteboard::isAccessDenied);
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

void AppDelegate::startSpeech()
{
    m_synthesizer = platform::makeEspeakSynthesizer();
    m_audio = platform::makeQtAudioOutput();
    m_tts = std::make_unique<TtsClient>(*m_api);
    m_speech = std::make_unique<Speech>(m_synthesizer.get(), m_audio.get());
    SettingsStore* store = m_settings.get();
    TtsClient* tts = m_tts.get();
    m_speech->voice = [store] { return store->settings().speechVoice; };
    m_speech->synthesize = [tts](QString text, QString voice) {
        return tts->synthesize(std::move(text), std::move(voice));
    };
    QPointer<AppDelegate> weak(this);
    m_speech->cloudFailed = [weak](QString reason) {
        if (weak)
            weak->notify(L::text(QStringLiteral("speech.voiceFallback"), {{QStringLiteral("reason"), reason}}));
    };
}

void AppDelegate::stopCapture()
{
    if (m_quickTranslateObserver) {
        NotificationCenter::defaultCenter().removeObserver(m_quickTranslateObserver);
        m_quickTranslateObserver = 0;
    }
    if (m_watcher)
        m_watcher->setWatching(false);
    // The screenshot's overlays, the writing box, the card and the capture windows go before the engine that draws
    // them.
    delete m_autoPopConsent.data();
    delete m_permissionGuide.data();
    m_autoPop.reset();
    m_writeBox.reset();
    if (m_screenshot) {
        m_screenshot->end(std::nullopt);
        delete m_screenshot.data();
    }
    m_bubbleSpare.reset();
    const QList<QPointer<CaptureWindowController>> open = m_captureWindows;
    for (const QPointer<CaptureWindowController>& window : open)
        if (window)
            window->close();
    for (const QPointer<CaptureWindowController>& window : open)
        delete window.data();
    m_captureWindows.clear();
}

void AppDelegate::showCaptureWindow(const CaptureRequest& request, const QRectF& anchor)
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
    if (m_api->isSignedIn())
        spawnOnMain(this,
                    [this]() -> QCoro::Task<> { co_await syncIfDue(SyncTrigger::activate, std::chrono::seconds(30)); });
}

// Logs "bubble.drawn" once the first frame that shows the window's answer (or its input or notice) is on screen: the
// time since the request was in hand, the simulated copy's when there was one, and the steps' shares in between:
// close (the bubbles before it closed), build (the window and its view made), present (shown and its work started),
// answer (until the answer is in the model), sync (until the scene graph took it) and draw (until that frame was
// swapped).
void AppDelegate::logWhenDrawn(CaptureWindowController& window, std::shared_ptr<DrawTrace> progress,
                               std::optional<double> copyMs)
{
    CaptureViewModel* model = &window.model();
    FloatingPanel* panel = &window.panel();
    auto ready = [progress, model] {
        int expected = 0;
        if (model->state() != BubbleState::Translating && progress->step.compare_exchange_strong(expected, 1))
            progress->answerNs.store(progress->since.nsecsElapsed());
    };
    ready();
    connect(model, &CaptureViewModel::stateChanged, panel, ready);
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
            if (progress->step.load() == 3 && m_bubbleSpare)
                m_bubbleSpare->prepareSoon();
        },
        Qt::QueuedConnection);
}

bool AppDelegate::closeUnpinnedBubbles()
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

void AppDelegate::captureWindowDidClose(CaptureWindowController& window)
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
    m_askFeed->windowClosed(closed);
    window.deleteLater();
}

platform::Clipboard& AppDelegate::clipboard()
{
    return *m_clipboard;
}

PasteboardWatcher& AppDelegate::watcher()
{
    return *m_watcher;
}

Speech& AppDelegate::speech()
{
    return *m_speech;
}

GrammarNotesSource& AppDelegate::grammarNotes()
{
    if (!m_grammarNotes)
        m_grammarNotes = std::make_unique<GrammarNotesClient>(*m_api);
    return *m_grammarNotes;
}

TranslateService& AppDelegate::translator()
{
    return *m_translator;
}

ExpressService& AppDelegate::expresser()
{
    return *m_expresser;
}

void AppDelegate::openAccessibilitySettings()
{
    if (!openPrivacySettings())
        Log::info(QStringLiteral("settings.privacy"), QStringLiteral("no settings application"));
}

} // namespace vantrop
