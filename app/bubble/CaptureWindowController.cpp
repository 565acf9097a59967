/*
 * Builds one capture window and passes its work to the mode on screen, the bubble at first. The
 * constructor takes over a model and panel built ahead, or makes them, and wires the gestures
 * before the view exists. The caller then uses present() and startWork(), while load() and
 * reload() bring later captures into the same model. The modes and tabs reach each other through
 * this controller and share its model, host and last frame. close() sets a flag for good, and
 * loading, expanding and sign-in handling return early once it is set.
 */
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/TranslateTab.h"

#include "app/ask/SidebarState.h"
#include "app/bubble/AskCards.h"
#include "app/bubble/AskFeedTab.h"
#include "app/bubble/BubbleController.h"
#include "app/bubble/BubbleSpare.h"
#include "app/bubble/ExplainTab.h"
#include "app/bubble/FollowupBox.h"
#include "app/bubble/GrammarTab.h"
#include "app/bubble/SidebarController.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/ui/Appearance.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Screens.h"
#include "app/ui/UiModule.h"
#include "app/ui/UsageModeState.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/x11/X11Window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimer>

namespace vantrop {

namespace {

QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

} // namespace

// Leaves the engine and the prepared bubble unset, so a window made with this setup builds both
// itself.
CaptureWindowSetup CaptureWindowSetup::standard()
{
    CaptureWindowSetup setup;
    setup.schedule = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
        // The overload with a context object drops the work when that object is destroyed first.
        QTimer::singleShot(delay, context, std::move(work));
    };
    setup.makeClickMonitor = [] { return platform::makeX11ClickMonitor(); };
    // Asked anew on each call, so a compositor or animation setting that changes later is
    // respected.
    setup.fades = [] { return platform::X11Window::compositing() && !Theme::shared().reduceMotion(); };
    setup.pointer = [] { return QPointF(QCursor::pos()); };
    return setup;
}

// The initialisers rely on the declaration order in the header: the setup comes before the
// prepared bubble, which is asked from it, and that before the model, which may be released from
// it. The tabs are created while there is no active mode yet, so their constructors must not ask
// for mode() or currentFrame().
CaptureWindowController::CaptureWindowController(const CaptureRequest& request, CaptureHost& host,
                                                 CaptureWindowSetup setup, QObject* parent)
    : QObject(parent), m_host(&host), m_setup(std::move(setup)),
      m_prepared(m_setup.prepared ? m_setup.prepared(request) : std::nullopt),
      m_model(m_prepared ? m_prepared->model.release() : new CaptureViewModel(request, &host.defaults())),
      m_sidebarState(new SidebarState(this)), m_sidebar(std::make_unique<SidebarController>(*this)),
      m_translateTab(std::make_unique<TranslateTab>(*this)), m_grammarTab(std::make_unique<GrammarTab>(*this)),
      m_followups(std::make_unique<FollowupBox>(*this)), m_askFeed(std::make_unique<AskFeedTab>(*this)),
      m_askCards(std::make_unique<AskCards>(*this)), m_explainTab(std::make_unique<ExplainTab>(*this))
{
    Q_ASSERT(isMainThread());
    // A model released from the prepared bubble has no owner until this line.
    m_model->setParent(this);
    if (!m_setup.schedule) {
        m_setup.schedule = CaptureWindowSetup::standard().schedule;
    }
    if (!m_setup.clock) {
        m_setup.clock = systemMonotonicClock();
    }
    QQmlEngine* engine = m_setup.engine;
    if (!engine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_ownEngine);
        engine = m_ownEngine.get();
    }
    m_model->saving()->setKeepsLibrary(UsageModeState::shared().isLearning());
    m_sidebar->refreshSignedOut();
    m_bubble = std::make_unique<BubbleController>(*this);
    // From here on mode() and currentFrame() can be used; both dereference the active mode.
    m_active = m_bubble.get();
    m_model->setActions(m_bubble->bubbleActions());
    m_followups->wireFollowup();
    m_bubble->makePanel(*engine, m_prepared ? std::move(m_prepared->panel) : nullptr);
    // Model and panel have both been handed over, so only an empty holder is left to drop.
    m_prepared.reset();
    watchScreens(this, [this] { screensChanged(); });
    // Activated again, the sidebar goes back to its edge.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            screensChanged();
    });
}

// Defined here because the owned modes and tabs are only forward declared in the header, and
// deleting them needs their full types.
CaptureWindowController::~CaptureWindowController() = default;

FloatingPanel& CaptureWindowController::panel()
{
    return m_bubble->panel();
}

