/*
 * Turns typing into delayed checks and a finished check into text for the target application or
 * the clipboard. Model signals lead to scheduleCheck, then runCheck, request and handleResult,
 * which calls submit, and so fill, when a write-back was waiting. Nothing in flight is aborted:
 * raising m_timerSeq voids a delayed check and raising m_requestSeq voids a reply. m_asked
 * remembers the text, mode and scene last sent, so further typing does not ask the same thing
 * twice. m_open gates most steps, and both close and fill clear it before they tidy up.
 */
#include "app/writebox/WriteBoxController.h"

#include "app/ask/GrammarKeeping.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/LanguageWatch.h"
#include "app/ui/Screens.h"
#include "app/ui/UsageModeState.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/TextHelpers.h"
#include "core/writing/TextScript.h"
#include "core/writing/WriteSceneGuess.h"
#include "platform/network/NetworkReachability.h"

#include <QCursor>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

namespace vantrop {

namespace {

// The text has just ended a sentence: its last scalar is one of . ? ! and their full-width forms.
bool endsWithSentenceMark(const QString& text)
{
    // back() needs a non-empty string.
    if (text.isEmpty())
        return false;
    const char16_t last = text.back().unicode();
    return last == u'.' || last == u'?' || last == u'!' || last == u'\u3002' || last == u'\uFF1F' || last == u'\uFF01';
}

QDateTime utcOf(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC);
}

} // namespace

