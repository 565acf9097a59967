#include "app/bubble/CaptureWindowController.h"

#include "app/ask/SidebarState.h"
#include "app/bubble/BubbleSpare.h"
#include "app/bubble/CaptureGrammar.h"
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
#include "platform/x11/Clipboard.h"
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

CaptureWindowSetup CaptureWindowSetup::standard()
{
    CaptureWindowSetup setup;
    setup.schedule = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
        QTimer::singleShot(delay, context, std::move(work));
    };
    setup.makeClickMonitor = [] { return platform::makeX11ClickMonitor(); };
    setup.fades = [] { return platform::X11Window::compositing() && !Theme::shared().reduceMotion(); };
    setup.pointer = [] { return QPointF(QCursor::pos()); };
    return setup;
}

CaptureWindowController::CaptureWindowController(const CaptureRequest& request, CaptureHost& host,
                                                 CaptureWindowSetup setup, QObject* parent)
    : QObject(parent), m_host(&host), m_setup(std::move(setup)), m_sidebarState(new SidebarState(this))
{
    Q_ASSERT(isMainThread());
    std::optional<PreparedBubble> prepared = m_setup.prepared ? m_setup.prepared(request) : std::nullopt;
    m_model = prepared ? prepared->model.release() : new CaptureViewModel(request, &host.defaults());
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
    m_model->setKeepsLibrary(UsageModeState::shared().isLearning());
    refreshSignedOut();
    connect(&UsageModeState::shared(), &UsageModeState::modeChanged, this, &CaptureWindowController::usageModeChanged);
    QPointer<CaptureWindowController> observer(this);
    m_notesObserver = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(vantrop::grammarNotesChanged),
                                                                      NotificationCenter::Queue::main,
                                                                      [observer](const Notification&) {
                                                                          if (observer) {
                                                                              observer->grammarNotesChanged();
                                                                          }
                                                                      });
    m_model->setActions(bubbleActions());
    wireFollowup();

    if (prepared) {
        m_panel = std::move(prepared->panel);
        m_panel->setTitle(localized("bubble.aria")); // the interface language may have changed since
    } else {
        m_panel = makeBubblePanel(engine, m_model, m_metrics, m_setup.view);
    }
    QPointer<CaptureWindowController> self(this);
    m_panel->onEscape = [self] {
        if (self) {
            self->close();
        }
    };
    m_panel->onResignKey = [self] {
        if (self) {
            self->resignedKey();
        }
    };
    // The focus back in the panel ends a pending resignation.
    connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
        if (m_panel->isActive()) {
            ++m_resignSeq;
        }
    });
    // A new interface language: the window's name, and a new layout for the new texts.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, [this] {
        if (!m_closed) {
            m_panel->setTitle(localized("bubble.aria"));
            // The bubble takes the focus when it is shown (it is the key window), so the window manager maps it focused
            // instead of being asked to move the focus right after mapping it elsewhere.
            m_panel->setProperty("_q_showWithoutActivating", false);
            scheduleLayout();
        }
    });
    connect(m_model, &CaptureViewModel::isPinnedChanged, this, [this] { pinChanged(m_model->isPinned()); });
    connect(m_panel.get(), &QWindow::xChanged, this, &CaptureWindowController::panelMoved);
    connect(m_panel.get(), &QWindow::yChanged, this, &CaptureWindowController::panelMoved);
    watchScreens(this, [this] { screensChanged(); });
    // Activated again, the sidebar goes back to its edge.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            screensChanged();
    });

    m_root = m_panel->rootObject();
    if (!m_root) {
        Log::warn(QStringLiteral("bubble.view"), QStringLiteral("errors=%1").arg(m_panel->errors().size()));
    } else {
        connect(m_root, &QQuickItem::implicitHeightChanged, this, &CaptureWindowController::scheduleLayout);
        connect(m_root, &QQuickItem::implicitWidthChanged, this, &CaptureWindowController::scheduleLayout);
    }
    // Every change of the model may change the bubble's size.
    for (auto signal : {&CaptureViewModel::stateChanged, &CaptureViewModel::translationChanged,
                        &CaptureViewModel::errorChanged, &CaptureViewModel::normalizedTextChanged,
                        &CaptureViewModel::clippedLengthChanged, &CaptureViewModel::isExpressChanged}) {
        connect(m_model, signal, this, &CaptureWindowController::scheduleLayout);
    }
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &CaptureWindowController::scheduleLayout);
    for (auto signal : {&GrammarModel::phaseChanged, &GrammarModel::modeChanged, &GrammarModel::checkChanged}) {
        connect(m_model->grammar(), signal, this, &CaptureWindowController::scheduleLayout);
    }
    connect(m_model->followup(), &FollowupModel::viewChanged, this, &CaptureWindowController::scheduleLayout);
    connect(m_model, &CaptureViewModel::asksChanged, this, &CaptureWindowController::watchLastAsk);
    connect(m_model, &CaptureViewModel::tabChanged, this, [this] {
        m_tabChangeQueued = true;
        m_setup.schedule(std::chrono::milliseconds(0), this, [this] {
            m_tabChangeQueued = false;
            bubbleTabChanged();
        });
    });
}

