/*
 * Watches the text field in front of the user and offers a corrected version of a finished
 * sentence in a small card. A timer drives tick(), which checks the application in front, reads
 * its field and passes it to track(); once edited text has rested, ask() sends it and showResult()
 * places the card. While no allowed application is in front, the timer gives way to a watch on the
 * active window. Answers carry a number from m_requestSeq and are dropped when it has moved on.
 * The card's actions and the accept and dismiss keys work on the field, segment and application
 * last tracked.
 */
#include "app/writebox/AutoPopController.h"

#include "app/desktop/PasteBack.h"
#include "app/ui/Screens.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "app/writebox/CardPanel.h"
#include "app/writebox/WriteBoxActions.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/api/ApiError.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/AutoPopNative.h"
#include "core/language/TextKindClassifier.h"
#include "core/writing/WriteBoxRules.h"
#include "core/writing/WriteSceneGuess.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/x11/ActiveWindowWatch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include <qcorotimer.h>

namespace vantrop {

namespace {

constexpr std::chrono::milliseconds activationWait{400};
constexpr std::chrono::milliseconds activationPoll{20};

const char* kindName(TextKind kind)
{
    switch (kind) {
    case TextKind::native:
        return "native";
    case TextKind::mixed:
        return "mixed";
    case TextKind::english:
        return "english";
    }
    return "english";
}

// Gives the log a text's length in place of its words: 12 UTF-16 units with the suffix " button"
// become "12 chars button".
QString charsMessage(const QString& text, const char* suffix = "")
{
    return QStringLiteral("%1 chars%2").arg(text.size()).arg(QLatin1String(suffix));
}

} // namespace

// The engine is held by reference inside the function, so it must outlive the controller: card()
// asks for it only when the first card is built.
AutoPopController::AutoPopController(AutoPopServices services, QQmlEngine& engine, QObject* parent)
    : AutoPopController(
          std::move(services), [&engine]() -> QQmlEngine& { return engine; }, parent)
{}

// Fills in services the caller left out, builds the model and the card's actions, and ends in
// refresh(), so watching can begin before the constructor returns.
AutoPopController::AutoPopController(AutoPopServices services, std::function<QQmlEngine&()> engine, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_engine(std::move(engine))
{
    Q_ASSERT(isMainThread());
    if (!m_services.clock)
        m_services.clock = systemMonotonicClock();
    if (!m_services.identities) {
        AppIdentities::Hooks hooks;
        if (m_services.windows)
            hooks.windowAlive = AppIdentities::windowsAliveIn(m_services.windows);
        hooks.versionsInBackground = true;
        m_services.identities = std::make_shared<AppIdentities>(std::move(hooks));
    }
    if (m_services.ownPid == 0)
        m_services.ownPid = QCoreApplication::applicationPid();
    if (!m_services.usage)
        m_services.usage = &UsageModeState::shared();
    m_changedAt = m_services.clock();
    // The callbacks below hold weak pointers, so a key or card action that arrives after the
    // controller is gone does nothing.
    const QPointer<AutoPopController> self(this);
    m_keys = std::make_unique<AutoPopKeys>(m_services.hotkeys, [self](quint32 id) {
        if (self)
            self->onKey(id);
    });

    m_model = new WriteBoxModel(nullptr, this);
    m_model->check()->whyPanel()->setRemembersWhy(false);
    m_model->saving()->setKeepsLibrary(isLearning());
    sessionChanged();
    m_actions = new WriteBoxActions(this);
    const QPointer<AutoPopController> weak(this);
    m_actions->submit = [weak] {
        if (weak)
            weak->accept();
    };
    m_actions->copy = [weak] {
        if (weak)
            weak->copyResult();
    };
    m_actions->close = [weak] {
        if (weak)
            weak->dismiss();
    };
    m_actions->setMode = [weak](WriteMode mode) {
        if (weak)
            weak->setMode(mode);
    };
    m_actions->expand = [weak] {
        if (weak)
            weak->expand();
    };
    m_actions->analyze = [weak] {
        if (weak)
            weak->analyze();
    };
    m_actions->quickSave = [weak] {
        if (weak)
            weak->quickSave();
    };
    m_actions->keep = [weak](QList<int> changes) {
        if (weak)
            weak->keep(std::move(changes));
    };
    m_actions->star = [weak](int change) {
        if (weak)
            weak->star(change);
    };
    // The card follows its content's size while it shows.
    connect(m_model, &WriteBoxModel::changed, this, &AutoPopController::queuePlace);
    connect(m_services.usage, &UsageModeState::modeChanged, this,
            [this] { m_model->saving()->setKeepsLibrary(isLearning()); });

    m_timer = new QTimer(this);
    m_timer->setInterval(pollInterval);
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &AutoPopController::tick);
    refresh();
}

// The handler is taken back only when parked, as it is set only then. The keys object goes before
// the model, the actions and the timer, which are children deleted by QObject.
AutoPopController::~AutoPopController()
{
    if (m_services.activeWindowWatch && m_parked)
        m_services.activeWindowWatch->setHandler({});
    m_keys.reset();
}

WriteBoxModel& AutoPopController::model()
{
    return *m_model;
}

QWindow* AutoPopController::cardWindow() const
{
    return m_card.get();
}

std::optional<QString> AutoPopController::problem() const
{
    return m_problem;
}

bool AutoPopController::isWatchingActiveWindow() const
{
    return m_parked;
}

bool AutoPopController::cardVisible() const
{
    return m_card && m_card->isVisible();
}

bool AutoPopController::isLearning() const
{
    return m_services.usage->isLearning();
}

// ---- on and off ----

void AutoPopController::refresh()
{
    // Without a settings store the feature counts as off. When it is on and already polling,
    // nothing happens here, since tick() reads the settings afresh.
    const AutoPopMode mode = m_services.settings ? m_services.settings->settings().autoPop : AutoPopMode::off;
    const bool on = mode != AutoPopMode::off;
    const bool running = m_timer->isActive() || m_parked || m_running;
    if (on && !running) {
        m_running = true;
        Log::info(QStringLiteral("autopop.on"), rawValue(mode));
        resume();
    } else if (on) {
        // Settings changed (an application allowed): look at the front application again.
        if (m_parked)
            resume();
    } else if (running) {
        m_running = false;
        m_timer->stop();
        if (m_parked && m_services.activeWindowWatch)
            m_services.activeWindowWatch->setHandler({});
        m_parked = false;
        reset();
        m_app.reset();
        Log::info(QStringLiteral("autopop.off"));
    }
}

// Goes back to polling, whether parked or not; with the timer already running it changes nothing.
// With startTimer false the timer stays still.
void AutoPopController::resume()
{
    if (m_parked && m_services.activeWindowWatch)
        m_services.activeWindowWatch->setHandler({});
    m_parked = false;
    if (m_services.startTimer && !m_timer->isActive())
        m_timer->start();
}

// No allowed application in front: wait for the active window to change instead of polling.
void AutoPopController::park()
{
    // Without a watch, or when the handler below is refused, the timer goes on polling, so an
    // application coming to the front is still noticed.
    if (m_parked || !m_services.activeWindowWatch)
        return;
    const QPointer<AutoPopController> weak(this);
    if (!m_services.activeWindowWatch->setHandler([weak] {
            if (weak)
                weak->onActiveWindowChanged();
        }))
        return;
    m_parked = true;
    m_timer->stop();
}

void AutoPopController::onActiveWindowChanged()
{
    if (!m_parked || !m_running)
        return;
    // Unparked before the tick, because park() does nothing while m_parked is set: the tick can
    // then park again. If it does not, resume() restarts the timer. Ticking at once spares the
    // user a wait of one interval.
    m_services.activeWindowWatch->setHandler({});
    m_parked = false;
    tick();
    if (!m_parked)
        resume();
}

// Ends one showing: the keys go back to the application and a mode the user picked counts no more.
// The field, segment and asked text stay, so the next poll does not ask about the same text again.
void AutoPopController::hideCard()
{
    m_keys->setWanted(false);
    m_chosenMode.reset();
    m_model->setRequesting(false);
    if (cardVisible())
        m_card->hide();
}

// Forgets the text being followed but keeps m_quiet, so a dismissed sentence stays quiet when the
// user leaves the field and comes back.
void AutoPopController::resetFollowing()
{
    hideCard();
    m_field.reset();
    m_segment.reset();
    m_asked.reset();
    m_segmentEdited = false;
    // Makes a request still on its way stale: sent as 7, it comes back to find 8 and is dropped.
    ++m_requestSeq;
}

void AutoPopController::sessionChanged()
{
    m_model->saving()->setSignedIn(!m_services.signedIn || m_services.signedIn());
}

void AutoPopController::reset()
{
    resetFollowing();
    m_quiet.clear();
    m_problem.reset();
    m_unreadTicks.clear();
    m_services.identities->clear();
    Q_EMIT problemChanged();
}

// ---- the poll ----

void AutoPopController::tick()
{
    if (!m_running)
        return;
    const bool accessibility = m_services.accessibilityOn
                                   ? m_services.accessibilityOn()
                                   : (m_services.fields && m_services.fields->isAccessibilityEnabled());
    if ((m_services.writeBoxOpen && m_services.writeBoxOpen()) || !accessibility || !m_services.fields ||
        !m_services.windows) {
        // This path does not park: the writing box closing or accessibility coming on need not
        // change the active window, so polling has to go on to notice it.
        resetFollowing();
        m_app.reset();
        return;
    }
    const std::optional<platform::RunningApplication> front = m_services.windows->activeApplication();
    if (!front || front->pid == m_services.ownPid || front->identity.isEmpty()) {
        resetFollowing();
        m_app.reset();
        // Our own windows (the writing box, a bubble) come and go with the active window too.
        park();
        return;
    }
    if (!m_services.settings->settings().autoPopEnabled(front->identity)) {
        resetFollowing();
        m_app.reset();
        park();
        return;
    }
    // A new process or identity starts afresh. Another window of the same application only updates
    // the window, which accept() later brings to the front and pastes into.
    if (!m_app || m_app->pid != front->pid || m_app->identity != front->identity) {
        resetFollowing();
        m_app = front;
        m_services.identities->prune();
    } else {
        m_app->window = front->window;
    }
    const platform::FieldReader::Outcome outcome = m_services.fields->read(*front);
    switch (outcome.kind) {
    case platform::FieldReader::Kind::secure:
        // A password field: its text is never kept, sent or shown.
        resetFollowing();
        return;
    case platform::FieldReader::Kind::none:
    case platform::FieldReader::Kind::failed: {
        resetFollowing();
        // One failed read may be passing, so an application is noted as unreadable only after more
        // failed polls than the limit; a readable field sets the count back to 0.
        int& ticks = m_unreadTicks[front->identity];
        ++ticks;
        if (ticks > AutoPopRules::unreadableAfterTicks)
            noteReadable(*front, false);
        return;
    }
    case platform::FieldReader::Kind::field:
        break;
    }
    if (!outcome.field)
        return;
    noteReadable(*front, true);
    track(*outcome.field);
}

void AutoPopController::noteReadable(const platform::RunningApplication& app, bool readable)
{
    const std::optional<AppIdentity> identity = m_services.identities->identify(app);
    if (readable)
        m_unreadTicks[app.identity] = 0;
    if (identity && identity->versionPending)
        return; // recorded with its version on a later poll
    const QString version = identity && identity->version ? *identity->version : QString();
    const QString id = app.identity;
    // The entry is left alone when the version matches and the answer is no improvement. Stored as
    // readable at 1.2, a failed read at 1.2 changes nothing; stored as unreadable at 1.2, a good
    // read changes it; at 1.3 either answer is written.
    const bool changed = m_services.settings->update([&](AppSettings& settings) {
        const auto found = settings.autoPopApps.constFind(id);
        if (found != settings.autoPopApps.constEnd() && found->readable &&
            found->version.value_or(QString()) == version && !(!*found->readable && readable))
            return false;
        AutoPopApp entry = found != settings.autoPopApps.constEnd() ? *found : AutoPopApp{};
        if (found == settings.autoPopApps.constEnd() || entry.name.isEmpty())
            entry.name = identity ? identity->name : id;
        entry.readable = readable;
        entry.version = version;
        settings.autoPopApps.insert(id, entry);
        return true;
    });
    if (!changed)
        return;
    try {
        m_services.settings->save();
    } catch (const std::exception&) {
        // Logged by the store; the entry stays in memory and goes out with the next save.
    }
    Log::info(QStringLiteral("autopop.app"),
              id + (readable ? QStringLiteral(" readable") : QStringLiteral(" unreadable")));
}

// Follows one reading of the field. A changed segment restarts the wait and is only remembered;
// the request goes out on a later poll that finds the same text after the debounce time.
void AutoPopController::track(const platform::FieldReader::Field& field)
{
    const std::optional<AutoPopRules::Segment> segment = AutoPopRules::segment(field.text, field.selection);
    if (!segment) {
        resetFollowing();
        m_field = field; // an empty field typed into is text the user changed
        return;
    }
    // Elements are compared, not texts: two fields with equal text are still different places, and
    // a field without an element never matches.
    const bool sameElement = m_field && m_field->element && field.element && m_field->element->sameAs(*field.element);
    const std::optional<QString> before = sameElement ? std::optional<QString>(m_field->text) : std::nullopt;
    m_field = field;
    if (sameElement && m_segment && m_segment->text == segment->text) {
        m_segment = segment; // the same text; the caret may have moved
        // Asked once per text: ask() sets m_asked even when it sends nothing, so a text it turned
        // down is not classified again on the next poll.
        if (m_asked == segment->text || !m_segmentEdited)
            return;
        // A text without a sentence end waits until it changes, however long it rests. A quiet
        // text was dismissed or is a correction accepted earlier, and would only bring back a card
        // the user has dealt with.
        if (!m_quiet.contains(segment->text) && WriteBoxRules::endsSentence(segment->text) &&
            m_services.clock() - m_changedAt >= debounce)
            ask(segment->text);
        return;
    }
    m_segment = segment;
    // A running request is not numbered out here; showResult() drops its answer because the
    // segment no longer has the text that was sent.
    m_changedAt = m_services.clock();
    // Only text the user changes here is ever sent: a caret moved onto another line, or a field found with text in
    // it, sends nothing until that text is edited.
    m_segmentEdited =
        before && *before != field.text && before->mid(segment->range.location, segment->range.length) != segment->text;
    m_model->setCommittedText(segment->text);
    if (cardVisible()) {
        // Tab and Escape belong to the application again while the user types on.
        m_keys->setWanted(false);
        // In the same field the card stays up while the text changes; in another field it would
        // stand at the wrong place.
        if (!sameElement) {
            m_chosenMode.reset();
            m_model->setRequesting(false);
            m_card->hide();
        }
    }
}

void AutoPopController::ask(const QString& text)
{
    m_asked = text;
    const QString trimmed = vantrop::trimmed(text);
    if (!AutoPopRules::worthAsking(trimmed))
        return;
    const AppSettings settings = m_services.settings->settings();
    const QString native =
        AutoPopNative::effectiveLanguage(settings.nativeLanguage, L::language(), L::preferredLanguages());
    const std::optional<TextKind> kind = TextKindClassifier::classify(trimmed, native);
    if (!kind)
        return;
    if (!settings.autoPopKinds(m_app->identity).contains(*kind))
        return;
    // A mode picked on the card holds while the card shows, also for new text. Otherwise English
    // text goes out with fix, and native or mixed text with natural.
    const WriteMode mode = m_chosenMode.value_or(*kind == TextKind::english ? WriteMode::fix : WriteMode::natural);
    const std::optional<AppIdentity> identity = m_services.identities->identify(*m_app);
    const WriteScene scene = sceneForApp(identity ? std::optional(identity->name) : std::nullopt);
    const quint64 number = ++m_requestSeq;
    if (cardVisible())
        m_model->setRequesting(true);
    Log::info(QStringLiteral("autopop.ask"),
              QStringLiteral("%1 %2 %3").arg(m_app->identity, QLatin1String(kindName(*kind)), charsMessage(trimmed)));
    QCoro::Task<> request = runRequest(number, trimmed, text, mode, scene, *m_app, false);
    spawnOnMain(std::move(request));
}

// Shared by a first check and a mode change; the last flag decides how a failure is told. The
// parameters are values, since the caller's data may be gone by the time the coroutine wakes.
QCoro::Task<> AutoPopController::runRequest(quint64 number, QString trimmed, QString segmentText, WriteMode mode,
                                            WriteScene scene, platform::RunningApplication app, bool modeChange)
{
    const QPointer<AutoPopController> self(this);
    std::optional<WriteResult> result;
    std::exception_ptr failure;
    try {
        if (!m_services.write)
            throw CoreError::invalidOperation(QStringLiteral("no write service"));
        QCoro::Task<WriteResult> writing = m_services.write(trimmed, mode, scene);
        result = co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller can be deleted during the wait; no member may be touched before this check.
    if (!self)
        co_return;
    if (result) {
        showResult(number, std::move(*result), segmentText, mode, scene, app);
        co_return;
    }
    // A failed first check hides the card and sets the problem, while a failed mode change leaves
    // the card with its earlier result and shows a snack.
    if (!modeChange) {
        showFailure(number, failure);
        co_return;
    }
    if (number != m_requestSeq)
        co_return;
    m_model->setRequesting(false);
    showSnack(failureText(failure), cardFrame());
    Log::error(QStringLiteral("autopop.mode.failed"), failure);
}

// Rethrows the stored error to sort it by type: a missing sign-in, status 0 as offline, other API
// errors with their message, and the rest as unknown.
QString AutoPopController::failureText(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const NeedLoginError&) {
        return L::text(QStringLiteral("writeBox.auto.problem.login"));
    } catch (const ApiError& e) {
        if (e.status() == 0)
            return L::text(QStringLiteral("writeBox.auto.problem.offline"));
        return L::text(QStringLiteral("writeBox.auto.problem.failed"), {{QStringLiteral("error"), e.message()}});
    } catch (...) {
    }
    return L::text(QStringLiteral("writeBox.auto.problem.failed"),
                   {{QStringLiteral("error"), L::text(QStringLiteral("error.unknown"))}});
}

void AutoPopController::showResult(quint64 number, WriteResult result, QString segmentText, WriteMode mode,
                                   WriteScene scene, platform::RunningApplication app)
{
    // Typing does not raise the request number, so the text is compared as well. The application
    // must also be the same and a field still be followed; otherwise the correction would be
    // offered for the wrong text.
    if (number != m_requestSeq || !m_segment || m_segment->text != segmentText || !m_app || m_app->pid != app.pid ||
        m_app->identity != app.identity || !m_field)
        return;
    if (m_problem) {
        m_problem.reset();
        Q_EMIT problemChanged();
    }
    m_model->setRequesting(false);
    m_resultScene = scene;
    m_model->choices()->setMode(mode);
    const std::optional<AppIdentity> identity = m_services.identities->identify(app);
    m_model->setTarget(identity ? identity->name : app.name);
    const QString trimmed = vantrop::trimmed(segmentText);
    const int changes = int(result.changes.size());
    m_model->check()->apply(std::move(result), trimmed, mode);
    m_model->setPhase(WriteBoxModel::Result);

    bool show = false;
    // Only a result that is still current can be offered. Without a picked mode it must also not
    // be clean and must differ in words from the text; after a pick the card stays even for equal
    // words, so the user sees the answer.
    const std::optional<QString> put = m_model->resultIsCurrent() ? m_model->check()->finalText() : std::nullopt;
    if (put) {
        if (m_chosenMode)
            show = true;
        else if (!m_model->check()->isClean())
            show = !AutoPopRules::sameWords(*put, segmentText);
    }
    if (!show) {
        Log::info(QStringLiteral("autopop.clean"));
        hideCard();
        return;
    }
    // The model is reused from card to card, so what belonged to the last result is set back.
    m_model->check()->whyPanel()->setWhyOpen(false);
    m_model->saving()->setQuickSaved(false);
    m_model->saving()->setKeepsLibrary(isLearning());
    if (const std::optional<QRect> caret = m_services.fields->caretRect(*m_field))
        m_anchor = QRectF(*caret);
    else
        m_anchor = QRectF(QCursor::pos(), QSizeF(0, 0));
    place();
    // Taken only once the card is placed, so the application loses Tab and Escape only when there
    // is a card to answer.
    m_keys->setWanted(true);
    Log::info(QStringLiteral("autopop.card"), QStringLiteral("%1 changes").arg(changes));
}

// Outdated numbers are ignored as in showResult(). The problem stays until a good answer or a full
// reset; the next poll does not send the failed text again, as m_asked still holds it.
void AutoPopController::showFailure(quint64 number, std::exception_ptr error)
{
    if (number != m_requestSeq)
        return;
    m_model->setRequesting(false);
    m_problem = failureText(error);
    Q_EMIT problemChanged();
    Log::error(QStringLiteral("autopop.failed"), error);
    hideCard();
}

CardPanel& AutoPopController::card()
{
    if (!m_card) {
        m_card = std::make_unique<CardPanel>(m_engine(), *m_model, *m_actions);
        const QPointer<AutoPopController> weak(this);
        m_card->onEscape = [weak] {
            if (weak)
                weak->dismiss();
        };
        connect(m_card.get(), &CardPanel::contentSizeChanged, this, &AutoPopController::queuePlace);
    }
    return *m_card;
}

void AutoPopController::queuePlace()
{
    if (m_placeQueued)
        return;
    // Several changes in one event loop turn lead to one placing. The flag is cleared before
    // place(), so a size change caused by placing can queue another.
    m_placeQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_placeQueued = false;
        if (cardVisible())
            place();
    });
}