// Fills in the optional services first, because the lines below already call some of them, then
// wires the actions, the panel and the model to this object. The stored closures go through a
// QPointer, so a call that comes after the controller's end does nothing.
WriteBoxController::WriteBoxController(WriteBoxServices services, QQmlEngine& engine, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_model(new WriteBoxModel(m_services.defaults, this)),
      m_actions(new WriteBoxActions(this))
{
    if (!m_services.clock)
        m_services.clock = systemWallClock();
    if (!m_services.schedule) {
        m_services.schedule = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
            QTimer::singleShot(delay, context, std::move(work));
        };
    }
    if (!m_services.makeClickMonitor)
        m_services.makeClickMonitor = [] { return platform::makeX11ClickMonitor(); };
    if (!m_services.pointer)
        m_services.pointer = [] { return QPointF(QCursor::pos()); };
    // The reachability signal is connected together with the default only. Whoever supplies
    // `online` must also call networkChanged(), or m_online keeps the value read here.
    if (!m_services.online) {
        m_services.online = [] { return platform::NetworkReachability::shared().online(); };
        connect(&platform::NetworkReachability::shared(), &platform::NetworkReachability::onlineChanged, this,
                &WriteBoxController::networkChanged);
    }
    m_online = m_services.online();
    sessionChanged();

    QPointer<WriteBoxController> self(this);
    m_actions->submit = [self] {
        if (self)
            self->submit();
    };
    m_actions->copy = [self] {
        if (self)
            self->copy();
    };
    // Goes to escape() rather than close(), so the view's close action first takes back a waiting
    // write-back, just as the Escape key does.
    m_actions->close = [self] {
        if (self)
            self->escape();
    };
    m_actions->copyOriginal = [self] {
        if (self)
            self->copyOriginal();
    };
    // Calls runCheck() directly: scheduleCheck() would find the failed text equal to m_asked and
    // ask nothing.
    m_actions->retry = [self] {
        if (self)
            self->runCheck();
    };
    m_actions->login = [self] {
        if (self && self->m_services.login)
            self->m_services.login();
    };
    m_actions->setMode = [self](WriteMode mode) {
        if (self)
            self->setMode(mode);
    };
    m_actions->setScene = [self](WriteScene scene) {
        if (self)
            self->setScene(scene);
    };
    m_actions->keep = [self](QList<int> changes) {
        if (self)
            self->keep(std::move(changes));
    };
    m_actions->star = [self](int change) {
        if (self)
            self->star(change);
    };

    m_panel = std::make_unique<FloatingPanel>(QRect(0, 0, 420, 160), &engine);
    m_panel->setTitle(L::text(QStringLiteral("writeBox.aria")));
    // The box takes the focus when shown: the user types into it at once.
    m_panel->setProperty("_q_showWithoutActivating", false);
    m_panel->setColor(Qt::transparent);
    // Frees the native window's resources. The next show() creates them again, with the property
    // and colour set above already in place.
    m_panel->destroy();
    m_panel->onEscape = [self] {
        if (self)
            self->escape();
    };
    m_panel->onResignKey = [self] {
        if (self)
            self->close();
    };
    // The initial properties must be set before setSource(), since they are applied while the root
    // object is being created.
    m_panel->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_model)},
                                   {QStringLiteral("actions"), QVariant::fromValue(m_actions)},
                                   {QStringLiteral("card"), false}});
    m_panel->setSource(m_services.view);
    // Without a root object the size signals cannot be followed, and place() falls back to the
    // panel's own size.
    if (QQuickItem* root = m_panel->rootObject()) {
        connect(root, &QQuickItem::implicitHeightChanged, this, &WriteBoxController::schedulePlace);
        connect(root, &QQuickItem::implicitWidthChanged, this, &WriteBoxController::schedulePlace);
    } else {
        Log::warn(QStringLiteral("writebox.view"), QStringLiteral("errors=%1").arg(m_panel->errors().size()));
    }
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this,
            [this] { m_panel->setTitle(L::text(QStringLiteral("writeBox.aria"))); });

    // The panel follows its content's size.
    connect(m_model, &WriteBoxModel::changed, this, &WriteBoxController::schedulePlace);
    // Every distinct change of (committed text, composing) schedules a check on the next turn.
    const auto textOrComposing = [self] {
        if (!self)
            return;
        // The pair is read on the later turn, not when the signal fires. If one commit changes
        // both the text and the composing state, two callbacks are queued: the first stores the
        // new pair and schedules a check, the second finds nothing changed and stops.
        self->m_services.schedule(std::chrono::milliseconds(0), self, [self] {
            if (!self)
                return;
            const QString committed = self->m_model->committedText();
            const bool composing = self->m_model->composing();
            if (committed == self->m_lastCommitted && composing == self->m_lastComposing)
                return;
            self->m_lastCommitted = committed;
            self->m_lastComposing = composing;
            self->scheduleCheck();
        });
    };
    connect(m_model, &WriteBoxModel::committedTextChanged, this, textOrComposing);
    connect(m_model, &WriteBoxModel::composingChanged, this, textOrComposing);
    m_model->saving()->setKeepsLibrary(UsageModeState::shared().isLearning());
    connect(&UsageModeState::shared(), &UsageModeState::modeChanged, this,
            [this] { m_model->saving()->setKeepsLibrary(UsageModeState::shared().isLearning()); });
    // A move by the user arrives here as well as one made by place(); panelMoved() tells them
    // apart by m_placing.
    connect(m_panel.get(), &QWindow::xChanged, this, &WriteBoxController::panelMoved);
    connect(m_panel.get(), &QWindow::yChanged, this, &WriteBoxController::panelMoved);
}

// The callbacks are cleared by hand because the QPointer they hold is still set while the members
// are being destroyed: it becomes null only in the QObject destructor. A focus loss caused by the
// panel going down would otherwise call into a half-destroyed controller.
WriteBoxController::~WriteBoxController()
{
    stopClickWatch();
    if (m_panel) {
        m_panel->onEscape = nullptr;
        m_panel->onResignKey = nullptr;
    }
}

QQuickWindow* WriteBoxController::window() const
{
    return m_panel.get();
}

QRectF WriteBoxController::panelFrame() const
{
    return QRectF(m_panel->geometry());
}

QDateTime WriteBoxController::now() const
{
    return utcOf(m_services.clock());
}

