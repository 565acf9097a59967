// The capture window's sidebar mode: entering and leaving it, the sidebar window, its tabs and its focus.
#include "app/bubble/SidebarController.h"
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/bubble/AskFeedTab.h"

#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/ExplainTab.h"
#include "app/bubble/GrammarTab.h"
#include "app/bubble/TranslateTab.h"
#include "app/notes/GrammarNotesModel.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Screens.h"
#include "app/ui/SidebarWindow.h"
#include "app/ui/UsageModeState.h"
#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/SettingsStore.h"
#include "platform/x11/DesktopWindows.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <cmath>

namespace vantrop {

namespace {

// The frame of a sidebar docked on `screen`: its usable area's right edge, full usable height, its top moved below
// the windows kept above others (panels, trays) that cover it there without reserving that edge of the screen, so
// the title's controls stay in reach. `own` is the sidebar's window, left out.
QRect dockedFrame(QScreen* screen, quint32 own)
{
    const QRectF usable = usableFrame(screen);
    // QRectF::right() is left plus width, so a usable area ending at 1920 gives a left edge of
    // 1920 - 440 = 1480. Rounding comes last, so a fractional edge is not cut off early.
    QRect frame(int(std::lround(usable.right() - SidebarController::sidebarWidth)), int(std::lround(usable.top())),
                SidebarController::sidebarWidth, int(std::lround(usable.height())));
    // Without a screen there is no ratio to convert the other windows' pixels by, so the frame
    // stays as computed.
    if (!screen) {
        return frame;
    }
    // The server's pixels are Qt's logical ones times the ratio, which Qt on X11 applies alike to every screen.
    const qreal ratio = screen->devicePixelRatio();
    QList<QRect> covers;
    for (const QRect& native : platform::windowsKeptAbove(own)) {
        // toAlignedRect rounds outwards, so a partly covered row counts as covered: at ratio 1.5 a
        // strip 49 pixels high from the top becomes 32.67 and covers rows 0 to 32.
        covers.append(QRectF(native.x() / ratio, native.y() / ratio, native.width() / ratio, native.height() / ratio)
                          .toAlignedRect());
    }
    // Taken once, before the top moves, so that several stacked strips are all measured against
    // the middle of the original column.
    const int half = frame.top() + frame.height() / 2;
    // Repeated until a pass moves nothing, because the list has no useful order. With strips at
    // rows 30-59 and 0-29 in that order, the first pass skips the former and moves the top to 30;
    // the second then meets it and moves the top to 60. It ends because a strip no longer
    // intersects the frame once the top is below it.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& cover : covers) {
            // Only a strip over the top edge; a window covering most of the column is not moved away from.
            if (cover.intersects(frame) && cover.top() <= frame.top() && cover.bottom() < half) {
                // QRect::bottom() is the last row inside the rectangle, hence the 1. setTop keeps
                // the bottom edge, so the sidebar gets shorter instead of sliding down off the
                // usable area.
                frame.setTop(cover.bottom() + 1);
                moved = true;
            }
        }
    }
    return frame;
}

} // namespace

// The host can be null, so each use of m_host tests it first; the model and the sidebar state are
// addresses of the window's own objects.
SidebarController::SidebarController(CaptureWindowController& window)
    : m_window(window), m_host(window.host()), m_model(&window.model()), m_sidebarState(&window.sidebarState())
{}

SidebarController::~SidebarController()
{
    // The hook goes first so that destroying the sidebar window cannot call back into the capture
    // window's close(). The Dock policy was given the raw pointer, so it has to forget it before
    // the unique_ptr frees the window.
    if (m_sidebar) {
        m_sidebar->onClose = nullptr;
        DockPolicy::shared().forget(m_sidebar.get());
    }
}

bool SidebarController::shown() const
{
    return &m_window.activeMode() == this;
}

std::optional<MainTab> SidebarController::shownTab() const
{
    return m_sidebarState->tab();
}

std::optional<QRectF> SidebarController::frame() const
{
    // A collapsed sidebar still has a frame here: the window is only hidden, and its last geometry
    // is returned.
    return m_sidebar ? std::optional<QRectF>(QRectF(m_sidebar->geometry())) : std::nullopt;
}