CaptureWindowController::~CaptureWindowController()
{
    NotificationCenter::defaultCenter().removeObserver(m_notesObserver);
    stopClickWatch();
    if (m_panel) {
        m_panel->onEscape = nullptr;
        m_panel->onResignKey = nullptr;
    }
    if (m_sidebar) {
        m_sidebar->onClose = nullptr;
        DockPolicy::shared().forget(m_sidebar.get());
    }
}

QRectF CaptureWindowController::currentFrame() const
{
    if (m_closed) {
        return m_lastFrame;
    }
    if (m_mode == Mode::sidebar) {
        return m_sidebar ? QRectF(m_sidebar->geometry()) : m_lastFrame;
    }
    return QRectF(m_panel->geometry());
}

void CaptureWindowController::present(bool animated)
{
    if (m_closed) {
        return;
    }
    if (!m_anchor && !m_placed) {
        // A bubble without the text's rectangle stands at the pointer.
        m_anchor = QRectF(m_setup.pointer ? m_setup.pointer() : QPointF(QCursor::pos()), QSizeF(0, 18));
    }
    refreshMetrics();
    layoutBubble();
    const bool fade = animated && m_setup.fades && m_setup.fades();
    m_panel->setOpacity(fade ? 0 : 1);
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
    if (fade) {
        fadeIn();
    }
    startClickWatch();
}

