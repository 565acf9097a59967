// The capture window's sidebar mode: entering and leaving it, the sidebar window, its tabs and its focus.
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/bubble/AskFeedTab.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/ExplainTab.h"
#include "app/bubble/GrammarTab.h"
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
    QRect frame(int(std::lround(usable.right() - CaptureWindowController::sidebarWidth)),
                int(std::lround(usable.top())), CaptureWindowController::sidebarWidth,
                int(std::lround(usable.height())));
    if (!screen) {
        return frame;
    }
    // The server's pixels are Qt's logical ones times the ratio, which Qt on X11 applies alike to every screen.
    const qreal ratio = screen->devicePixelRatio();
    QList<QRect> covers;
    for (const QRect& native : platform::windowsKeptAbove(own)) {
        covers.append(QRectF(native.x() / ratio, native.y() / ratio, native.width() / ratio, native.height() / ratio)
                          .toAlignedRect());
    }
    const int half = frame.top() + frame.height() / 2;
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& cover : covers) {
            // Only a strip over the top edge; a window covering most of the column is not moved away from.
            if (cover.intersects(frame) && cover.top() <= frame.top() && cover.bottom() < half) {
                frame.setTop(cover.bottom() + 1);
                moved = true;
            }
        }
    }
    return frame;
}

} // namespace

void CaptureWindowController::expand(MainTab tab)
{
    if (m_closed) {
        return;
    }
    if (m_mode == Mode::sidebar) {
        selectTab(tab);
        focusSidebarInput(focusAttempts);
        return;
    }
    askFeed().moveQuickAsksToFeed();
    m_bubbleAnchor = m_anchor ? m_anchor : std::optional<QRectF>(QRectF(m_panel->geometry()));
    QScreen* screen = m_panel->isVisible() ? m_panel->screen() : nullptr;
    if (!screen) {
        screen = screenContaining(m_setup.pointer ? m_setup.pointer() : QPointF());
    }
    stopClickWatch();
    m_mode = Mode::sidebar;
    m_panel->hide();
    openSidebarWindow(screen, tab);
}

void CaptureWindowController::openSidebar(QPointF point)
{
    if (m_closed) {
        return;
    }
    m_bubbleAnchor = QRectF(point, QSizeF(0, 18));
    MainTab tab = MainTab::ask;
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

void CaptureWindowController::openSidebarWindow(QScreen* screen, MainTab tab)
{
    ++m_debounceSeq;
    m_mode = Mode::sidebar;
    if (!m_sidebar) {
        makeSidebarWindow();
    }
    m_dockScreen = screen;
    m_sidebar->setGeometry(dockedFrame(screen, quint32(m_sidebar->winId())));
    selectTab(tab);
    showSidebar();
}

void CaptureWindowController::makeSidebarWindow()
{
    if (m_sidebar) {
        return;
    }
    m_sidebar = std::make_unique<SidebarWindow>(m_panel->engine());
    QPointer<CaptureWindowController> self(this);
    m_sidebar->onEscape = [self] {
        if (self) {
            self->collapse();
        }
    };
    m_sidebar->onTabKey = [self](int number) {
        static constexpr MainTab tabs[] = {MainTab::ask, MainTab::explain, MainTab::notes};
        if (self && number >= 1 && number <= 3) {
            self->userSelectedTab(tabs[number - 1]);
        }
    };
    // The close button closes the whole capture window.
    m_sidebar->onClose = [self] {
        if (self) {
            self->close();
        }
    };
    m_toolbar = new SidebarToolbar(m_model, m_sidebarState, sidebarActions(), this);
    m_mainActions = new MainActionsObject(mainActions(), this);
    AskFeed* feed = m_host ? &m_host->askFeed() : nullptr;
    if (!feed) {
        feed = new AskFeed({}, this); // an empty feed of its own without a host
    }
    m_sidebar->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(m_model)},
                                     {QStringLiteral("sidebarState"), QVariant::fromValue(m_sidebarState)},
                                     {QStringLiteral("toolbar"), QVariant::fromValue(m_toolbar)},
                                     {QStringLiteral("actions"), QVariant::fromValue(m_mainActions)},
                                     {QStringLiteral("feed"), QVariant::fromValue(feed)},
                                     {QStringLiteral("ask"), QVariant::fromValue(m_model->askActions())},
                                     {QStringLiteral("liveInput"), true}});
    m_sidebar->setSource(m_setup.sidebarView);
    m_sidebarRoot = m_sidebar->rootObject();
    if (!m_sidebarRoot) {
        Log::warn(QStringLiteral("sidebar.view"), QStringLiteral("errors=%1").arg(m_sidebar->errors().size()));
    }
    // The explanation tab's page lives as long as the window, hidden while another tab is shown.
    explainTab().ensurePanelView();
    explainTab().placeSidebarContent();
}