void AutoPopController::place()
{
    if (!m_anchor)
        return;
    const QSizeF size = card().contentSize();
    // When no usable area is known, 10000 pixels on each side of the anchor serve: an empty anchor
    // at (500, 300) gives x from -9500 to 10500 and y from -9700 to 10300.
    const QRectF area = usableFrame(screenContaining(m_anchor->center()));
    const QRectF frame =
        AutoPopRules::place(*m_anchor, size, area.isEmpty() ? QRectF(*m_anchor).adjusted(-1e4, -1e4, 1e4, 1e4) : area);
    card().showAt(frame);
}

QRectF AutoPopController::cardFrame() const
{
    return m_card ? QRectF(m_card->geometry()) : QRectF();
}

void AutoPopController::showSnack(const QString& text, const QRectF& near)
{
    if (m_services.snack)
        m_services.snack(text, near);
}

void AutoPopController::announceSave(const SaveResult& result, const QString& text, const QRectF& near)
{
    if (m_services.announce)
        m_services.announce(result, text, near);
    else
        showSnack(text, near);
}

std::optional<QString> AutoPopController::correctedText() const
{
    if (!m_model->resultIsCurrent())
        return std::nullopt;
    return m_model->check()->finalText();
}

// ---- the card's actions ----

void AutoPopController::onKey(quint32 id)
{
    if (id == AutoPopKeys::acceptKeyId)
        accept();
    else if (id == AutoPopKeys::dismissKeyId)
        dismiss();
}