void CaptureWindowController::fadeIn()
{
    auto* animation = new QPropertyAnimation(m_panel.get(), "opacity", this);
    animation->setDuration(int(fadeDuration.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.16, 1), QPointF(0.3, 1), QPointF(1, 1));
    animation->setEasingCurve(curve);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CaptureWindowController::startClickWatch()
{
    if (m_watchingClicks) {
        return;
    }
    if (!m_clickMonitor && m_setup.makeClickMonitor) {
        m_clickMonitor = m_setup.makeClickMonitor();
    }
    if (!m_clickMonitor) {
        return;
    }
    QPointer<CaptureWindowController> self(this);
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

void CaptureWindowController::stopClickWatch()
{
    if (m_watchingClicks) {
        m_watchingClicks = false;
        m_clickMonitor->stop();
    }
}

void CaptureWindowController::startWork()
{
    if (m_closed) {
        return;
    }
    if (m_model->tab() == BubbleTab::Grammar) {
        // A queued tab change checks the text and focuses the input itself.
        if (!m_tabChangeQueued && m_model->state() != BubbleState::Notice) {
            checkGrammar(false);
            focusGrammarInput(3);
        }
        return;
    }
    if (m_model->state() == BubbleState::Translating) {
        translate();
    }
}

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
    if (m_mode == Mode::bubble || m_sidebarState->tab() == MainTab::explain) {
        setGrammarReturn(std::nullopt);
        m_explainRecord.reset();
        m_explainFollowup.reset();
        m_translatedText.clear();
        // A bubble on the grammar tab checks the new text instead of translating it.
        const bool grammarRun = m_mode == Mode::bubble && m_model->tab() == BubbleTab::Grammar;
        CaptureRequest applied;
        applied.start = BubbleState::Translating;
        applied.text = request.text;
        applied.source = request.source;
        if (!grammarRun) {
            applied.context = request.context;
        }
        applied.grammar = grammarRun;
        m_model->apply(applied);
        if (m_mode == Mode::sidebar) {
            loadExplain();
        } else if (grammarRun) {
            checkGrammar(false);
        } else {
            translate();
        }
    } else {
        // On the sidebar's Ask (or notes) tab the request becomes an entry of the feed instead.
        askFromCapture(request);
    }
    if (m_mode == Mode::sidebar && (!m_sidebar || !m_sidebar->isActive())) {
        showSidebar();
    }
}

void CaptureWindowController::reload(const CaptureRequest& request)
{
    if (m_closed) {
        return;
    }
    m_translatedText.clear();
    setGrammarReturn(std::nullopt);
    m_explainRecord.reset();
    m_explainFollowup.reset();
    m_model->apply(request);
    if (!request.grammar) {
        m_model->setTab(BubbleTab::Translate);
    }
    if (m_mode == Mode::bubble) {
        startWork();
        return;
    }
    if (m_sidebarState->tab() == MainTab::explain) {
        loadExplain();
    } else {
        selectTab(MainTab::explain);
    }
    showSidebar();
}

void CaptureWindowController::close()
{
    if (m_closed) {
        return;
    }
    m_lastFrame = currentFrame();
    m_closed = true;
    ++m_debounceSeq;
    stopClickWatch();
    m_panel->onEscape = nullptr;
    m_panel->onResignKey = nullptr;
    m_panel->hide();
    m_panel->close();
    if (m_sidebar) {
        m_sidebar->onClose = nullptr;
        m_sidebar->onEscape = nullptr;
        m_sidebar->onTabKey = nullptr;
        m_sidebar->hide();
        m_sidebar->close();
        DockPolicy::shared().forget(m_sidebar.get());
    }
    if (m_host) {
        m_host->captureWindowDidClose(*this);
    }
}

void CaptureWindowController::sessionChanged()
{
    if (!m_closed) {
        refreshSignedOut();
    }
}

void CaptureWindowController::signedIn()
{
    if (m_closed) {
        return;
    }
    m_awaitingLogin = false;
    refreshSignedOut();
    if (m_panelView) {
        m_panelView->send(QStringLiteral("loggedIn"), JSONValue(nullptr));
    }
    runPendingAsk();
    resumeAsksAfterLogin();
    if (m_mode == Mode::sidebar) {
        return;
    }
    if (m_model->tab() == BubbleTab::Grammar) {
        if (m_model->grammar()->phase() == GrammarModel::Phase::NeedLogin) {
            checkGrammar(false);
        }
        return;
    }
    if (m_model->state() == BubbleState::NeedLogin) {
        translate();
    }
}

void CaptureWindowController::settleFor(std::chrono::milliseconds duration)
{
    m_settlingUntil = m_setup.clock() + duration;
}

void CaptureWindowController::dismissFromOutside()
{
    if (m_closed || m_mode != Mode::bubble || m_model->isPinned() || m_awaitingLogin) {
        return;
    }
    if (m_setup.clock() < m_settlingUntil) {
        QPointer<CaptureWindowController> self(this);
        m_setup.schedule(std::chrono::milliseconds(0), this, [self] {
            if (self && !self->m_closed && self->m_mode == Mode::bubble) {
                self->m_panel->raise();
                self->m_panel->requestActivate();
            }
        });
        return;
    }
    close();
}

void CaptureWindowController::mouseDownElsewhere(QPointF point)
{
    if (m_closed || m_mode != Mode::bubble || !m_panel->isVisible()) {
        return;
    }
    // Half open like the screens: the pixel right of or below a frame is outside it.
    const auto within = [&point](const QRectF& frame) {
        return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top() &&
               point.y() < frame.top() + frame.height();
    };
    if (within(QRectF(m_panel->geometry()))) {
        return;
    }
    // A press on another window of ours (a toast, a message, another card) is not one outside.
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window != m_panel.get() && window->isVisible() && window->opacity() > 0 &&
            within(QRectF(window->frameGeometry()))) {
            return;
        }
    }
    dismissFromOutside();
}

