/*
 * Shows a capture as a floating bubble and keeps that panel alive, placed and sized until it
 * closes or becomes the sidebar. makePanel must come first: the rest uses the panel, and it wires
 * model, theme and language changes to scheduleLayout, which gathers them into one layoutBubble.
 * Work starts in startWork, load or a tab change and goes to the grammar or the translation tab,
 * depending on the model's tab. Presses outside and lost focus both end in dismissFromOutside.
 * Delayed steps check again that the window is still open or this mode still active, since either
 * may change while they wait.
 */
#include "app/bubble/BubbleController.h"

#include "app/bubble/AskCards.h"
#include "app/bubble/AskFeedTab.h"
#include "app/bubble/BubbleSpare.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/ExplainTab.h"
#include "app/bubble/FollowupBox.h"
#include "app/bubble/SidebarController.h"
#include "app/bubble/TranslateTab.h"

#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureGrammar.h"
#include "app/bubble/GrammarTab.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/notes/GrammarNotesModel.h"
#include "app/ui/Appearance.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/LanguageWatch.h"
#include "app/ui/Palette.h"
#include "app/ui/Screens.h"
#include "app/ui/SidebarWindow.h"
#include "app/ui/Speech.h"
#include "app/ui/UiModule.h"
#include "app/ui/UsageModeState.h"
#include "capture/Placement.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/language/ExpressService.h"
#include "core/language/NativeText.h"
#include "core/language/TranslateService.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/x11/X11Window.h"

#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <typeinfo>

namespace vantrop {

namespace {

QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

} // namespace

// The host may be null, so the saves and the gestures that need it test m_host first.
BubbleController::BubbleController(CaptureWindowController& window)
    : m_window(window), m_host(window.host()), m_model(&window.model())
{}

// A panel prepared earlier is taken over as it stands, otherwise one is built here. The handlers
// and connections below are made the same way for both.
void BubbleController::makePanel(QQmlEngine& engine, std::unique_ptr<FloatingPanel> prepared)
{
    if (prepared) {
        m_panel = std::move(prepared);
        m_panel->setTitle(localized("bubble.aria")); // the interface language may have changed since
    } else {
        m_panel = makeBubblePanel(&engine, m_model, m_metrics, m_window.setup().view);
    }
    // The two handlers are plain closures, which Qt does not disconnect when this object goes, so
    // they hold it through a guarded pointer.
    QPointer<BubbleController> self(this);
    m_panel->onEscape = [self] {
        if (self) {
            self->m_window.close();
        }
    };
    m_panel->onResignKey = [self] {
        if (self) {
            self->resignedKey();
        }
    };
    // The focus back in the panel ends a pending resignation.
    connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
        // resignedKey remembers the number it set; raising it here makes its delayed check find a
        // different one and do nothing.
        if (m_panel->isActive()) {
            ++m_resignSeq;
        }
    });
    // A new interface language: the window's name, and a new layout for the new texts.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, [this] {
        if (!m_window.isClosed()) {
            m_panel->setTitle(localized("bubble.aria"));
            // The bubble takes the focus when it is shown (it is the key window), so the window manager maps it focused
            // instead of being asked to move the focus right after mapping it elsewhere.
            m_panel->setProperty("_q_showWithoutActivating", false);
            scheduleLayout();
        }
    });
    connect(m_model, &CaptureViewModel::isPinnedChanged, this, [this] { pinChanged(m_model->isPinned()); });
    connect(m_panel.get(), &QWindow::xChanged, this, &BubbleController::panelMoved);
    connect(m_panel.get(), &QWindow::yChanged, this, &BubbleController::panelMoved);

    // Without a root object the bubble goes on working with no content: measure then answers the
    // metrics' width and a height of 0.
    m_root = m_panel->rootObject();
    if (!m_root) {
        Log::warn(QStringLiteral("bubble.view"), QStringLiteral("errors=%1").arg(m_panel->errors().size()));
    } else {
        connect(m_root, &QQuickItem::implicitHeightChanged, this, &BubbleController::scheduleLayout);
        connect(m_root, &QQuickItem::implicitWidthChanged, this, &BubbleController::scheduleLayout);
    }
    // Every change of the model may change the bubble's size.
    for (auto signal : {&CaptureViewModel::stateChanged, &CaptureViewModel::normalizedTextChanged}) {
        connect(m_model, signal, this, &BubbleController::scheduleLayout);
    }
    for (auto signal : {&CaptureAnswer::translationChanged, &CaptureAnswer::errorChanged,
                        &CaptureAnswer::clippedLengthChanged, &CaptureAnswer::isExpressChanged}) {
        connect(m_model->answer(), signal, this, &BubbleController::scheduleLayout);
    }
    // The card colour that layoutBubble passes to cutToCard depends on the appearance, so a new
    // theme needs a layout even when no size changes.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &BubbleController::scheduleLayout);
    for (auto signal : {&GrammarModel::phaseChanged, &GrammarModel::modeChanged, &GrammarModel::checkChanged}) {
        connect(m_model->grammar(), signal, this, &BubbleController::scheduleLayout);
    }
    connect(m_model->followup()->current(), &FollowupThreadState::viewChanged, this, &BubbleController::scheduleLayout);
    connect(m_model->asks(), &CaptureAsks::asksChanged, &m_window.askFeed(), &AskFeedTab::watchLastAsk);
    // The reaction waits for a later turn of the event loop. Until then m_tabChangeQueued tells
    // startCheck that a check is already on its way, so the text is not checked twice.
    connect(m_model, &CaptureViewModel::tabChanged, this, [this] {
        m_tabChangeQueued = true;
        m_window.setup().schedule(std::chrono::milliseconds(0), this, [this] {
            m_tabChangeQueued = false;
            bubbleTabChanged();
        });
    });
}