void SidebarController::load(const CaptureRequest& request)
{
    if (m_sidebarState->tab() == MainTab::explain) {
        // The capture goes into the model before the load, since the explanation is made for the
        // model's text.
        m_window.applyCapture(request, false);
        m_window.explainTab().loadExplain();
    } else {
        // On the Ask (or notes) tab the request becomes an entry of the feed instead.
        m_window.askFeed().askFromCapture(request);
    }
    // A sidebar that already has the activation is left as it is; showing it again would raise it,
    // schedule another re-dock and move the focus.
    if (!m_sidebar || !m_sidebar->isActive()) {
        showSidebar();
    }
}

void SidebarController::resume()
{
    // On the explanation tab the load is asked for directly, whatever the panel shows. From
    // another tab selectTab decides, and loads only for a text the panel does not show yet.
    if (m_sidebarState->tab() == MainTab::explain) {
        m_window.explainTab().loadExplain();
    } else {
        selectTab(MainTab::explain);
    }
    showSidebar();
}

void SidebarController::expand(MainTab tab)
{
    // Unlike userSelectedTab, this also runs for the tab that is already current, so its
    // preparation is done again.
    selectTab(tab);
    focusSidebarInput(focusAttempts);
}

void SidebarController::shut()
{
    // The hooks are dropped before hide and close, so closing here cannot re-enter the capture
    // window's close() through onClose. The window object itself is kept until the destructor.
    if (m_sidebar) {
        m_sidebar->onClose = nullptr;
        m_sidebar->onEscape = nullptr;
        m_sidebar->onTabKey = nullptr;
        m_sidebar->hide();
        m_sidebar->close();
        DockPolicy::shared().forget(m_sidebar.get());
    }
}

void SidebarController::openSidebar(QPointF point)
{
    if (m_window.isClosed()) {
        return;
    }
    // A rectangle with no width and a height of 18 at the point, so a later collapse has a place
    // for the bubble even though none stood there before.
    m_bubbleAnchor = QRectF(point, QSizeF(0, 18));
    MainTab tab = MainTab::ask;
    // A text wins over the remembered tab. Without one, a stored "Notes" matches after lowering
    // its case, and an unknown value or a missing host leaves the Ask tab. Whether notes may be
    // shown is decided later, in selectTab.
    if (!m_model->normalizedText().isEmpty()) {
        tab = MainTab::explain;
    } else if (m_host) {
        const QString stored = m_host->settings().settings().mainTab.toLower();
        if (stored == QLatin1String("explain")) {
            tab = MainTab::explain;
        } else if (stored == QLatin1String("notes")) {
            tab = MainTab::notes;
        }
    }
    openSidebarWindow(screenContaining(point), tab);
}

void SidebarController::openSidebarWindow(QScreen* screen, MainTab tab)
{
    m_window.translateTab().dropPendingEdit();
    // The mode is entered before the rest because showSidebar applies its on-top choice, and
    // focusSidebarInput does its work, only while shown() is true.
    m_window.enter(*this);
    if (!m_sidebar) {
        makeSidebarWindow();
    }
    // Kept for the delayed dockSidebar, which docks to this screen again.
    m_dockScreen = screen;
    // winId() creates the native window if there is none yet; its id keeps the sidebar from being
    // counted among the windows that cover it.
    m_sidebar->setGeometry(dockedFrame(screen, quint32(m_sidebar->winId())));
    selectTab(tab);
    showSidebar();
}