void CaptureWindowController::resignedKey()
{
    if (m_closed || m_mode != Mode::bubble) {
        return;
    }
    const quint64 seq = ++m_resignSeq;
    QPointer<CaptureWindowController> self(this);
    m_setup.schedule(resignGrace, this, [self, seq] {
        if (self && self->m_resignSeq == seq && !self->m_panel->isActive()) {
            self->dismissFromOutside();
        }
    });
}

void CaptureWindowController::translate()
{
    if (m_model->quick() && m_model->tab() == BubbleTab::Translate) {
        askQuick();
        return;
    }
    ++m_debounceSeq;
    const QString sent = m_model->normalizedText();
    if (sent.isEmpty() || m_closed || !m_host) {
        return;
    }
    if (m_model->state() == BubbleState::Input) {
        m_model->setSource(CaptureSource::manual);
        m_model->setContext(std::nullopt);
    }
    if (!m_host->api().isSignedIn()) {
        m_model->setState(BubbleState::NeedLogin);
        return;
    }
    const quint64 seq = ++m_requestSeq;
    const bool toEnglish = NativeText::looksNative(sent, CaptureViewModel::nativeLanguageProvider()());
    resetExpress();
    // The note shows exactly when the service translates only a first part.
    const QString clipped = TranslateService::clip(sent);
    m_model->setClippedLength(clipped.size() < sent.size() ? std::optional<qsizetype>(clipped.size()) : std::nullopt);
    m_model->setState(BubbleState::Translating);
    refreshMetrics();
    QPointer<CaptureWindowController> self(this);
    if (toEnglish && ExpressService::accepts(sent)) {
        spawnOnMain(this, [self, sent, seq] { return runExpress(self, sent, seq); });
    } else {
        spawnOnMain(this, [self, sent, toEnglish, seq] { return runTranslation(self, sent, toEnglish, seq); });
    }
}