void WriteBoxController::open(std::optional<platform::RunningApplication> target, QPointF at)
{
    if (m_open) {
        close();
        return;
    }
    m_target = std::move(target);
    std::optional<QString> name;
    if (m_target && !m_target->name.isEmpty())
        name = m_target->name;
    m_model->setTarget(name);
    // Each opening starts from the scene guessed for the target and gives the mode back to the
    // automatic choice, so picks made in the previous opening do not carry over.
    m_model->choices()->setScene(sceneForApp(name));
    m_model->choices()->setModeChosen(false);
    m_model->setPhase(WriteBoxModel::Idle);
    m_model->setPendingSubmit(false);
    m_model->check()->reset();
    m_asked.reset();
    m_pointer = at;
    // Must be set before place(), which does nothing for a closed box.
    m_open = true;

    std::optional<QString> restored;
    if (m_draft && m_draft->savedAt.isValid()) {
        // The comparison is strict and in milliseconds: a draft 299999 ms old comes back, one of
        // 300000 ms does not.
        if (m_draft->savedAt.msecsTo(now()) < std::chrono::milliseconds(draftLifetime).count())
            restored = m_draft->text;
    }
    // The draft is used up whether or not it was restored; close() stores a new one from the text
    // then present.
    m_draft.reset();
    m_model->putInput(restored.value_or(QString()));

    // Placed before it is shown, so that the panel does not first appear at its previous position.
    place();
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
    focusInput(3);

    if (!m_clickMonitor) {
        m_clickMonitor = m_services.makeClickMonitor();
        QPointer<WriteBoxController> self(this);
        // A press outside the panel closes the box, except during composition, when it may land on
        // the input method's own window. If the monitor cannot start it is dropped, and the next
        // opening tries again.
        if (m_clickMonitor && !m_clickMonitor->start([self](QPoint point) {
                if (self && self->m_open && !self->m_model->composing() && !self->panelFrame().contains(point))
                    self->close();
            })) {
            m_clickMonitor.reset();
        }
    }
    const QString from = m_target && !m_target->identity.isEmpty() ? m_target->identity : QStringLiteral("menu");
    Log::info(QStringLiteral("writebox.open"), restored ? from + QStringLiteral(" draft") : from);
}

// The order matters. An open box must be closed first, or open() would toggle it shut, and close()
// overwrites m_draft with the box's current text, so the new draft has to be stored after it. It
// is saved with the present time and so is fresh enough for open() to restore.
void WriteBoxController::openWithText(const QString& text, std::optional<platform::RunningApplication> target,
                                      QPointF at)
{
    close();
    m_draft = Draft{text, now()};
    open(std::move(target), at);
}

void WriteBoxController::close()
{
    if (!m_open)
        return;
    // Cleared before hide(), because hiding can take the focus away and call close() again through
    // onResignKey; that second call then returns at once.
    m_open = false;
    cancelTimer();
    // A reply still under way now carries an old number, and handleResult() drops it.
    ++m_requestSeq;
    m_model->setRequesting(false);
    m_model->setPendingSubmit(false);
    const QString current = m_model->text();
    if (!current.isEmpty()) {
        m_draft = Draft{current, now()};
    } else {
        m_draft.reset();
    }
    stopClickWatch();
    m_panel->hide();
}

void WriteBoxController::stopClickWatch()
{
    if (m_clickMonitor) {
        m_clickMonitor->stop();
        m_clickMonitor.reset();
    }
}

// Retries on later turns while the view has no input to focus. `attempts` counts the retries left,
// so a call with 3 makes up to four tries and then gives up silently.
void WriteBoxController::focusInput(int attempts)
{
    QQuickItem* root = m_panel->rootObject();
    if (root && m_model->hasInput()) {
        QMetaObject::invokeMethod(root, "focusInput");
        return;
    }
    if (attempts >= 1) {
        QPointer<WriteBoxController> self(this);
        m_services.schedule(std::chrono::milliseconds(0), this, [self, attempts] {
            if (self && self->m_open)
                self->focusInput(attempts - 1);
        });
    }
}

// Merges a burst of size and model changes into one placement on a later turn.
void WriteBoxController::schedulePlace()
{
    if (m_placeQueued)
        return;
    m_placeQueued = true;
    QPointer<WriteBoxController> self(this);
    m_services.schedule(std::chrono::milliseconds(0), this, [self] {
        if (!self)
            return;
        // Cleared before place(), so that a size change caused by the placement itself can queue
        // another one.
        self->m_placeQueued = false;
        self->place();
    });
}