void SidebarController::makeSidebarWindow()
{
    if (m_sidebar) {
        return;
    }
    m_sidebar = std::make_unique<SidebarWindow>(m_window.panel().engine());
    // The hooks live in the sidebar window and hold this controller weakly, so a late key or close
    // does nothing once it is gone.
    QPointer<SidebarController> self(this);
    m_sidebar->onEscape = [self] {
        if (self) {
            self->collapse();
        }
    };
    m_sidebar->onTabKey = [self](int number) {
        static constexpr MainTab tabs[] = {MainTab::ask, MainTab::explain, MainTab::notes};
        // Keys count from 1 and the array from 0: 1 is ask, 3 is notes. The range test guards the
        // index.
        if (self && number >= 1 && number <= 3) {
            self->userSelectedTab(tabs[number - 1]);
        }
    };
    // The close button closes the whole capture window.
    m_sidebar->onClose = [self] {
        if (self) {
            self->m_window.close();
        }
    };
    m_toolbar = new SidebarToolbar(m_model, m_sidebarState, sidebarActions(), &m_window);
    m_mainActions = new MainActionsObject(mainActions(), &m_window);
    AskFeed* feed = m_host ? &m_host->askFeed() : nullptr;
    if (!feed) {
        feed = new AskFeed({}, &m_window); // an empty feed of its own without a host
    }
    // The initial properties are handed to the root item while setSource creates it, so they must
    // be set first.
    m_sidebar->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(m_model)},
                                     {QStringLiteral("sidebarState"), QVariant::fromValue(m_sidebarState)},
                                     {QStringLiteral("toolbar"), QVariant::fromValue(m_toolbar)},
                                     {QStringLiteral("actions"), QVariant::fromValue(m_mainActions)},
                                     {QStringLiteral("feed"), QVariant::fromValue(feed)},
                                     {QStringLiteral("ask"), QVariant::fromValue(m_model->asks()->askActions())},
                                     {QStringLiteral("liveInput"), true}});
    m_sidebar->setSource(m_window.setup().sidebarView);
    m_sidebarRoot = m_sidebar->rootObject();
    // A failed view is logged and leaves m_sidebarRoot null; the window is kept, and the code that
    // focuses the root tests it.
    if (!m_sidebarRoot) {
        Log::warn(QStringLiteral("sidebar.view"), QStringLiteral("errors=%1").arg(m_sidebar->errors().size()));
    }
    // The explanation tab's page lives as long as the window, hidden while another tab is shown.
    m_window.explainTab().ensurePanelView();
    m_window.explainTab().placeSidebarContent();
}

void SidebarController::showSidebar()
{
    if (!m_sidebar) {
        return;
    }
    if (shown()) {
        // Read at each show, so a changed setting takes effect the next time the sidebar is shown.
        // Each branch also undoes the other: a window on top is taken out of the policy, a normal
        // one is put in.
        const bool onTop = m_host && m_host->settings().settings().sidebarOnTop;
        m_sidebar->setOnTop(onTop);
        if (onTop) {
            DockPolicy::shared().forget(m_sidebar.get());
        } else {
            DockPolicy::shared().show(m_sidebar.get());
        }
    }
    // No window of ours is shown without taking the focus.
    m_sidebar->show();
    m_sidebar->raise();
    m_sidebar->requestActivate();
    QPointer<SidebarController> self(this);
    // The second docking measures the covering windows again, as they may have changed since the
    // first. If the sidebar has been collapsed or closed by then, dockSidebar's own checks make it
    // do nothing.
    m_window.setup().schedule(redockDelay, this, [self] {
        if (self) {
            self->dockSidebar();
        }
    });
    focusSidebarInput(focusAttempts);
}

void SidebarController::dockSidebar()
{
    if (!shown() || m_window.isClosed() || !m_sidebar || !m_sidebar->isVisible()) {
        return;
    }
    // The QPointer turns null when the screen object is destroyed; the list is also checked, so a
    // screen no longer connected is not docked to.
    QScreen* screen =
        m_dockScreen && QGuiApplication::screens().contains(m_dockScreen.data()) ? m_dockScreen.data() : nullptr;
    if (!screen) {
        screen = m_sidebar->screen();
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        m_sidebar->setGeometry(dockedFrame(screen, quint32(m_sidebar->winId())));
    }
}

void SidebarController::selectTab(MainTab tab)
{
    // The notes tab belongs to the learning mode; the Ask tab stands in for it in the work mode.
    if (tab == MainTab::notes && !UsageModeState::shared().isLearning()) {
        tab = MainTab::ask;
    }
    // From here on the tab is the one really shown, so a notes request in the work mode is also
    // remembered as ask.
    m_sidebarState->setTab(tab);
    if (m_host) {
        m_host->rememberTab(tab);
    }
    switch (tab) {
    case MainTab::ask:
        m_sidebarState->setHints(m_host ? m_host->mainHints() : MainHints{});
        refreshSignedOut();
        break;
    case MainTab::explain:
        m_window.explainTab().ensurePanelView();
        // An empty text clears the panel. Otherwise a load starts only when the wanted load
        // differs from the one shown, so switching away and back keeps the page.
        if (m_model->normalizedText().isEmpty()) {
            m_window.explainTab().clearPanel();
        } else if (m_window.explainTab().currentPanelLoad() != m_window.explainTab().panelShows()) {
            m_window.explainTab().loadExplain();
        }
        break;
    case MainTab::notes:
        // The notes model is made on the first visit and reused later, but its notes are loaded
        // again on each selection.
        if (GrammarNotesModel* notes = m_window.explainTab().notesModel() ? m_window.explainTab().notesModel()
                                                                          : m_window.explainTab().makeNotesModel()) {
            spawnOnMain(notes, [notes] { return notes->load(); });
        }
        break;
    }
}

