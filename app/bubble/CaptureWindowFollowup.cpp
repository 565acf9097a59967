// The follow-up questions of a capture window's bubble: what they are about and how they are asked.
#include "app/bubble/CaptureWindowController.h"

#include "app/bubble/CaptureGrammar.h"
#include "app/cards/FollowupModel.h"
#include "app/cards/GrammarModel.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"
#include "core/language/ResultFollowupClient.h"
#include "core/writing/WriteService.h"

namespace vantrop {

namespace {

QString localized(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

} // namespace

std::optional<FollowupContext> CaptureWindowController::followupContext() const
{
    const QString scene = rawValue(m_model->grammar()->scene());
    if (m_model->tab() == BubbleTab::Grammar) {
        const GrammarModel& card = *m_model->grammar();
        if (!card.hasResult()) {
            return std::nullopt;
        }
        return FollowupContext{FollowupKinds::grammar, WriteService::clipText(card.check()->resultFor()),
                               grammarOutputText().trimmed(), scene};
    }
    if (m_model->state() != BubbleState::Translated || m_translatedText.isEmpty() ||
        m_model->translationText().isEmpty()) {
        return std::nullopt;
    }
    const ExpressModel& card = *m_model->express();
    const QString result = m_model->isExpress() && card.best() ? card.copyText() : m_model->translationText();
    return FollowupContext{FollowupKinds::translate, m_translatedText, result, scene};
}

QString CaptureWindowController::firstFollowupQuestion() const
{
    if (m_model->tab() == BubbleTab::Grammar) {
        return localized(m_model->grammar()->scene() == WriteScene::email ? "followup.default.subject"
                                                                          : "followup.default.naturalNow");
    }
    if (m_model->isExpress() && m_model->express()->best()) {
        return localized("followup.default.ways");
    }
    return localized(m_model->isNativeInput() ? "followup.default.natural" : "followup.default.tone");
}

QCoro::Task<FollowupReply> CaptureWindowController::askFollowup(QPointer<CaptureWindowController> self,
                                                                FollowupContext context, QList<FollowupTurn> turns,
                                                                QString question)
{
    if (!self || !self->m_host) {
        throw CancellationError();
    }
    ResultFollowupClient& client = self->m_host->followups();
    co_return co_await client.ask(std::move(context), std::move(turns), std::move(question));
}

void CaptureWindowController::wireFollowup()
{
    QPointer<CaptureWindowController> weak(this);
    FollowupHooks hooks;
    hooks.context = [weak]() -> std::optional<FollowupContext> {
        return weak ? weak->followupContext() : std::nullopt;
    };
    hooks.ask = [weak](FollowupContext context, QList<FollowupTurn> turns, QString question) {
        return askFollowup(weak, std::move(context), std::move(turns), std::move(question));
    };
    hooks.canReplace = [weak] { return weak && weak->m_model->tab() == BubbleTab::Grammar && weak->targetRuns(); };
    hooks.onSent = [weak] {
        if (weak && !weak->m_model->isPinned()) {
            weak->m_model->setPinned(true);
            weak->m_model->followup()->setNote(localized("bubble.autoPinned"));
        }
    };
    hooks.firstQuestion = [weak]() -> std::optional<QString> {
        if (!weak) {
            return std::nullopt;
        }
        return weak->firstFollowupQuestion();
    };
    m_model->followup()->setHooks(std::move(hooks));
}

FollowupActions CaptureWindowController::followupActions()
{
    QPointer<CaptureWindowController> weak(this);
    FollowupActions actions;
    actions.copy = [weak](const QString& line) {
        if (weak) {
            weak->copyText(line);
        }
    };
    actions.replace = [weak](const QString& line) {
        if (weak && weak->targetRuns() && !line.isEmpty()) {
            weak->replaceInTarget(*weak->m_model->target(), line);
        }
    };
    actions.close = [weak] {
        if (weak) {
            weak->close();
        }
    };
    actions.commandReturn = [weak] {
        if (weak && weak->m_model->tab() == BubbleTab::Grammar) {
            weak->copyGrammarBack();
        }
    };
    // No organize: the thread would go to an explanation page that does not exist yet.
    return actions;
}

} // namespace vantrop
