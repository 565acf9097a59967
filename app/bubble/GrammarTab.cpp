// The grammar card of a capture window: its check, the write-back of its result, keeping and sentence saves.
#include "app/bubble/GrammarTab.h"

#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureGrammar.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/SidebarController.h"

#include "app/cards/GrammarModel.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "capture/TextAssembler.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/language/NativeText.h"
#include "core/writing/GrammarNotesSource.h"
#include "core/writing/SentenceGroups.h"
#include "core/writing/WriteService.h"
#include "platform/clipboard/Clipboard.h"

#include <QQuickItem>

namespace vantrop {

namespace {

QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// The text with "\r\n" made "\n".
QString unifiedBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

GrammarTab::GrammarTab(CaptureWindowController& window)
    : m_window(window), m_host(window.host()), m_model(&window.model())
{}

void GrammarTab::checkGrammar(bool force)
{
    GrammarModel& card = *m_model->grammar();
    const std::optional<GrammarRequest> request =
        card.request(m_model->text(), CaptureViewModel::nativeLanguageProvider()());
    // Every exit advances the request number, so that no answer of an earlier check lands afterwards.
    if (!request || m_window.isClosed() || !m_host) {
        card.advanceSeq();
        card.setPhase(GrammarModel::Phase::Idle);
        return;
    }
    if (!m_host->api().isSignedIn()) {
        card.advanceSeq();
        card.setPhase(GrammarModel::Phase::NeedLogin);
        return;
    }
    if (!force && request->key == card.resultKey() && card.phase() == GrammarModel::Phase::Done) {
        return;
    }
    const int seq = card.advanceSeq();
    card.setPhase(GrammarModel::Phase::Working);
    QPointer<GrammarTab> self(this);
    CaptureHost* host = m_host;
    spawnOnMain(this, [self, host, request = *request, seq] { return runGrammarCheck(self, host, request, seq); });
}

QCoro::Task<> GrammarTab::runGrammarCheck(QPointer<GrammarTab> self, CaptureHost* host, GrammarRequest request, int seq)
{
    if (!self) {
        co_return;
    }
    WriteService& writer = host->writer();
    std::exception_ptr failure;
    WriteResult result;
    try {
        result = co_await writer.write(request.clipped, request.mode, request.scene);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_window.isClosed() || self->m_model->grammar()->seq() != seq) {
        co_return;
    }
    GrammarModel& card = *self->m_model->grammar();
    if (failure) {
        if (holds<CancellationError>(failure)) {
            card.setPhase(GrammarModel::Phase::Idle);
        } else if (holds<NeedLoginError>(failure)) {
            card.setPhase(GrammarModel::Phase::NeedLogin);
        } else {
            card.setFailed(failureText(failure, localized("check.failed")));
        }
        co_return;
    }
    const QString language = result.language;
    const qsizetype changes = result.changes.size();
    card.showResult(request, std::move(result));
    Log::info(QStringLiteral("bubble.grammar"),
              QStringLiteral("%1 %2 %3 changes").arg(rawValue(request.mode), language).arg(changes));
    self->m_window.bubble().scheduleLayout();
}

void GrammarTab::focusGrammarInput(int attempts)
{
    if (m_window.isClosed() || !m_window.activeMode().showsPanel() || m_model->tab() != BubbleTab::Grammar) {
        return;
    }
    for (QObject* view : m_model->grammar()->textViews()) {
        auto* item = qobject_cast<QQuickItem*>(view);
        if (item && item->window() == &m_window.panel()) {
            item->forceActiveFocus();
            return;
        }
    }
    if (attempts >= 1) {
        QPointer<GrammarTab> self(this);
        m_window.setup().schedule(std::chrono::milliseconds(0), this, [self, attempts] {
            if (self) {
                self->focusGrammarInput(attempts - 1);
            }
        });
    }
}

void GrammarTab::runGrammar()
{
    if (m_window.isClosed()) {
        return;
    }
    if (m_model->state() == BubbleState::Input && !m_model->normalizedText().isEmpty()) {
        m_model->header()->setSource(CaptureSource::manual);
        m_model->setContext(std::nullopt);
    }
    checkGrammar(false);
}

void GrammarTab::setGrammarMode(WriteMode mode)
{
    GrammarModel& card = *m_model->grammar();
    const bool isEnglish = card.hasResult() ? card.check()->isEnglish()
                                            : !NativeText::looksNative(unifiedBreaks(m_model->text()).trimmed(),
                                                                       CaptureViewModel::nativeLanguageProvider()());
    if (mode == card.mode() || (mode == WriteMode::natural && card.mode() == WriteMode::fix && !isEnglish)) {
        return;
    }
    card.setMode(mode);
    checkGrammar(false);
}

void GrammarTab::setGrammarScene(WriteScene scene)
{
    GrammarModel& card = *m_model->grammar();
    if (scene == card.scene()) {
        return;
    }
    card.setScene(scene);
    if (m_model->tab() == BubbleTab::Grammar) {
        checkGrammar(false);
    }
}

QString GrammarTab::grammarOutputText() const
{
    return grammarOutput(*m_model->grammar());
}

void GrammarTab::copyGrammarBack()
{
    if (!m_model->grammar()->hasResult() || !m_host) {
        return;
    }
    const QRectF rect = m_window.currentFrame();
    CaptureHost* host = m_host;
    host->clipboard().setText(grammarOutputText());
    host->watcher().noteOwnWrite();
    const CaptureMode& mode = m_window.activeMode();
    const char* key = mode.copiedBackKey();
    if (mode.closesOnCopyBack()) {
        m_window.close();
    }
    host->showSnack(localized(key), rect);
}

bool GrammarTab::targetRuns() const
{
    const std::optional<platform::RunningApplication>& target = m_model->target();
    return m_host && target && !m_host->isTerminated(*target);
}

void GrammarTab::replaceGrammar()
{
    if (m_window.isClosed() || !targetRuns()) {
        return;
    }
    const QString text = grammarOutputText();
    if (!text.isEmpty()) {
        replaceInTarget(*m_model->target(), text);
    }
}

void GrammarTab::replaceInTarget(const platform::RunningApplication& target, const QString& text)
{
    if (!m_host) {
        return;
    }
    const QRectF rect = m_window.currentFrame();
    CaptureHost* host = m_host;
    // The host activates the target's window again (the bubble took the focus when it was clicked) and pastes
    // only once the target is active.
    m_window.close();
    host->pasteBack(text, target, rect);
}

bool GrammarTab::canKeepGrammar() const
{
    return UsageModeState::shared().isLearning() && !m_window.isClosed() && m_host && m_model->grammar()->hasResult();
}

void GrammarTab::showKeepOutcome(const std::optional<QString>& message, bool needsLogin)
{
    if (message && m_host) {
        m_host->showSnack(*message, m_window.currentFrame());
    }
    // Without a session the message asks to sign in; the sign-in window comes with it.
    if (needsLogin && !m_window.isClosed()) {
        m_window.showLoginWindow();
    }
}

void GrammarTab::keepChanges(QList<int> indices)
{
    if (!canKeepGrammar()) {
        return;
    }
    const QString output = TextAssembler::collapseWhitespace(grammarOutputText());
    if (output.isEmpty()) {
        return;
    }
    QPointer<GrammarTab> weak(this);
    const QString draft = m_model->text();
    const CaptureSource source = m_model->header()->source();
    keepGrammarItems(
        std::move(indices),
        [weak, draft, output, source]() -> std::optional<JSONValue> {
            return weak ? weak->recordJSON(draft, output, source) : std::nullopt;
        },
        [](const QList<int>&) { return QList<GrammarMessage>(); }, m_host->grammarNotes(),
        [weak](const KeepOutcome& outcome) {
            if (weak) {
                weak->showKeepOutcome(outcome.message(), outcome.needsLogin());
            }
        },
        *m_model->grammar()->check());
}

void GrammarTab::saveSentence(const WriteGroup& group)
{
    if (!canKeepGrammar()) {
        return;
    }
    const QString output = TextAssembler::collapseWhitespace(grammarOutputText());
    if (output.isEmpty()) {
        return;
    }
    const std::optional<WriteResult>& result = m_model->grammar()->check()->result();
    const QString meaning = result ? SentenceGroups::meaning(group, *result) : QString();
    QPointer<GrammarTab> weak(this);
    const QString draft = m_model->text();
    const CaptureSource source = m_model->header()->source();
    saveGrammarSentence(
        group,
        [weak, draft, output, source]() -> std::optional<JSONValue> {
            return weak ? weak->recordJSON(draft, output, source) : std::nullopt;
        },
        meaning, m_host->grammarNotes(),
        [weak](const SentenceSaveOutcome& outcome) {
            if (weak) {
                weak->showKeepOutcome(sentenceSaveMessage(outcome), outcome.needsLogin());
            }
        },
        *m_model->grammar()->check());
}

std::optional<JSONValue> GrammarTab::recordJSON(const QString& text, const QString& output, const CaptureSource& source)
{
    const std::optional<QString> json = m_grammarRecord.record(*m_model->grammar(), text, output, source);
    if (!json) {
        return std::nullopt;
    }
    try {
        return JSONParser::parse(*json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace vantrop