void SidebarController::userSelectedTab(MainTab tab)
{
    // Notes are refused here instead of being left to selectTab, which would switch to Ask:
    // pressing 3 in the work mode keeps the current tab.
    if (!shown() || m_window.isClosed() || (tab == MainTab::notes && !UsageModeState::shared().isLearning())) {
        return;
    }
    if (tab != m_sidebarState->tab()) {
        selectTab(tab);
        focusSidebarInput(focusAttempts);
    }
}

void SidebarController::focusSidebarInput(int attempts)
{
    if (!shown() || m_window.isClosed() || !m_sidebar) {
        return;
    }
    // Each call takes a new number, and a retry goes on only while its number is the latest. A
    // newer request, such as one after a tab change, therefore ends the older chain.
    const quint64 seq = ++m_focusSeq;
    switch (m_sidebarState->tab()) {
    case MainTab::ask:
        // The input must already sit in the sidebar's window; until then the request falls through
        // to the retry below.
        if (QQuickItem* input = m_sidebarState->inputView(); input && input->window() == m_sidebar.get()) {
            if (!input->hasActiveFocus()) {
                input->forceActiveFocus(Qt::OtherFocusReason);
            }
            return;
        }
        break;
    case MainTab::explain: {
        QQuickItem* web = m_window.explainTab().panelView() ? m_window.explainTab().panelView()->webView() : nullptr;
        if (m_model->normalizedText().isEmpty() ||
            m_sidebarState->explainPage()->panel().kind() != SidebarPanelState::Kind::panel || !web) {
            m_sidebarState->requestFocus(); // the explanation tab focuses its input itself
            return;
        }
        // Asking for the focus is not enough: an item has active focus only in an active window,
        // so the result is checked and a failure is retried.
        if (web->isVisible() && web->window() == m_sidebar.get()) {
            web->forceActiveFocus(Qt::OtherFocusReason);
            if (web->hasActiveFocus()) {
                return;
            }
        }
        break;
    }
    case MainTab::notes:
        // This tab has no input to wait for, so the root item takes the focus and no retry
        // follows.
        if (m_sidebarRoot) {
            m_sidebarRoot->forceActiveFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // Starting with 12 gives 13 tries in all, the last about 480 ms after the first.
    if (attempts < 1) {
        return;
    }
    QPointer<SidebarController> self(this);
    m_window.setup().schedule(focusRetryDelay, this, [self, seq, attempts] {
        if (self && self->m_focusSeq == seq) {
            self->focusSidebarInput(attempts - 1);
        }
    });
}

void SidebarController::collapse()
{
    if (!shown() || m_window.isClosed() || !m_sidebar) {
        return;
    }
    BubbleController& bubble = m_window.bubble();
    // The bubble becomes the active mode before the sidebar is hidden, so shown() is already false
    // for whatever the hiding sets off.
    m_window.enter(bubble);
    bubble.settleFor(collapseSettling);
    // Drops a pending focus retry, which could otherwise go on if the sidebar were opened again
    // within its delay.
    ++m_focusSeq;
    m_sidebar->hide();
    DockPolicy::shared().forget(m_sidebar.get());
    bubble.setAnchor(m_bubbleAnchor ? *m_bubbleAnchor
                                    : (m_window.setup().pointer ? QRectF(m_window.setup().pointer(), QSizeF(0, 18))
                                                                : pointerInTopLeft()));
    // The bubble's own content comes back when the sidebar explained a text made from it.
    if (const std::optional<ExplainTab::GrammarReturn> saved = m_window.explainTab().grammarReturn()) {
        m_window.explainTab().restoreGrammarReturn();
        m_model->setTab(saved->grammar ? BubbleTab::Grammar : BubbleTab::Translate);
    }
    m_window.explainTab().setExplainRecord(std::nullopt);
    m_window.explainTab().setExplainFollowup(std::nullopt);
    // The bubble's own work: its grammar check, or a translation of a text it has not translated yet.
    if (m_model->quick() && m_model->tab() == BubbleTab::Translate) {
        m_window.askFeed().returnQuickBubble();
    } else if (m_model->tab() == BubbleTab::Grammar) {
        m_window.grammarTab().checkGrammar(false);
    } else if (m_model->normalizedText().isEmpty()) {
        m_model->setState(BubbleState::Input);
    } else if (m_model->normalizedText() != m_window.translateTab().translatedText() ||
               m_model->state() == BubbleState::Input || m_model->state() == BubbleState::Notice) {
        m_window.translateTab().translate();
    }
    bubble.present(false);
}

void SidebarController::refreshSignedOut()
{
    // Without a host the user counts as signed out. The sidebar state is touched only on a change,
    // while the saving model is told every time.
    const bool signedOut = !(m_host && m_host->api().isSignedIn());
    if (m_sidebarState->signedOut() != signedOut) {
        m_sidebarState->setSignedOut(signedOut);
    }
    m_model->saving()->setSignedIn(!signedOut);
}

void SidebarController::loadFromSidebar()
{
    if (m_window.isClosed()) {
        return;
    }
    // Read once, before the changes below. Only a text typed in the Input state is marked manual
    // and loses its context; a text in another state keeps its source.
    const BubbleState state = m_model->state();
    if (state == BubbleState::Input && !m_model->normalizedText().isEmpty()) {
        m_model->header()->setSource(CaptureSource::manual);
        m_model->setContext(std::nullopt);
    }
    if (state == BubbleState::Input || state == BubbleState::Notice) {
        m_model->setState(BubbleState::Translating);
    }
    m_window.explainTab().loadExplain();
    focusSidebarInput(focusAttempts);
}

MainActions SidebarController::mainActions()
{
    QPointer<SidebarController> weak(this);
    // Wraps a member function without arguments in a closure that holds its own weak pointer;
    // gestures that take arguments or reach through the window are written out below.
    const auto alive = [weak](void (SidebarController::*operation)()) {
        return [weak, operation] {
            if (weak) {
                (weak.data()->*operation)();
            }
        };
    };
    MainActions actions;
    actions.selectTab = [weak](MainTab tab) {
        if (weak) {
            weak->userSelectedTab(tab);
        }
    };
    actions.send = [weak] {
        if (weak) {
            weak->m_window.askFeed().sendAsk();
        }
    };
    actions.paste = [weak] {
        // The clipboard is read through the host, so without one the gesture does nothing.
        if (weak && weak->m_host) {
            weak->m_window.load(weak->m_host->readClipboard());
        }
    };
    actions.screenshot = [weak] {
        if (weak && weak->m_host) {
            weak->m_host->startScreenshot(150, &weak->m_window); // the words come back into this window
        }
    };
    actions.escape = alive(&SidebarController::collapse);
    actions.load = alive(&SidebarController::loadFromSidebar);
    actions.pasted = [weak](const QString& before, const QString& after) {
        if (weak) {
            weak->m_sidebarState->notePaste(before, after);
        }
    };
    actions.login = [weak] {
        if (weak) {
            weak->m_window.showLoginWindow();
        }
    };
    actions.clear = [weak] {
        if (weak) {
            weak->m_window.askFeed().clearFeed();
        }
    };
    actions.undoClear = [weak] {
        if (weak) {
            weak->m_window.askFeed().undoClearFeed();
        }
    };
    return actions;
}

SidebarActions SidebarController::sidebarActions()
{
    QPointer<SidebarController> weak(this);
    // settingsUnavailable stays unset, which leaves the toolbar's settings button enabled.
    SidebarActions actions;
    actions.settings = [weak] {
        if (weak && weak->m_host) {
            weak->m_host->showSettings();
        }
    };
    actions.collapse = [weak] {
        if (weak) {
            weak->collapse();
        }
    };
    actions.togglePin = [weak] {
        if (weak) {
            // Only the model is changed; the toolbar follows through the model's isPinnedChanged
            // signal.
            weak->m_model->setPinned(!weak->m_model->isPinned());
        }
    };
    return actions;
}

} // namespace vantrop