void CaptureWindowController::showSidebar()
{
    if (!m_sidebar) {
        return;
    }
    if (m_mode == Mode::sidebar) {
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
    QPointer<CaptureWindowController> self(this);
    m_setup.schedule(redockDelay, this, [self] {
        if (self) {
            self->dockSidebar();
        }
    });
    focusSidebarInput(focusAttempts);
}

void CaptureWindowController::dockSidebar()
{
    if (m_mode != Mode::sidebar || m_closed || !m_sidebar || !m_sidebar->isVisible()) {
        return;
    }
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

void CaptureWindowController::selectTab(MainTab tab)
{
    // The notes tab belongs to the learning mode; the Ask tab stands in for it in the work mode.
    if (tab == MainTab::notes && !UsageModeState::shared().isLearning()) {
        tab = MainTab::ask;
    }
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
        explainTab().ensurePanelView();
        if (m_model->normalizedText().isEmpty()) {
            explainTab().clearPanel();
        } else if (explainTab().currentPanelLoad() != explainTab().panelShows()) {
            explainTab().loadExplain();
        }
        break;
    case MainTab::notes:
        if (GrammarNotesModel* notes =
                explainTab().notesModel() ? explainTab().notesModel() : explainTab().makeNotesModel()) {
            spawnOnMain(notes, [notes] { return notes->load(); });
        }
        break;
    }
}

void CaptureWindowController::userSelectedTab(MainTab tab)
{
    if (m_mode != Mode::sidebar || m_closed || (tab == MainTab::notes && !UsageModeState::shared().isLearning())) {
        return;
    }
    if (tab != m_sidebarState->tab()) {
        selectTab(tab);
        focusSidebarInput(focusAttempts);
    }
}

void CaptureWindowController::focusSidebarInput(int attempts)
{
    if (m_mode != Mode::sidebar || m_closed || !m_sidebar) {
        return;
    }
    const quint64 seq = ++m_focusSeq;
    switch (m_sidebarState->tab()) {
    case MainTab::ask:
        if (QQuickItem* input = m_sidebarState->inputView(); input && input->window() == m_sidebar.get()) {
            if (!input->hasActiveFocus()) {
                input->forceActiveFocus(Qt::OtherFocusReason);
            }
            return;
        }
        break;
    case MainTab::explain: {
        QQuickItem* web = explainTab().panelView() ? explainTab().panelView()->webView() : nullptr;
        if (m_model->normalizedText().isEmpty() || m_sidebarState->panel().kind() != SidebarPanelState::Kind::panel ||
            !web) {
            m_sidebarState->requestFocus(); // the explanation tab focuses its input itself
            return;
        }
        if (web->isVisible() && web->window() == m_sidebar.get()) {
            web->forceActiveFocus(Qt::OtherFocusReason);
            if (web->hasActiveFocus()) {
                return;
            }
        }
        break;
    }
    case MainTab::notes:
        if (m_sidebarRoot) {
            m_sidebarRoot->forceActiveFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (attempts < 1) {
        return;
    }
    QPointer<CaptureWindowController> self(this);
    m_setup.schedule(focusRetryDelay, this, [self, seq, attempts] {
        if (self && self->m_focusSeq == seq) {
            self->focusSidebarInput(attempts - 1);
        }
    });
}

void CaptureWindowController::collapse()
{
    if (m_mode != Mode::sidebar || m_closed || !m_sidebar) {
        return;
    }
    m_mode = Mode::bubble;
    settleFor(collapseSettling);
    ++m_focusSeq;
    m_sidebar->hide();
    DockPolicy::shared().forget(m_sidebar.get());
    m_anchor = m_bubbleAnchor ? *m_bubbleAnchor
                              : (m_setup.pointer ? QRectF(m_setup.pointer(), QSizeF(0, 18)) : pointerInTopLeft());
    // The bubble's own content comes back when the sidebar explained a text made from it.
    if (const std::optional<ExplainTab::GrammarReturn> saved = explainTab().grammarReturn()) {
        explainTab().restoreGrammarReturn();
        m_model->setTab(saved->grammar ? BubbleTab::Grammar : BubbleTab::Translate);
    }
    explainTab().setExplainRecord(std::nullopt);
    explainTab().setExplainFollowup(std::nullopt);
    // The bubble's own work: its grammar check, or a translation of a text it has not translated yet.
    if (m_model->quick() && m_model->tab() == BubbleTab::Translate) {
        askFeed().returnQuickBubble();
    } else if (m_model->tab() == BubbleTab::Grammar) {
        grammarTab().checkGrammar(false);
    } else if (m_model->normalizedText().isEmpty()) {
        m_model->setState(BubbleState::Input);
    } else if (m_model->normalizedText() != m_translatedText || m_model->state() == BubbleState::Input ||
               m_model->state() == BubbleState::Notice) {
        translate();
    }
    present(false);
}

void CaptureWindowController::refreshSignedOut()
{
    const bool signedOut = !(m_host && m_host->api().isSignedIn());
    if (m_sidebarState->signedOut() != signedOut) {
        m_sidebarState->setSignedOut(signedOut);
    }
    m_model->setSignedIn(!signedOut);
}

void CaptureWindowController::loadFromSidebar()
{
    if (m_closed) {
        return;
    }
    const BubbleState state = m_model->state();
    if (state == BubbleState::Input && !m_model->normalizedText().isEmpty()) {
        m_model->setSource(CaptureSource::manual);
        m_model->setContext(std::nullopt);
    }
    if (state == BubbleState::Input || state == BubbleState::Notice) {
        m_model->setState(BubbleState::Translating);
    }
    explainTab().loadExplain();
    focusSidebarInput(focusAttempts);
}

MainActions CaptureWindowController::mainActions()
{
    QPointer<CaptureWindowController> weak(this);
    const auto alive = [weak](void (CaptureWindowController::*operation)()) {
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
            weak->askFeed().sendAsk();
        }
    };
    actions.paste = [weak] {
        if (weak && weak->m_host) {
            weak->load(weak->m_host->readClipboard());
        }
    };
    actions.screenshot = [weak] {
        if (weak && weak->m_host) {
            weak->m_host->startScreenshot(150, weak.data()); // the words come back into this window
        }
    };
    actions.escape = alive(&CaptureWindowController::collapse);
    actions.load = alive(&CaptureWindowController::loadFromSidebar);
    actions.pasted = [weak](const QString& before, const QString& after) {
        if (weak) {
            weak->m_sidebarState->notePaste(before, after);
        }
    };
    actions.login = alive(&CaptureWindowController::showLoginWindow);
    actions.clear = [weak] {
        if (weak) {
            weak->askFeed().clearFeed();
        }
    };
    actions.undoClear = [weak] {
        if (weak) {
            weak->askFeed().undoClearFeed();
        }
    };
    return actions;
}

SidebarActions CaptureWindowController::sidebarActions()
{
    QPointer<CaptureWindowController> weak(this);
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
            weak->m_model->setPinned(!weak->m_model->isPinned());
        }
    };
    return actions;
}

} // namespace vantrop