void CaptureWindowController::setAnchor(std::optional<QRectF> anchor)
{
    m_bubble->setAnchor(anchor);
}

SidebarWindow* CaptureWindowController::sidebarWindow() const
{
    return m_sidebar->sidebarWindow();
}

PanelView* CaptureWindowController::panelView() const
{
    return m_explainTab->panelView();
}

QRectF CaptureWindowController::currentFrame() const
{
    if (m_closed) {
        return m_lastFrame;
    }
    return m_active->frame().value_or(m_lastFrame);
}

void CaptureWindowController::present(bool animated)
{
    // The grammar card is working before the bubble is measured, so that the bubble keeps the frame it first shows.
    m_bubble->startCheck();
    m_bubble->present(animated);
}

void CaptureWindowController::startWork()
{
    // After the bubble is shown: a translation's answer in the cache may land at once.
    m_bubble->startTranslation();
}

// A notice never reaches the active mode, so the text and answer on show survive, for instance
// when the clipboard turned out empty.
void CaptureWindowController::load(const CaptureRequest& request)
{
    if (m_closed) {
        return;
    }
    if (request.start == BubbleState::Notice) {
        if (m_host) {
            m_host->showSnack(request.notice.value_or(localized("capture.clipboardEmpty")), currentFrame());
        }
        return;
    }
    m_active->load(request);
}

void CaptureWindowController::applyCapture(const CaptureRequest& request, bool grammarRun)
{
    m_explainTab->forget();
    m_translateTab->setTranslatedText(QString());
    // A fresh request is filled field by field, so the notice, offers and target of the incoming
    // one do not reach the model.
    CaptureRequest applied;
    applied.start = BubbleState::Translating;
    applied.text = request.text;
    applied.source = request.source;
    if (!grammarRun) {
        applied.context = request.context;
    }
    applied.grammar = grammarRun;
    m_model->apply(applied);
}

void CaptureWindowController::reload(const CaptureRequest& request)
{
    if (m_closed) {
        return;
    }
    m_translateTab->setTranslatedText(QString());
    m_explainTab->forget();
    m_model->apply(request);
    // apply() moves to the grammar tab on request but does not leave it, so an ordinary capture
    // has to select the translate tab itself.
    if (!request.grammar) {
        m_model->setTab(BubbleTab::Translate);
    }
    m_active->resume();
}

void CaptureWindowController::close()
{
    if (m_closed) {
        return;
    }
    // Must come before the flag is set: once closed, currentFrame() only returns this stored
    // value.
    m_lastFrame = currentFrame();
    // Set before anything is shut, so a close() triggered by hiding the windows returns at once.
    m_closed = true;
    m_bubble->shut();
    m_sidebar->shut();
    if (m_host) {
        // Comes last because the host gives the window up in this call.
        m_host->captureWindowDidClose(*this);
    }
}

void CaptureWindowController::sessionChanged()
{
    if (!m_closed) {
        m_sidebar->refreshSignedOut();
    }
}

void CaptureWindowController::signedIn()
{
    if (m_closed) {
        return;
    }
    m_awaitingLogin = false;
    m_sidebar->refreshSignedOut();
    // The web panel exists only if the explanation tab was needed before, and then it has to be
    // told of the session separately.
    if (PanelView* panel = m_explainTab->panelView()) {
        panel->send(QStringLiteral("loggedIn"), JSONValue(nullptr));
    }
    m_askFeed->runPendingAsk();
    m_askFeed->resumeAsksAfterLogin();
    m_active->signedIn();
}

void CaptureWindowController::copyText(const QString& copied)
{
    if (!m_host) {
        return;
    }
    m_host->clipboard().setText(copied);
    m_host->watcher().noteOwnWrite();
    m_host->showSnack(localized("snack.copied"), currentFrame());
}

void CaptureWindowController::showLoginWindow()
{
    if (!m_host) {
        return;
    }
    // Set before the login window appears, so a click into that window does not count as one that
    // closes the bubble.
    m_awaitingLogin = true;
    m_host->showLoginWindow(std::nullopt);
}

// Both are laid out whichever is showing, so the hidden one is not left on a screen that has gone.
void CaptureWindowController::screensChanged()
{
    m_sidebar->dockSidebar();
    m_bubble->layoutBubble();
}

void CaptureWindowController::expand(MainTab tab)
{
    if (m_closed) {
        return;
    }
    m_active->expand(tab);
}

void CaptureWindowController::openSidebar(QPointF point)
{
    m_sidebar->openSidebar(point);
}

void CaptureWindowController::showSidebar()
{
    m_sidebar->showSidebar();
}

} // namespace vantrop