QCoro::Task<> CaptureWindowController::runTranslation(QPointer<CaptureWindowController> self, QString sent,
                                                      bool toEnglish, quint64 seq)
{
    if (!self || !self->m_host) {
        co_return;
    }
    TranslateService& translator = self->m_host->translator();
    std::exception_ptr failure;
    Translation reply;
    try {
        // One co_await per statement: the compiler mishandles one in each arm of a conditional.
        if (toEnglish) {
            reply = co_await translator.translate(sent, TranslateService::english);
        } else {
            reply = co_await translator.translate(sent);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_closed || self->m_requestSeq != seq) {
        co_return;
    }
    if (failure) {
        self->translationFailed(failure);
        co_return;
    }
    self->m_translatedText = sent;
    self->m_model->setTranslation(reply.translated);
    self->m_model->setTermType(reply.termType);
    self->m_model->setShowToGrammar(toEnglish);
    self->m_model->setState(BubbleState::Translated);
}

QCoro::Task<> CaptureWindowController::runExpress(QPointer<CaptureWindowController> self, QString sent, quint64 seq)
{
    if (!self || !self->m_host) {
        co_return;
    }
    ExpressService& expresser = self->m_host->expresser();
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // The further ways are asked at once; they are applied only after the best phrasing.
    auto more = SharedCompletion<ExpressMore>::fromTask(expresser.more(sent, requestId));
    std::exception_ptr failure;
    ExpressBest best;
    try {
        best = co_await expresser.best(sent, requestId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_closed || self->m_requestSeq != seq) {
        co_return;
    }
    if (failure) {
        self->translationFailed(failure);
        co_return;
    }
    self->m_translatedText = sent;
    self->m_model->express()->begin(best, sent);
    self->m_model->setTranslation(best.best);
    self->m_model->setTermType(best.termType);
    self->m_model->setExpress(true);
    self->m_model->setShowToGrammar(true);
    self->m_model->setState(BubbleState::Translated);
    self->refreshMetrics();
    try {
        ExpressMore ways = co_await more;
        if (self && !self->m_closed && self->m_requestSeq == seq) {
            self->m_model->express()->applyMore(ways);
        }
    } catch (...) {
        if (self && !self->m_closed && self->m_requestSeq == seq &&
            !holds<CancellationError>(std::current_exception())) {
            Log::warn(QStringLiteral("bubble.express.more"), errorTypeName(std::current_exception()));
            self->m_model->express()->markFailed();
        }
    }
}

void CaptureWindowController::translationFailed(std::exception_ptr error)
{
    if (holds<CancellationError>(error)) {
        return;
    }
    if (holds<NeedLoginError>(error)) {
        m_model->setState(BubbleState::NeedLogin);
        return;
    }
    m_model->setError(failureText(error, localized("bubble.translateFailed")));
    m_model->setState(BubbleState::Failed);
}

void CaptureWindowController::textEdited()
{
    if (m_closed || m_mode != Mode::bubble || m_model->quick() || m_model->tab() != BubbleTab::Translate) {
        return;
    }
    const BubbleState state = m_model->state();
    const QString current = m_model->normalizedText();
    if (state == BubbleState::Input || state == BubbleState::Notice || current.isEmpty() ||
        (current == m_translatedText && state == BubbleState::Translated)) {
        return;
    }
    ++m_requestSeq; // an answer still under way is for the text before this edit
    if (m_model->isNativeInput()) {
        ++m_debounceSeq;
        resetExpress();
        m_model->setState(BubbleState::Input);
        return;
    }
    m_model->setState(BubbleState::Translating);
    const quint64 debounce = ++m_debounceSeq;
    QPointer<CaptureWindowController> self(this);
    m_setup.schedule(editDebounce, this, [self, debounce] {
        if (self && self->m_debounceSeq == debounce) {
            self->translate();
        }
    });
}

void CaptureWindowController::bubbleTabChanged()
{
    if (m_closed || m_mode != Mode::bubble) {
        return;
    }
    refreshMetrics();
    if (m_model->tab() == BubbleTab::Grammar) {
        ++m_debounceSeq;
        checkGrammar(false);
        focusGrammarInput(3);
    } else {
        const BubbleState state = m_model->state();
        if (!m_model->normalizedText().isEmpty() && state != BubbleState::Input && state != BubbleState::Notice &&
            m_model->normalizedText() != m_translatedText) {
            translate();
        }
    }
    m_model->followup()->sync();
}

void CaptureWindowController::resetExpress()
{
    m_model->express()->reset();
    m_model->setExpress(false);
    m_model->setShowToGrammar(false);
}

void CaptureWindowController::saveExpressLine(const QUuid& id)
{
    const std::optional<ExpressLine> line = m_model->express()->line(id);
    if (!line || line->saved) {
        return;
    }
    QPointer<ExpressModel> card(m_model->express());
    saveTerm(line->english, line->meaning, std::nullopt, [card, id] {
        if (card) {
            card->markLineSaved(id);
        }
    });
}

void CaptureWindowController::saveExpressBest()
{
    const ExpressModel& card = *m_model->express();
    if (!card.best() || card.bestSaved()) {
        return;
    }
    QPointer<ExpressModel> weakCard(m_model->express());
    saveTerm(card.best()->best, card.askedText(), card.best()->termType, [weakCard] {
        if (weakCard) {
            weakCard->setBestSaved(true);
        }
    });
}

void CaptureWindowController::save()
{
    if (!m_model->canSave() || m_model->normalizedText().size() > CaptureViewModel::saveLimit || m_model->isSaving() ||
        !m_host) {
        return;
    }
    m_model->setSaving(true);
    QPointer<CaptureWindowController> self(this);
    CaptureHost* host = m_host;
    spawnOnMain(this, [self, host] { return runSave(self, host, false); });
}

void CaptureWindowController::quickSave()
{
    if (!m_model->showsResultActions() || m_model->normalizedText().size() > CaptureViewModel::quickSaveLimit ||
        m_model->isSaving() || !m_host) {
        return;
    }
    m_model->setSaving(true);
    QPointer<CaptureWindowController> self(this);
    CaptureHost* host = m_host;
    spawnOnMain(this, [self, host] { return runSave(self, host, true); });
}

QCoro::Task<> CaptureWindowController::runSave(QPointer<CaptureWindowController> self, CaptureHost* host, bool quick)
{
    if (!self) {
        co_return;
    }
    CaptureViewModel& model = *self->m_model;
    QString saved = model.normalizedText();
    std::optional<QString> translation = model.translation();
    std::optional<QString> type = model.termType();
    const ExpressModel& card = *model.express();
    if (!quick && model.isExpress() && card.best()) {
        saved = card.best()->best;
        translation = card.askedText();
        type = card.best()->termType;
    }
    // The window may close, or go, while the host saves: its message still shows where the window was.
    QRectF frame = self->currentFrame();
    std::exception_ptr failure;
    SaveResult result;
    try {
        if (quick) {
            result = co_await host->quickSave(saved);
        } else {
            result = co_await host->saveToLibrary(saved, translation, type);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->m_model->setSaving(false);
        frame = self->currentFrame();
    }
    if (failure) {
        if (!holds<CancellationError>(failure)) {
            const QString error = failureText(failure, localized("error.unknown"));
            host->showSnack(
                localized(quick ? "snack.quickSaveFailed" : "snack.saveFailed", {{QStringLiteral("error"), error}}),
                frame);
        }
        co_return;
    }
    const QString message = localized(result.queued ? "snack.queued" : quick ? "snack.quickSaved" : "snack.saved");
    if (self) {
        self->showSaveMessage(message, result);
    } else {
        host->announceSave(result, message, frame);
    }
}

void CaptureWindowController::showSaveMessage(const QString& message, const SaveResult& result)
{
    const QRectF anchor = currentFrame();
    if (!m_model->isPinned() && m_mode == Mode::bubble) {
        close();
    }
    if (m_host) {
        m_host->announceSave(result, message, anchor);
    }
}

void CaptureWindowController::saveTerm(const QString& saved, std::optional<QString> translation,
                                       std::optional<QString> type, std::function<void()> done)
{
    if (!m_host) {
        return;
    }
    QPointer<CaptureWindowController> self(this);
    CaptureHost* host = m_host;
    spawnOnMain(this, [self, host, saved, translation, type, done] {
        return runSaveTerm(self, host, saved, translation, type, done);
    });
}

QCoro::Task<> CaptureWindowController::runSaveTerm(QPointer<CaptureWindowController> self, CaptureHost* host,
                                                   QString saved, std::optional<QString> translation,
                                                   std::optional<QString> type, std::function<void()> done)
{
    QRectF frame = self ? self->currentFrame() : QRectF();
    std::exception_ptr failure;
    SaveResult result;
    try {
        result = co_await host->saveToLibrary(saved, translation, type);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        frame = self->currentFrame();
    }
    if (failure) {
        if (!holds<CancellationError>(failure)) {
            host->showSnack(localized("snack.saveFailed",
                                      {{QStringLiteral("error"), failureText(failure, localized("error.unknown"))}}),
                            frame);
        }
        co_return;
    }
    if (done) {
        done(); // holds what it marks weakly
    }
    const QString message =
        result.queued ? localized("snack.queued") : localized("snack.savedTerm", {{QStringLiteral("term"), saved}});
    host->announceSave(result, message, frame);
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
    m_awaitingLogin = true;
    m_host->showLoginWindow(std::nullopt);
}

BubbleActions CaptureWindowController::bubbleActions()
{
    QPointer<CaptureWindowController> weak(this);
    const auto alive = [weak](void (CaptureWindowController::*operation)()) {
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
            weak->copyText(weak->m_model->normalizedText());
        }
    };
    actions.togglePin = [weak] {
        if (weak) {
            weak->m_model->setPinned(!weak->m_model->isPinned());
        }
    };
    actions.close = alive(&CaptureWindowController::close);
    // A grammar result or the English of a native-language text is explained; anything else continues in the
    // sidebar as it is.
    actions.expand = [weak] {
        if (!weak || weak->m_closed || weak->explainFromBubble()) {
            return;
        }
        if (weak->m_mode == Mode::sidebar) {
            weak->expand(MainTab::explain);
        } else if (weak->m_host) {
            weak->m_host->openInSidebar(*weak);
        }
    };
    actions.maximize = alive(&CaptureWindowController::maximize);
    actions.translate = alive(&CaptureWindowController::translate);
    actions.retry = alive(&CaptureWindowController::translate);
    actions.edited = alive(&CaptureWindowController::textEdited);
    actions.login = alive(&CaptureWindowController::showLoginWindow);
    actions.save = alive(&CaptureWindowController::save);
    actions.quickSave = alive(&CaptureWindowController::quickSave);
    actions.retake = [weak] {
        if (weak) {
            CaptureHost* host = weak->m_host;
            weak->close();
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
        if (weak && !weak->m_model->translationText().isEmpty()) {
            weak->copyText(weak->m_model->translationText());
        }
    };
    actions.setScene = [weak](WriteScene scene) {
        if (weak) {
            weak->setGrammarScene(scene);
        }
    };
    actions.grammar.run = alive(&CaptureWindowController::runGrammar);
    actions.grammar.retry = [weak] {
        if (weak) {
            weak->checkGrammar(true);
        }
    };
    actions.grammar.setMode = [weak](WriteMode mode) {
        if (weak) {
            weak->setGrammarMode(mode);
        }
    };
    actions.grammar.copyBack = alive(&CaptureWindowController::copyGrammarBack);
    actions.grammar.replace = alive(&CaptureWindowController::replaceGrammar);
    actions.grammar.explain = [weak] {
        if (weak) {
            weak->explainGrammar(0, true);
        }
    };
    actions.grammar.ask = [weak](int change) {
        if (weak) {
            weak->askAboutChange(change);
        }
    };
    actions.grammar.askSentence = [weak](QList<int> changes) {
        if (weak) {
            weak->askAboutChanges(std::move(changes));
        }
    };
    actions.grammar.keep = [weak](QList<int> indices) {
        if (weak) {
            weak->keepChanges(std::move(indices));
        }
    };
    actions.grammar.saveSentence = [weak](WriteGroup group) {
        if (weak) {
            weak->saveSentence(group);
        }
    };
    actions.grammar.login = actions.login;
    actions.grammar.close = actions.close;
    actions.followup = followupActions();
    actions.ask = askCardActions();
    actions.express.speak = [weak](const QString& spoken) {
        if (weak && weak->m_host) {
            spawnOnMain(weak->m_host->speech().speak(spoken));
        }
    };
    actions.express.copy = [weak](const QString& copied) {
        if (weak) {
            weak->copyText(copied);
        }
    };
    actions.express.saveBest = alive(&CaptureWindowController::saveExpressBest);
    actions.express.save = [weak](const QUuid& id) {
        if (weak) {
            weak->saveExpressLine(id);
        }
    };
    return actions;
}

void CaptureWindowController::refreshMetrics()
{
    if (m_closed) {
        return;
    }
    const QPointF point = m_anchor ? m_anchor->bottomLeft() : (m_setup.pointer ? m_setup.pointer() : QPointF());
    const QRectF usable = usableFrame(screenContaining(point));
    BubbleMetrics metrics = BubbleMetrics::make(int(m_model->normalizedText().size()), usable.width(), usable.height());
    if (m_model->quick() || m_model->isExpress() || m_model->tab() == BubbleTab::Grammar) {
        metrics.width = std::max(metrics.width, BubbleMetrics::roomyWidth);
    }
    if (metrics == m_metrics) {
        return;
    }
    m_metrics = metrics;
    applyMetrics();
}

void CaptureWindowController::applyMetrics()
{
    if (m_root) {
        m_root->setProperty("metrics", QVariant::fromValue(m_metrics));
    }
}

QSizeF CaptureWindowController::measure()
{
    if (!m_root) {
        return {m_metrics.width, 0};
    }
    return {m_root->implicitWidth(), m_root->implicitHeight()};
}

void CaptureWindowController::scheduleLayout()
{
    if (m_layoutQueued || m_closed) {
        return;
    }
    m_layoutQueued = true;
    QPointer<CaptureWindowController> self(this);
    m_setup.schedule(std::chrono::milliseconds(0), this, [self] {
        if (self) {
            self->m_layoutQueued = false;
            // Every change may change what the follow-up questions are about.
            self->m_model->followup()->sync();
            self->layoutBubble();
        }
    });
}

void CaptureWindowController::layoutBubble()
{
    if (m_closed || m_mode != Mode::bubble) {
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
        origin = QPointF(frame.x(), std::min(frame.y(), usable.bottom() - placementMargin - size.height()));
    }
    const QRect frame(QPoint(qRound(origin.x()), qRound(origin.y())),
                      QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
    m_placing = true;
    m_placedAt.append(frame.topLeft());
    while (m_placedAt.size() > placementsKept) {
        m_placedAt.removeFirst();
    }
    m_placed = true;
    m_panel->setGeometry(frame);
    m_placing = false;
    m_lastFrame = QRectF(frame);
    const qreal radius = m_root ? m_root->property("cardRadius").toReal() : 0;
    m_panel->cutToCard(QRectF(QPointF(0, 0), QSizeF(frame.size())), radius,
                       Palette::card.resolve(Theme::shared().appearance()));
}

QSizeF CaptureWindowController::squeeze(qreal width, qreal height, qreal available)
{
    const BubbleMetrics before = m_metrics;
    const QSizeF size = squeezeMetrics(m_metrics, QSizeF(width, height), available, [this](const BubbleMetrics& m) {
        if (m_root) {
            m_root->setProperty("metrics", QVariant::fromValue(m));
        }
        return measure();
    });
    if (m_metrics != before) {
        applyMetrics();
    }
    return size;
}

void CaptureWindowController::panelMoved()
{
    if (m_placing || m_closed || !m_placed) {
        return;
    }
    // The window manager reports our own moves later, each at a position we asked for.
    if (m_placedAt.contains(m_panel->position())) {
        return;
    }
    m_anchor.reset();
    m_placedAt.clear();
    m_lastFrame = QRectF(m_panel->geometry());
}

void CaptureWindowController::pinChanged(bool pinned)
{
    if (!m_closed) {
        platform::X11Window::setOnAllDesktops(*m_panel, pinned);
    }
}

void CaptureWindowController::screensChanged()
{
    dockSidebar();
    layoutBubble();
}

} // namespace vantrop