// The handlers are taken off before the members go, so a panel that loses the focus while it is
// being destroyed cannot call back into a half-destroyed controller.
BubbleController::~BubbleController()
{
    stopClickWatch();
    if (m_panel) {
        m_panel->onEscape = nullptr;
        m_panel->onResignKey = nullptr;
    }
}

// True while this is the window's active mode. It says nothing about the panel being visible,
// which mouseDownElsewhere tests separately.
bool BubbleController::shown() const
{
    return &m_window.activeMode() == this;
}

std::optional<QRectF> BubbleController::frame() const
{
    return QRectF(m_panel->geometry());
}

// The handlers go before the panel hides: hiding takes the focus away, which would otherwise count
// as the user leaving the bubble.
void BubbleController::shut()
{
    m_window.translateTab().dropPendingEdit();
    stopClickWatch();
    m_panel->onEscape = nullptr;
    m_panel->onResignKey = nullptr;
    m_panel->hide();
    m_panel->close();
}

void BubbleController::load(const CaptureRequest& request)
{
    // A bubble on the grammar tab checks the new text instead of translating it.
    const bool grammarRun = m_model->tab() == BubbleTab::Grammar;
    // The tab was read before this call, so the capture is applied for the same kind of work that
    // is started below.
    m_window.applyCapture(request, grammarRun);
    if (grammarRun) {
        m_window.grammarTab().checkGrammar(false);
    } else {
        m_window.translateTab().translate();
    }
}

void BubbleController::resume()
{
    startWork();
}

// Restarts only work that stopped for want of a session. The open tab decides which: on the
// grammar tab its phase is looked at, and a translation that also waits is not started from here.
void BubbleController::signedIn()
{
    if (m_model->tab() == BubbleTab::Grammar) {
        if (m_model->grammar()->phase() == GrammarModel::Phase::NeedLogin) {
            m_window.grammarTab().checkGrammar(false);
        }
        return;
    }
    if (m_model->state() == BubbleState::NeedLogin) {
        m_window.translateTab().translate();
    }
}