// Puts the panel above m_pointer, or below it when there is no room, and keeps it inside the
// usable area of that screen. It runs again whenever the content changes size, so m_pointer acts
// as a lasting anchor and not just as the opening position.
void WriteBoxController::place()
{
    if (!m_open)
        return;
    QQuickItem* root = m_panel->rootObject();
    // A root that has no implicit size yet reports zero; the panel's present size stands in for
    // it.
    const qreal w = root && root->implicitWidth() > 0 ? root->implicitWidth() : m_panel->width();
    const qreal h = root && root->implicitHeight() > 0 ? root->implicitHeight() : m_panel->height();
    const QRectF area = usableFrame(screenContaining(m_pointer));
    // With the area's top at 0 and a height of 160, a pointer at y 500 gives 328. A pointer at y
    // 100 gives -72, which is above the limit of 12, so the panel goes below the pointer at 122.
    qreal y = m_pointer.y() - margin - h;
    if (y < area.top() + margin)
        y = m_pointer.y() + 22;
    // The inner max() settles the case of a panel taller than the area: the upper limit then
    // becomes the top margin, so the top edge stays visible and the bottom runs over.
    y = std::min(std::max(area.top() + margin, area.bottom() - h - margin), std::max(y, area.top() + margin));
    qreal x = m_pointer.x() - w / 2;
    // With an area from 0 to 1920 and a width of 420, a pointer at x 1900 asks for 1690 and is
    // held at 1488, which leaves the margin of 12 on the right.
    x = std::min(std::max(area.left() + margin, area.right() - w - margin), std::max(x, area.left() + margin));
    // Marks the moves reported during setGeometry() as the controller's own, so panelMoved() does
    // not take them for a drag and shift the anchor.
    m_placing = true;
    m_panel->setGeometry(QRectF(x, y, w, h).toAlignedRect());
    m_placing = false;
}

// Turns a dragged position back into the anchor that place() would have needed for it. A bottom
// edge at 488 gives an anchor of 500, from which place() computes 500 - 12 - h: the bottom edge
// stays where the user left it while the height changes, as long as there is room above.
void WriteBoxController::panelMoved()
{
    if (!m_open || m_placing)
        return;
    const QRectF frame = panelFrame();
    m_pointer = QPointF(frame.center().x(), frame.bottom() + margin);
}

// Decides whether and when the current text is checked. The steps are ordered: the old timer is
// voided first, so that even an early return leaves no check running for outdated text.
void WriteBoxController::scheduleCheck()
{
    if (!m_open)
        return;
    cancelTimer();
    const QString committed = m_model->committedText();
    // Sets the mode on the choices directly, since the controller's own setMode() would mark it as
    // chosen and end the automatic choice. It comes before the length test, so the mode also
    // follows texts too short to check.
    if (!m_model->choices()->modeChosen())
        m_model->choices()->setMode(textScriptMix(committed) != 0 ? WriteMode::natural : WriteMode::fix);
    const QString t = m_model->trimmedText();
    // The count is in graphemes, so a single emoji built from several code points is still one and
    // too short.
    if (graphemeCount(t) < minCheckLength) {
        ++m_requestSeq;
        // Forgetting the last question lets the same text be asked again after it was deleted and
        // retyped.
        m_asked.reset();
        m_model->setRequesting(false);
        m_model->setPendingSubmit(false); // a write-back asked for a too-short text is not kept for later
        m_model->check()->reset();
        m_model->setPhase(WriteBoxModel::Idle);
        return;
    }
    // No timer is started during composition. The change of the composing state at its end leads
    // back here.
    if (m_model->composing())
        return;
    // Adding a space after a checked text leaves the trimmed text equal, so nothing is asked and a
    // request under way for it goes on.
    if (m_asked == Asked{t, m_model->choices()->mode(), m_model->choices()->scene()})
        return;
    std::chrono::milliseconds delay = editDelay;
    if (endsWithSentenceMark(t)) {
        delay = sentenceDelay;
    } else if (m_asked && t.startsWith(m_asked->text)) {
        delay = graphemeCount(t) - graphemeCount(m_asked->text) >= 3 ? editDelay : shortAddDelay;
    }
    // The callback keeps its number; any later timer or cancelTimer() raises m_timerSeq, and the
    // callback then finds a mismatch and does nothing.
    const quint64 number = ++m_timerSeq;
    QPointer<WriteBoxController> self(this);
    m_services.schedule(delay, this, [self, number] {
        if (self && self->m_timerSeq == number)
            self->runCheck();
    });
}