void AutoPopController::accept()
{
    const std::optional<QString> text = correctedText();
    if (!cardVisible() || !text || !m_field || !m_segment || !m_app)
        return;
    const platform::FieldReader::Field field = *m_field;
    const AutoPopRules::Segment segment = *m_segment;
    // Only then may a select-all replace selecting the range: a segment at 0 of length 24 is whole
    // in a field of 24 units, but not in one of 60, where select-all would overwrite the other 36.
    const bool whole = segment.range.location == 0 && segment.range.length == field.text.size();
    const QRectF frame = cardFrame();
    hideCard();
    // The correction itself goes quiet, so the pasted text does not bring up a card of its own.
    m_quiet.add(*text);
    QCoro::Task<> accepting = runAccept(*text, field, segment, whole, frame, *m_app);
    spawnOnMain(std::move(accepting));
}

// Brings the target forward, selects the segment, checks the field again and pastes over it; the
// clipboard is the fallback. It works on copies and goes on when the controller is deleted
// meanwhile, so the PasteBack object, held by plain pointer, must outlive it.
QCoro::Task<> AutoPopController::runAccept(QString text, platform::FieldReader::Field field,
                                           AutoPopRules::Segment segment, bool wholeField, QRectF frame,
                                           platform::RunningApplication app)
{
    const QPointer<AutoPopController> self(this);
    const std::shared_ptr<platform::FieldReader> fields = m_services.fields;
    const std::shared_ptr<platform::DesktopWindows> windows = m_services.windows;
    PasteBack* const pasteBack = m_services.pasteBack;
    const AutoPopServices services = m_services;

    // The card never takes the focus, but the user may have clicked elsewhere: the target comes first again.
    if (windows->activeWindow() != app.window && windows->activate(app.window)) {
        // Activation can take effect later, so the active window is polled, at most 400 / 20 = 20
        // times. Running out of time is no error here: the check before pasting looks at the
        // active window again.
        for (auto waited = std::chrono::milliseconds(0);
             waited < activationWait && windows->activeWindow() != app.window; waited += activationPoll)
            co_await QCoro::sleepFor(activationPoll);
    }
    QCoro::Task<bool> selecting = fields->select(segment.range, field);
    const bool selected = co_await std::move(selecting);
    bool canWrite = false;
    if (selected || wholeField) {
        // The paste (and a select-all) act on whatever has the focus: only into the same field, still holding the
        // checked text at its range, in the target that is still active; a select-all only when that text is the
        // whole field.
        const platform::FieldReader::Outcome again = fields->read(app);
        canWrite = again.kind == platform::FieldReader::Kind::field && again.field && again.field->element &&
                   field.element && again.field->element->sameAs(*field.element) &&
                   again.field->text.mid(segment.range.location, segment.range.length) == segment.text &&
                   (selected || again.field->text.size() == segment.range.length) &&
                   windows->activeWindow() == app.window;
    }
    bool pasted = false;
    if (canWrite && pasteBack && services.clipboard) {
        // Captured before copyText() overwrites the clipboard with the correction.
        const std::optional<PasteBack::Snapshot> snapshot = pasteBack->capture();
        if (services.copyText)
            services.copyText(text);
        // Read after the correction was copied, so the count handed to restoreLater() includes
        // that write.
        const qint64 count = services.clipboard->changeCount();
        // The range could not be selected, but the checks above showed that it is the whole field.
        if (!selected) {
            QCoro::Task<> selectingAll = pasteBack->selectAll();
            co_await std::move(selectingAll);
        }
        QCoro::Task<bool> pasting = pasteBack->paste(app.window);
        pasted = co_await std::move(pasting);
        if (pasted) {
            if (services.snack)
                services.snack(L::text(QStringLiteral("snack.replaced")), frame);
            Log::info(QStringLiteral("autopop.replace"), charsMessage(text, selected ? "" : " select-all"));
            // Restored only after a paste; otherwise the correction is left on the clipboard for
            // the user.
            if (snapshot) {
                QCoro::Task<bool> restoring =
                    pasteBack->restoreLater(*snapshot, count, services.noteOwnWrite, app.window);
                co_await std::move(restoring);
            }
        }
    }
    if (!pasted) {
        // Nothing was written into the application: the text waits on the clipboard, and the user is told.
        if (services.copyText)
            services.copyText(text);
        if (services.snack)
            services.snack(L::text(QStringLiteral("writeBox.auto.copied")), frame);
        Log::info(QStringLiteral("autopop.copy"), charsMessage(text));
    }
    // Comes after the restoring has ended or the fallback was copied, and not at all when the
    // controller is gone.
    if (self)
        Q_EMIT self->acceptFinished();
}