// The order matters. The anchor and the screen are read while the panel is still up, and the
// sidebar becomes the active mode before the panel hides, so resignedKey sees shown() false and
// ignores the loss of focus.
void BubbleController::expand(MainTab tab)
{
    m_window.askFeed().moveQuickAsksToFeed();
    SidebarController& sidebar = m_window.sidebar();
    // A bubble the user has moved has no anchor any more (panelMoved), so its present geometry
    // stands in.
    sidebar.setBubbleAnchor(m_anchor ? m_anchor : std::optional<QRectF>(QRectF(m_panel->geometry())));
    QScreen* screen = m_panel->isVisible() ? m_panel->screen() : nullptr;
    if (!screen) {
        screen = screenContaining(m_window.setup().pointer ? m_window.setup().pointer() : QPointF());
    }
    stopClickWatch();
    m_window.enter(sidebar);
    m_panel->hide();
    sidebar.openSidebarWindow(screen, tab);
}

void BubbleController::escape()
{
    m_window.close();
}

// Metrics come before the layout, which measures with them, and the layout before show, so the
// panel appears in its final place and size. The click watch starts last, once there is a panel to
// be outside of.
void BubbleController::present(bool animated)
{
    if (m_window.isClosed()) {
        return;
    }
    // A bubble already placed but without an anchor was moved by the user and keeps its place.
    // Otherwise the pointer becomes a rectangle of no width and height 18: a pointer at (400, 300)
    // gives a bottom left corner at (400, 318), which leaves room for the line being pointed at.
    if (!m_anchor && !m_placed) {
        // A bubble without the text's rectangle stands at the pointer.
        m_anchor =
            QRectF(m_window.setup().pointer ? m_window.setup().pointer() : QPointF(QCursor::pos()), QSizeF(0, 18));
    }
    refreshMetrics();
    layoutBubble();
    const bool fade = animated && m_window.setup().fades && m_window.setup().fades();
    // Set before show, or a bubble that fades in would flash at full opacity first. Without a fade
    // it goes back to 1 in case an earlier one left it lower.
    m_panel->setOpacity(fade ? 0 : 1);
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
    if (fade) {
        fadeIn();
    }
    startClickWatch();
}