// Asks at once, without comparing with m_asked, which is why retry, submit and the mode and scene
// changes come here directly. Voiding the timer keeps a delayed check from asking again right
// after.
void WriteBoxController::runCheck()
{
    if (!m_open)
        return;
    cancelTimer();
    const QString t = m_model->trimmedText();
    if (graphemeCount(t) < minCheckLength || !m_services.write)
        return;
    // From here on the reply to any earlier request is outdated.
    const quint64 number = ++m_requestSeq;
    const WriteMode mode = m_model->choices()->mode();
    const WriteScene scene = m_model->choices()->scene();
    m_asked = Asked{t, mode, scene};
    m_model->setRequesting(true);
    // An earlier result stays in view while the new one is fetched; the loading phase is for a box
    // that has nothing to show.
    if (!m_model->check()->hasResult())
        m_model->setPhase(WriteBoxModel::Loading);
    spawnOnMain(request(number, t, mode, scene));
}

// Awaits one check and hands its result or its exception to handleResult(). The arguments are
// taken by value because the coroutine outlives the call that started it, and the controller may
// be gone by the time it resumes, so `self` is tested before any member is touched.
QCoro::Task<> WriteBoxController::request(quint64 number, QString text, WriteMode mode, WriteScene scene)
{
    QPointer<WriteBoxController> self(this);
    std::optional<WriteResult> result;
    std::exception_ptr error;
    try {
        // The call stands inside the try as well, so an exception thrown before a task is returned
        // is handled like one from the await.
        QCoro::Task<WriteResult> asked = m_services.write(text, mode, scene);
        result = co_await std::move(asked);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    handleResult(number, std::move(result), error, text, mode, scene);
}

void WriteBoxController::handleResult(quint64 number, std::optional<WriteResult> result, std::exception_ptr error,
                                      QString text, WriteMode mode, WriteScene scene)
{
    // A dropped reply leaves the requesting flag alone, since the flag may by now belong to a
    // newer request.
    if (!m_open || number != m_requestSeq)
        return;
    m_model->setRequesting(false);
    if (result) {
        // The scene the result was asked with, which keep() records; the menu may show another one
        // by then.
        m_resultScene = scene;
        // Both values are read before the result is moved into the model.
        const QString language = result->language;
        const qsizetype changes = result->changes.size();
        m_model->check()->apply(std::move(*result), text, mode);
        m_model->setPhase(WriteBoxModel::Result);
        Log::info(QStringLiteral("writebox.result"),
                  QStringLiteral("%1 %2 %3 changes").arg(rawValue(mode), language).arg(changes));
        // A waiting write-back is carried out only if the text is still the one that was checked.
        // Otherwise the flag stays set here, and a later reply can fulfil it.
        if (m_model->pendingSubmit() && m_model->resultIsCurrent())
            submit();
        return;
    }
    // A failure ends the wait, so that a later retry shows its result instead of pasting it
    // unasked.
    m_model->setPendingSubmit(false);
    if (holds<NeedLoginError>(error)) {
        m_model->setPhase(WriteBoxModel::NeedLogin);
        return;
    }
    Log::error(QStringLiteral("writebox.failed"), error);
    bool offline = false;
    try {
        // request() sets either a result or an error, so without a result there is an exception to
        // rethrow; a null one must not be. Status 0 counts as offline only while the network is
        // also known to be down; any other failure gets its own text.
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        offline = e.status() == 0 && !m_online;
    } catch (...) {
    }
    if (offline) {
        m_model->setPhase(WriteBoxModel::Offline);
        return;
    }
    m_model->setPhase(WriteBoxModel::Failed, failureText(error, L::text(QStringLiteral("error.unknown"))));
}

// Writes back at once when a current result has a final text. Otherwise it notes the wish and lets
// handleResult() call it again once the reply is in.
void WriteBoxController::submit()
{
    if (!m_open || !m_model->hasText())
        return;
    if (m_model->resultIsCurrent()) {
        if (const std::optional<QString> final = m_model->check()->finalText()) {
            fill(*final, false);
            return;
        }
    }
    const WriteBoxModel::Phase phase = m_model->phase();
    // After a failure nothing is asked from here; the box waits for a retry, a sign-in or a
    // changed text.
    if (phase == WriteBoxModel::Failed || phase == WriteBoxModel::Offline || phase == WriteBoxModel::NeedLogin)
        return;
    const QString t = m_model->trimmedText();
    // A text too short to be checked never gets a result: nothing waits for one.
    if (graphemeCount(t) < minCheckLength)
        return;
    m_model->setPendingSubmit(true);
    // The running request already asks exactly this, so its reply is awaited; a second request
    // would discard it. m_asked alone would not do, as it stays set after the reply.
    if (m_model->requesting() && m_asked == Asked{t, m_model->choices()->mode(), m_model->choices()->scene()})
        return;
    runCheck();
}

// Works in two steps: the first call takes back a waiting write-back and leaves the box open, the
// next one closes it.
void WriteBoxController::escape()
{
    if (m_model->pendingSubmit()) {
        m_model->setPendingSubmit(false);
        return;
    }
    close();
}

// Leaves the box open and the draft untouched, unlike fill(), and does nothing while the result
// belongs to an older text.
void WriteBoxController::copy()
{
    if (!m_model->resultIsCurrent())
        return;
    const std::optional<QString> final = m_model->check()->finalText();
    if (!final)
        return;
    if (m_services.copyText)
        m_services.copyText(*final);
    if (m_services.snack)
        m_services.snack(L::text(QStringLiteral("snack.copiedEnglish")), panelFrame());
}

void WriteBoxController::copyOriginal()
{
    if (m_model->hasText())
        fill(m_model->trimmedText(), true);
}

// Ends the session as close() does, but drops the draft because the text is being delivered. It
// then pastes into the target, or copies when there is no target or no way to paste.
void WriteBoxController::fill(const QString& text, bool original)
{
    // Taken before the panel is hidden, because the message appears where the box was.
    const QRectF frame = panelFrame();
    m_open = false;
    cancelTimer();
    ++m_requestSeq;
    m_model->setRequesting(false);
    m_model->setPendingSubmit(false);
    m_draft.reset();
    stopClickWatch();
    // Hidden before the paste begins, so that the box does not hold the focus the target needs.
    m_panel->hide();
    const QString kind = original ? QStringLiteral("original") : QStringLiteral("english");
    if (m_target && m_services.pasteInto) {
        spawnOnMain(filled(QPointer<WriteBoxController>(this), m_services.pasteInto(text, *m_target), *m_target,
                           text.size(), frame, original));
        return;
    }
    if (m_services.copyText)
        m_services.copyText(text);
    if (m_services.snack) {
        // A known target that could not be pasted into gets the fallback message, whichever text
        // was copied; the other two keys are for a box opened without a target.
        const QString key = m_target   ? QStringLiteral("snack.fillFallback")
                            : original ? QStringLiteral("snack.copiedOriginal")
                                       : QStringLiteral("snack.copiedEnglish");
        m_services.snack(L::text(key), frame);
    }
    Log::info(QStringLiteral("writebox.copy"), QStringLiteral("%1 %2 chars").arg(kind).arg(text.size()));
}

// Static, with its data passed by value, because the box may be opened again for another target
// before the paste ends: the message must still name the old target and appear at the old frame.
QCoro::Task<> WriteBoxController::filled(QPointer<WriteBoxController> self, QCoro::Task<PasteOutcome> pasting,
                                         platform::RunningApplication target, qsizetype chars, QRectF frame,
                                         bool original)
{
    const PasteOutcome outcome = co_await std::move(pasting);
    if (!self)
        co_return;
    const QString name = target.name.isEmpty() ? L::text(QStringLiteral("writeBox.target.unknown")) : target.name;
    const QString kind = original ? QStringLiteral("original") : QStringLiteral("english");
    QString message;
    switch (outcome) {
    case PasteOutcome::pasted:
        message = L::text(QStringLiteral("snack.filled"), {{QStringLiteral("app"), name}});
        // The logs of this function hold the length of the text, not the text itself.
        Log::info(QStringLiteral("writebox.fill"),
                  QStringLiteral("%1 %2 chars → %3")
                      .arg(kind)
                      .arg(chars)
                      .arg(target.identity.isEmpty() ? QStringLiteral("?") : target.identity));
        break;
    case PasteOutcome::noAccess:
        message = L::text(original ? QStringLiteral("snack.copiedOriginal.pasteInto")
                                   : QStringLiteral("snack.copiedEnglish.pasteInto"),
                          {{QStringLiteral("app"), name}});
        Log::info(QStringLiteral("writebox.copy"), QStringLiteral("no accessibility %1 chars").arg(chars));
        break;
    case PasteOutcome::notInFront:
        message = L::text(QStringLiteral("snack.fillFallback"));
        Log::info(QStringLiteral("writebox.copy"), QStringLiteral("%1 %2 chars").arg(kind).arg(chars));
        break;
    }
    if (self->m_services.snack)
        self->m_services.snack(message, frame);
}

void WriteBoxController::setMode(WriteMode mode)
{
    // Set before the comparison, so picking the mode already shown also pins it against the
    // automatic choice.
    m_model->choices()->setModeChosen(true);
    if (mode == m_model->choices()->mode())
        return;
    m_model->choices()->setMode(mode);
    if (m_model->hasText())
        runCheck();
}

void WriteBoxController::setScene(WriteScene scene)
{
    if (scene == m_model->choices()->scene())
        return;
    m_model->choices()->setScene(scene);
    if (m_model->hasText())
        runCheck();
}

void WriteBoxController::keep(QList<int> changes)
{
    // Changes are kept only in the learning mode, and the source is fetched anew for each call, as
    // there may be none.
    if (!m_open || !UsageModeState::shared().isLearning() || !m_services.grammarNotes)
        return;
    GrammarNotesSource* source = m_services.grammarNotes();
    if (!source)
        return;
    QPointer<WriteBoxController> self(this);
    WriteResultModel* check = m_model->check();
    // Scene and target are copied now, so the record describes the checked text even if either
    // changes before it is built.
    const WriteScene scene = m_resultScene;
    const std::optional<QString> app = m_model->target();
    m_model->check()->saves()->keep(
        std::move(changes), [check, scene, app] { return check->recordJSON(scene, app); },
        [](const QList<int>&) { return QList<GrammarMessage>(); }, *source,
        [self](KeepOutcome outcome) {
            // A result that comes after the box has closed is dropped together with its sign-in
            // prompt.
            if (!self || !self->m_open)
                return;
            if (const std::optional<QString> message = outcome.message(); message && self->m_services.snack)
                self->m_services.snack(*message, self->panelFrame());
            if (outcome.needsLogin() && self->m_services.login)
                self->m_services.login();
        });
}

// Does not depend on the learning mode, and its messages are shown even if the box has closed
// meanwhile, at the panel's last frame.
void WriteBoxController::star(int change)
{
    if (!m_services.saveTerm)
        return;
    QPointer<WriteBoxController> self(this);
    m_model->check()->saves()->star(
        change, m_services.saveTerm,
        [self](QString text) {
            if (self && self->m_services.snack)
                self->m_services.snack(text, self->panelFrame());
        },
        [self](SaveResult result, QString text) {
            if (!self)
                return;
            // The two are alternatives, so one save does not produce two messages.
            if (self->m_services.announce)
                self->m_services.announce(result, text, self->panelFrame());
            else if (self->m_services.snack)
                self->m_services.snack(text, self->panelFrame());
        });
}

void WriteBoxController::sessionChanged()
{
    m_model->saving()->setSignedIn(!m_services.signedIn || m_services.signedIn());
}

// Only the offline phase restarts by itself when the network returns; a box in the failed phase
// waits for the user.
void WriteBoxController::networkChanged(bool online)
{
    m_online = online;
    if (online && m_open && m_model->phase() == WriteBoxModel::Offline)
        runCheck();
}

} // namespace vantrop