void AutoPopController::copyResult()
{
    const std::optional<QString> text = correctedText();
    if (!cardVisible() || !text)
        return;
    if (m_services.copyText)
        m_services.copyText(*text);
    showSnack(L::text(QStringLiteral("snack.copiedEnglish")), cardFrame());
    Log::info(QStringLiteral("autopop.copy"), charsMessage(*text, " button"));
}

void AutoPopController::dismiss()
{
    if (!cardVisible())
        return;
    // Keeps track() from asking about this text again; once edited it is a new text.
    if (m_segment)
        m_quiet.add(m_segment->text);
    hideCard();
}

void AutoPopController::setMode(WriteMode mode)
{
    if (!cardVisible() || !m_segment || !m_app)
        return;
    // The first pick sends a request even for the mode already shown, and from then on the card
    // stays open for equal words too. Picking the same mode again does nothing.
    if (m_model->choices()->mode() == mode && m_chosenMode)
        return;
    m_chosenMode = mode;
    m_model->choices()->setMode(mode);
    m_model->setRequesting(true);
    // Overtakes a request still running: of two quick picks, 8 and 9, only the answer to 9 is
    // shown.
    const quint64 number = ++m_requestSeq;
    const QString trimmed = vantrop::trimmed(m_segment->text);
    Log::info(QStringLiteral("autopop.mode"), rawValue(mode));
    QCoro::Task<> request = runRequest(number, trimmed, m_segment->text, mode, m_resultScene, *m_app, true);
    spawnOnMain(std::move(request));
}