void BubbleController::fadeIn()
{
    auto* animation = new QPropertyAnimation(m_panel.get(), "opacity", this);
    animation->setDuration(int(fadeDuration.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Both control points lie at full height, so the opacity rises steeply at first and then eases
    // into 1.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.16, 1), QPointF(0.3, 1), QPointF(1, 1));
    animation->setEasingCurve(curve);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The monitor is made once and kept for later starts. If it cannot start, m_watchingClicks stays
// false, so the next present tries again; until then only the loss of focus can dismiss the bubble
// from outside.
void BubbleController::startClickWatch()
{
    if (m_watchingClicks) {
        return;
    }
    if (!m_clickMonitor && m_window.setup().makeClickMonitor) {
        m_clickMonitor = m_window.setup().makeClickMonitor();
    }
    if (!m_clickMonitor) {
        return;
    }
    QPointer<BubbleController> self(this);
    if (!m_clickMonitor->start([self](QPoint point) {
            if (self) {
                self->mouseDownElsewhere(QPointF(point));
            }
        })) {
        Log::warn(QStringLiteral("bubble.clicks"), QStringLiteral("unavailable"));
        return;
    }
    m_watchingClicks = true;
}

void BubbleController::stopClickWatch()
{
    // The flag is set only after a successful start, so the monitor is not null here, and a second
    // stop does nothing.
    if (m_watchingClicks) {
        m_watchingClicks = false;
        m_clickMonitor->stop();
    }
}

void BubbleController::startWork()
{
    if (!startCheck()) {
        startTranslation();
    }
}

// The answer tells whether the grammar tab is open, not whether a check was started. It is true
// even when the check is left to a queued tab change or a notice is showing, so that startWork
// does not translate instead.
bool BubbleController::startCheck()
{
    if (m_window.isClosed() || m_model->tab() != BubbleTab::Grammar) {
        return false;
    }
    // A queued tab change checks the text and focuses the input itself.
    if (!m_tabChangeQueued && m_model->state() != BubbleState::Notice) {
        m_window.grammarTab().checkGrammar(false);
        m_window.grammarTab().focusGrammarInput(3);
    }
    return true;
}

void BubbleController::startTranslation()
{
    if (m_window.isClosed() || m_model->tab() == BubbleTab::Grammar) {
        return;
    }
    // The state already announces a translation when the text is ready for one. In other states,
    // such as waiting for input, there is nothing to start.
    if (m_model->state() == BubbleState::Translating) {
        m_window.translateTab().translate();
    }
}

// Until that time an attempt to dismiss from outside brings the bubble back to the front instead
// of closing it. With the clock at 1000 ms and a duration of 300 ms, a press at 1299 raises it and
// one at 1300 closes it.
void BubbleController::settleFor(std::chrono::milliseconds duration)
{
    m_settlingUntil = m_window.setup().clock() + duration;
}

// The common end of a press outside and of lost focus. A pinned bubble stays, and so does one
// waiting for sign-in, because the sign-in window necessarily takes the focus.
void BubbleController::dismissFromOutside()
{
    if (m_window.isClosed() || !shown() || m_model->isPinned() || m_window.awaitingLogin()) {
        return;
    }
    if (m_window.setup().clock() < m_settlingUntil) {
        QPointer<BubbleController> self(this);
        // Raised in a later turn, after the event that took the focus has been dealt with. The
        // window may close or change mode in between, hence the second check.
        m_window.setup().schedule(std::chrono::milliseconds(0), this, [self] {
            if (self && !self->m_window.isClosed() && self->shown()) {
                self->m_panel->raise();
                self->m_panel->requestActivate();
            }
        });
        return;
    }
    m_window.close();
}

void BubbleController::mouseDownElsewhere(QPointF point)
{
    if (m_window.isClosed() || !shown() || !m_panel->isVisible()) {
        return;
    }
    // Half open like the screens: the pixel right of or below a frame is outside it.
    const auto within = [&point](const QRectF& frame) {
        // A frame with left 100 and width 200 holds x from 100 to just under 300; a press at 300
        // is outside.
        return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top() &&
               point.y() < frame.top() + frame.height();
    };
    if (within(QRectF(m_panel->geometry()))) {
        return;
    }
    // A press on another window of ours (a toast, a message, another card) is not one outside.
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        // A window of ours at opacity 0 cannot be seen, so a press at its place counts as one on
        // whatever lies beneath.
        if (window != m_panel.get() && window->isVisible() && window->opacity() > 0 &&
            within(QRectF(window->frameGeometry()))) {
            return;
        }
    }
    dismissFromOutside();
}

// Focus may leave for a moment and come back, so nothing closes until resignGrace has passed. If
// this loss takes number 5 and the focus returns, the number becomes 6 and the delayed check finds
// 5 outdated. After two losses in a row only the later check can act.
void BubbleController::resignedKey()
{
    if (m_window.isClosed() || !shown()) {
        return;
    }
    const quint64 seq = ++m_resignSeq;
    QPointer<BubbleController> self(this);
    m_window.setup().schedule(resignGrace, this, [self, seq] {
        if (self && self->m_resignSeq == seq && !self->m_panel->isActive()) {
            self->dismissFromOutside();
        }
    });
}

// Runs a turn after the tab changed, so the mode and the window are checked anew. The metrics are
// refreshed first because the grammar tab asks for a wider bubble.
void BubbleController::bubbleTabChanged()
{
    if (m_window.isClosed() || !shown()) {
        return;
    }
    refreshMetrics();
    if (m_model->tab() == BubbleTab::Grammar) {
        m_window.translateTab().dropPendingEdit();
        m_window.grammarTab().checkGrammar(false);
        m_window.grammarTab().focusGrammarInput(3);
    } else {
        // Coming back from the grammar tab translates only a text that differs from the last one
        // translated. Switching to and fro over the same text makes no new request, and a text
        // still being typed or a notice is left alone.
        const BubbleState state = m_model->state();
        if (!m_model->normalizedText().isEmpty() && state != BubbleState::Input && state != BubbleState::Notice &&
            m_model->normalizedText() != m_window.translateTab().translatedText()) {
            m_window.translateTab().translate();
        }
    }
    m_model->followup()->sync();
}

// Returns without a message when there is nothing to save, the text is over the limit (counted in
// UTF-16 units) or a save is under way. The saving flag is set before the coroutine starts, so a
// second press finds it set.
void BubbleController::save()
{
    if (!m_model->derived()->canSave() || m_model->normalizedText().size() > CaptureViewModel::saveLimit ||
        m_model->saving()->isSaving() || !m_host) {
        return;
    }
    // Where the window is as the save is asked for: its message shows there should the window go meanwhile.
    const QRectF frame = m_window.currentFrame();
    m_model->saving()->setSaving(true);
    QPointer<BubbleController> self(this);
    // Copied out because the coroutine still needs the host for its message after this controller
    // may have gone. The host must outlive the save.
    CaptureHost* host = m_host;
    spawnOnMain(this, [self, host, frame] { return runSave(self, host, false, frame); });
}

void BubbleController::quickSave()
{
    if (!m_model->derived()->showsResultActions() ||
        m_model->normalizedText().size() > CaptureViewModel::quickSaveLimit || m_model->saving()->isSaving() ||
        !m_host) {
        return;
    }
    // Where the window is as the save is asked for: its message shows there should the window go meanwhile.
    const QRectF frame = m_window.currentFrame();
    m_model->saving()->setSaving(true);
    QPointer<BubbleController> self(this);
    CaptureHost* host = m_host;
    spawnOnMain(this, [self, host, frame] { return runSave(self, host, true, frame); });
}

// Static in effect: what it needs comes by value and lives in the coroutine's frame. After the
// co_await the controller may be gone, so self is tested again before each use.
QCoro::Task<> BubbleController::runSave(QPointer<BubbleController> self, CaptureHost* host, bool quick, QRectF frame)
{
    if (!self) {
        co_return;
    }
    CaptureViewModel& model = *self->m_model;
    // The texts are copied before the wait, so edits made while the save runs do not change what
    // is saved.
    QString saved = model.normalizedText();
    std::optional<QString> translation = model.answer()->translation();
    std::optional<QString> type = model.answer()->termType();
    const ExpressModel& card = *model.express();
    // For an express result the roles are swapped: the best phrase is what gets saved, and the
    // text the user asked about becomes its translation. A quick save keeps the bubble's own text.
    if (!quick && model.answer()->isExpress() && card.best()) {
        saved = card.best()->best;
        translation = card.askedText();
        type = card.best()->termType;
    }
    std::exception_ptr failure;
    SaveResult result;
    try {
        if (quick) {
            result = co_await host->quickSave(saved);
        } else {
            result = co_await host->saveToLibrary(saved, translation, type);
        }
    } catch (...) {
        // Kept for later, so that the saving flag is cleared below on success and failure alike.
        failure = std::current_exception();
    }
    if (self) {
        self->m_model->saving()->setSaving(false);
        // The window may have moved during the save. If it has gone, the frame taken when the save
        // was asked for is used.
        frame = self->m_window.currentFrame();
    }
    if (failure) {
        // A cancelled save ends without a message, since nothing failed that the user should hear
        // of.
        if (!holds<CancellationError>(failure)) {
            const QString error = failureText(failure, localized("error.unknown"));
            host->showSnack(
                localized(quick ? "snack.quickSaveFailed" : "snack.saveFailed", {{QStringLiteral("error"), error}}),
                frame);
        }
        co_return;
    }
    // Queued is tested first, so a quick save that was queued says so instead of claiming to be
    // saved.
    const QString message = localized(result.queued ? "snack.queued" : quick ? "snack.quickSaved" : "snack.saved");
    if (self) {
        self->showSaveMessage(message, result);
    } else {
        host->announceSave(result, message, frame);
    }
}

// The frame is read before the window closes, so the message appears where the bubble stood. A
// pinned bubble, or a window that is now the sidebar, stays open.
void BubbleController::showSaveMessage(const QString& message, const SaveResult& result)
{
    const QRectF anchor = m_window.currentFrame();
    if (!m_model->isPinned() && shown()) {
        m_window.close();
    }
    if (m_host) {
        m_host->announceSave(result, message, anchor);
    }
}

BubbleActions BubbleController::bubbleActions()
{
    QPointer<BubbleController> weak(this);
    // Turns a method without arguments into a closure that does nothing once the controller is
    // gone.
    const auto alive = [weak](void (BubbleController::*operation)()) {
        return [weak, operation] {
            if (weak) {
                (weak.data()->*operation)();
            }
        };
    };
    BubbleActions actions;
    actions.speak = [weak] {
        if (weak && weak->m_host) {
            spawnOnMain(weak->m_host->speech().speak(weak->m_model->normalizedText()));
        }
    };
    actions.copy = [weak] {
        if (weak) {
            weak->m_window.copyText(weak->m_model->normalizedText());
        }
    };
    actions.togglePin = [weak] {
        if (weak) {
            weak->m_model->setPinned(!weak->m_model->isPinned());
        }
    };
    actions.close = [weak] {
        if (weak) {
            weak->m_window.close();
        }
    };
    // A grammar result or the English of a native-language text is explained; anything else continues in the
    // sidebar as it is.
    actions.expand = [weak] {
        // explainFromBubble answers true when it has taken the text over itself; only otherwise
        // does the text move on to the sidebar.
        if (!weak || weak->m_window.isClosed() || weak->m_window.explainTab().explainFromBubble()) {
            return;
        }
        if (weak->m_window.sidebar().shown()) {
            weak->m_window.expand(MainTab::explain);
        } else if (weak->m_host) {
            weak->m_host->openInSidebar(weak->m_window);
        }
    };
    actions.maximize = [weak] {
        if (weak) {
            weak->m_window.askFeed().maximize();
        }
    };
    actions.translate = [weak] {
        if (weak) {
            weak->m_window.translateTab().translate();
        }
    };
    actions.retry = [weak] {
        if (weak) {
            weak->m_window.translateTab().translate();
        }
    };
    actions.edited = [weak] {
        if (weak) {
            weak->m_window.translateTab().textEdited();
        }
    };
    actions.login = [weak] {
        if (weak) {
            weak->m_window.showLoginWindow();
        }
    };
    actions.save = alive(&BubbleController::save);
    actions.quickSave = alive(&BubbleController::quickSave);
    actions.retake = [weak] {
        if (weak) {
            // Copied out first: closing the window may destroy this controller, and the guarded
            // pointer would then lead nowhere.
            CaptureHost* host = weak->m_host;
            weak->m_window.close();
            if (host) {
                host->startScreenshot(150, nullptr);
            }
        }
    };
    actions.openSystemSettings = [weak] {
        if (weak && weak->m_host) {
            weak->m_host->openAccessibilitySettings();
        }
    };
    actions.selectTab = [weak](BubbleTab tab) {
        if (weak) {
            weak->m_model->setTab(tab);
        }
    };
    actions.copyEnglish = [weak] {
        // With no translation yet the clipboard keeps what it holds.
        if (weak && !weak->m_model->answer()->translationText().isEmpty()) {
            weak->m_window.copyText(weak->m_model->answer()->translationText());
        }
    };
    actions.setScene = [weak](WriteScene scene) {
        if (weak) {
            weak->m_window.grammarTab().setGrammarScene(scene);
        }
    };
    actions.grammar.run = [weak] {
        if (weak) {
            weak->m_window.grammarTab().runGrammar();
        }
    };
    actions.grammar.retry = [weak] {
        if (weak) {
            weak->m_window.grammarTab().checkGrammar(true);
        }
    };
    actions.grammar.setMode = [weak](WriteMode mode) {
        if (weak) {
            weak->m_window.grammarTab().setGrammarMode(mode);
        }
    };
    actions.grammar.copyBack = [weak] {
        if (weak) {
            weak->m_window.grammarTab().copyGrammarBack();
        }
    };
    actions.grammar.replace = [weak] {
        if (weak) {
            weak->m_window.grammarTab().replaceGrammar();
        }
    };
    actions.grammar.explain = [weak] {
        if (weak) {
            weak->m_window.explainTab().explainGrammar(0, true);
        }
    };
    actions.grammar.ask = [weak](int change) {
        if (weak) {
            weak->m_window.explainTab().askAboutChange(change);
        }
    };
    actions.grammar.askSentence = [weak](QList<int> changes) {
        if (weak) {
            weak->m_window.explainTab().askAboutChanges(std::move(changes));
        }
    };
    actions.grammar.keep = [weak](QList<int> indices) {
        if (weak) {
            weak->m_window.grammarTab().keepChanges(std::move(indices));
        }
    };
    actions.grammar.saveSentence = [weak](WriteGroup group) {
        if (weak) {
            weak->m_window.grammarTab().saveSentence(group);
        }
    };
    // These copy closures set above. Placed before those assignments they would copy empty
    // functions, and the card's buttons would do nothing.
    actions.grammar.login = actions.login;
    actions.grammar.close = actions.close;
    actions.followup = m_window.followups().followupActions();
    actions.ask = m_window.askCards().askCardActions();
    actions.express.speak = [weak](const QString& spoken) {
        if (weak && weak->m_host) {
            spawnOnMain(weak->m_host->speech().speak(spoken));
        }
    };
    actions.express.copy = [weak](const QString& copied) {
        if (weak) {
            weak->m_window.copyText(copied);
        }
    };
    actions.express.saveBest = [weak] {
        if (weak) {
            weak->m_window.translateTab().saveExpressBest();
        }
    };
    actions.express.save = [weak](const QUuid& id) {
        if (weak) {
            weak->m_window.translateTab().saveExpressLine(id);
        }
    };
    return actions;
}

// Works out the size limits from the text's length and the usable area of the screen that holds
// the anchor, or the pointer when there is none.
void BubbleController::refreshMetrics()
{
    if (m_window.isClosed()) {
        return;
    }
    const QPointF point =
        m_anchor ? m_anchor->bottomLeft() : (m_window.setup().pointer ? m_window.setup().pointer() : QPointF());
    const QRectF usable = usableFrame(screenContaining(point));
    BubbleMetrics metrics = BubbleMetrics::make(int(m_model->normalizedText().size()), usable.width(), usable.height());
    // The roomy width is a lower limit here: metrics that are already wider keep their width.
    if (m_model->quick() || m_model->answer()->isExpress() || m_model->tab() == BubbleTab::Grammar) {
        metrics.width = std::max(metrics.width, BubbleMetrics::roomyWidth);
    }
    // squeeze may have changed m_metrics to fit an earlier content. The comparison then fails, and
    // the unsqueezed limits come back for the next layout to start from.
    if (metrics == m_metrics) {
        return;
    }
    m_metrics = metrics;
    applyMetrics();
}

void BubbleController::applyMetrics()
{
    if (m_root) {
        m_root->setProperty("metrics", QVariant::fromValue(m_metrics));
    }
}

QSizeF BubbleController::measure()
{
    if (!m_root) {
        return {m_metrics.width, 0};
    }
    // Laid out first, shown or not: a new width (the grammar tab's) changes the height it wraps to before the next
    // frame would.
    layOutNow(*m_root);
    return {m_root->implicitWidth(), m_root->implicitHeight()};
}

// Many changes in one turn lead to a single layout: the first queues it and the others find the
// flag set.
void BubbleController::scheduleLayout()
{
    if (m_layoutQueued || m_window.isClosed()) {
        return;
    }
    m_layoutQueued = true;
    QPointer<BubbleController> self(this);
    m_window.setup().schedule(std::chrono::milliseconds(0), this, [self] {
        if (self) {
            // Cleared before the work, so a change caused by the sync or the layout itself can
            // queue another round instead of being lost.
            self->m_layoutQueued = false;
            // Every change may change what the follow-up questions are about.
            self->m_model->followup()->sync();
            self->layoutBubble();
        }
    });
}

// Measures the content, squeezes it into the screen's usable height, then places the panel. With
// an anchor the place is worked out afresh from the text's rectangle; without one the bubble stays
// where it is as far as it fits.
void BubbleController::layoutBubble()
{
    if (m_window.isClosed() || !shown()) {
        return;
    }
    QScreen* screen = m_anchor ? screenContaining(m_anchor->bottomLeft()) : m_panel->screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRectF usable = usableFrame(screen);
    const QSizeF fitting = measure();
    const QSizeF size = squeeze(fitting.width(), fitting.height(), usable.height() - screenSlack);
    QPointF origin;
    if (m_anchor) {
        origin = Placement::cardOrigin(*m_anchor, size, usable, placementMargin);
    } else {
        const QRectF frame(m_panel->geometry());
        // Only the vertical place may change, and only upwards. With a usable bottom of 1080, a
        // margin of 10 and a height of 400 the top is at most 670: a bubble at 700 moves to 670,
        // one at 500 stays.
        origin = QPointF(frame.x(), std::min(frame.y(), usable.bottom() - placementMargin - size.height()));
    }
    // The size is rounded up, so a content 300.2 wide gets 301 pixels and is not cut at the edge.
    const QRect frame(QPoint(qRound(origin.x()), qRound(origin.y())),
                      QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
    // Two guards keep panelMoved from taking this for a move by the user: m_placing covers signals
    // sent during setGeometry, and the list of positions covers reports that arrive later. Both
    // must be in place before the geometry is set.
    m_placing = true;
    m_placedAt.append(frame.topLeft());
    // Only the newest positions are kept, so the list stays short however often the bubble is laid
    // out.
    while (m_placedAt.size() > placementsKept) {
        m_placedAt.removeFirst();
    }
    m_placed = true;
    m_panel->setGeometry(frame);
    m_placing = false;
    m_window.noteFrame(QRectF(frame));
    const qreal radius = m_root ? m_root->property("cardRadius").toReal() : 0;
    m_panel->cutToCard(QRectF(QPointF(0, 0), QSizeF(frame.size())), radius,
                       Palette::card.resolve(Theme::shared().appearance()));
}

// Each set of metrics to try is written to the root object and measured there, because only the
// laid out content knows how high it wraps at a given width.
QSizeF BubbleController::squeeze(qreal width, qreal height, qreal available)
{
    const BubbleMetrics before = m_metrics;
    const QSizeF size = squeezeMetrics(m_metrics, QSizeF(width, height), available, [this](const BubbleMetrics& m) {
        if (m_root) {
            m_root->setProperty("metrics", QVariant::fromValue(m));
        }
        return measure();
    });
    // The trials above wrote their own values to the root object, so changed metrics are applied
    // once more to leave it with the ones kept.
    if (m_metrics != before) {
        applyMetrics();
    }
    return size;
}

// Finds moves made by the user. Moves before the first placement and those made by layoutBubble
// are ignored.
void BubbleController::panelMoved()
{
    if (m_placing || m_window.isClosed() || !m_placed) {
        return;
    }
    // The window manager reports our own moves later, each at a position we asked for.
    if (m_placedAt.contains(m_panel->position())) {
        return;
    }
    // From here on the bubble belongs where the user put it: without an anchor later layouts keep
    // its corner. The old positions are forgotten too, or dragging it back to one of them would
    // pass for a move of our own.
    m_anchor.reset();
    m_placedAt.clear();
    m_window.noteFrame(QRectF(m_panel->geometry()));
}

// A pinned bubble is shown on all desktops, so it stays in view when the user switches; unpinning
// ends that.
void BubbleController::pinChanged(bool pinned)
{
    if (!m_window.isClosed()) {
        platform::X11Window::setOnAllDesktops(*m_panel, pinned);
    }
}

} // namespace vantrop