void AutoPopController::expand()
{
    // Needs no current result, unlike accept(): the user's own text goes on to the writing box,
    // not its correction.
    if (!m_app || !m_field || !m_segment)
        return;
    const QRectF frame = cardFrame();
    // The middle of the card's top edge: a card at x 100, y 200 and 300 wide gives (250, 200).
    const QPointF point(frame.center().x(), frame.top());
    const platform::FieldReader::Field field = *m_field;
    const AutoPopRules::Segment segment = *m_segment;
    hideCard();
    m_quiet.add(segment.text);
    QCoro::Task<> expanding = runExpand(vantrop::trimmed(segment.text), field, segment, *m_app, point);
    spawnOnMain(std::move(expanding));
}

QCoro::Task<> AutoPopController::runExpand(QString trimmed, platform::FieldReader::Field field,
                                           AutoPopRules::Segment segment, platform::RunningApplication app,
                                           QPointF point)
{
    const QPointer<AutoPopController> self(this);
    const std::shared_ptr<platform::FieldReader> fields = m_services.fields;
    // Waited for so the selecting is over before the box opens; its outcome is ignored, and the
    // text goes on even when nothing was selected.
    QCoro::Task<bool> selecting = fields->select(segment.range, field);
    co_await std::move(selecting);
    if (self && self->m_services.expandInto)
        self->m_services.expandInto(trimmed, app, point);
}

void AutoPopController::analyze()
{
    const std::optional<QString> text = correctedText();
    if (!cardVisible() || !text)
        return;
    if (m_segment)
        m_quiet.add(m_segment->text);
    hideCard();
    std::optional<QString> name;
    if (m_app)
        if (const std::optional<AppIdentity> identity = m_services.identities->identify(*m_app))
            name = identity->name;
    if (m_services.analyze)
        m_services.analyze(*text, name);
}

void AutoPopController::quickSave()
{
    const std::optional<QString> text = correctedText();
    if (!cardVisible() || !text || m_model->saving()->quickSaved())
        return;
    // Set before the request, so a second click does not save twice; a failure takes it back.
    m_model->saving()->setQuickSaved(true);
    QCoro::Task<> saving = runQuickSave(*text, cardFrame());
    spawnOnMain(std::move(saving));
}

QCoro::Task<> AutoPopController::runQuickSave(QString text, QRectF frame)
{
    const QPointer<AutoPopController> self(this);
    std::optional<SaveResult> result;
    QString reason;
    try {
        if (!m_services.quickSave)
            throw CoreError::invalidOperation(QStringLiteral("no quick save"));
        QCoro::Task<SaveResult> saving = m_services.quickSave(text);
        result = co_await std::move(saving);
    } catch (const ApiError& e) {
        reason = e.message();
    } catch (const NeedLoginError& e) {
        reason = e.localizedDescription();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (result) {
        announceSave(*result,
                     L::text(result->queued ? QStringLiteral("snack.queued") : QStringLiteral("snack.quickSaved")),
                     frame);
        co_return;
    }
    if (reason.isEmpty())
        reason = L::text(QStringLiteral("error.unknown"));
    m_model->saving()->setQuickSaved(false);
    showSnack(L::text(QStringLiteral("snack.quickSaveFailed"), {{QStringLiteral("error"), reason}}), frame);
}

void AutoPopController::keep(QList<int> changes)
{
    if (!cardVisible() || !isLearning() || !m_services.grammarNotes)
        return;
    GrammarNotesSource* source = m_services.grammarNotes();
    if (!source)
        return;
    const QPointer<AutoPopController> weak(this);
    const QString target = m_model->targetName();
    const WriteScene scene = m_resultScene;
    WriteResultModel* check = m_model->check();
    check->saves()->keep(
        std::move(changes),
        [weak, scene, target]() -> std::optional<JSONValue> {
            if (!weak)
                return std::nullopt;
            return weak->m_model->check()->recordJSON(scene, target.isEmpty() ? std::nullopt : std::optional(target));
        },
        [](const QList<int>&) { return QList<GrammarMessage>(); }, *source,
        [weak](KeepOutcome outcome) {
            if (!weak)
                return;
            if (const std::optional<QString> message = outcome.message())
                weak->showSnack(*message, weak->cardFrame());
            if (outcome.needsLogin() && weak->m_services.login)
                weak->m_services.login();
        });
}

void AutoPopController::star(int change)
{
    const QPointer<AutoPopController> weak(this);
    // Copied, since star() takes its function over and the service is needed for the next one. The
    // messages use the card's place at the time the answer arrives.
    WriteSaves::SaveTerm save = m_services.saveTerm;
    m_model->check()->saves()->star(
        change, std::move(save),
        [weak](QString text) {
            if (weak)
                weak->showSnack(text, weak->cardFrame());
        },
        [weak](SaveResult result, QString text) {
            if (weak)
                weak->announceSave(result, text, weak->cardFrame());
        });
}

} // namespace vantrop
