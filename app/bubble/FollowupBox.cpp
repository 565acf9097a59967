// The follow-up questions of a capture window's bubble: what they are about and how they are asked.
#include "app/bubble/FollowupBox.h"

#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/ExplainTab.h"
#include "app/bubble/GrammarTab.h"
#include "app/bubble/SidebarController.h"
#include "app/bubble/TranslateTab.h"

#include "app/ask/AskEntry.h"
#include "app/bubble/CaptureGrammar.h"
#include "app/bubble/ExplainText.h"
#include "app/cards/ExpressModel.h"
#include "app/cards/FollowupModel.h"
#include "app/cards/GrammarModel.h"
#include "app/ui/UsageModeState.h"
#include "capture/TextAssembler.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/language/ResultFollowupClient.h"
#include "core/writing/TextScript.h"
#include "core/writing/WriteService.h"

namespace vantrop {

namespace {

QString localized(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

} // namespace

FollowupBox::FollowupBox(CaptureWindowController& window)
    : m_window(window), m_host(window.host()), m_model(&window.model())
{}

std::optional<FollowupContext> FollowupBox::followupContext() const
{
    const QString scene = rawValue(m_model->grammar()->scene());
    if (m_model->tab() == BubbleTab::Grammar) {
        const GrammarModel& card = *m_model->grammar();
        if (!card.hasResult()) {
            return std::nullopt;
        }
        return FollowupContext{FollowupKinds::grammar, WriteService::clipText(card.check()->resultFor()),
                               m_window.grammarTab().grammarOutputText().trimmed(), scene};
    }
    if (m_model->state() != BubbleState::Translated || m_window.translateTab().translatedText().isEmpty() ||
        m_model->answer()->translationText().isEmpty()) {
        return std::nullopt;
    }
    const ExpressModel& card = *m_model->express();
    const QString result =
        m_model->answer()->isExpress() && card.best() ? card.copyText() : m_model->answer()->translationText();
    return FollowupContext{FollowupKinds::translate, m_window.translateTab().translatedText(), result, scene};
}

QString FollowupBox::firstFollowupQuestion() const
{
    if (m_model->tab() == BubbleTab::Grammar) {
        return localized(m_model->grammar()->scene() == WriteScene::email ? "followup.default.subject"
                                                                          : "followup.default.naturalNow");
    }
    if (m_model->answer()->isExpress() && m_model->express()->best()) {
        return localized("followup.default.ways");
    }
    return localized(m_model->derived()->isNativeInput() ? "followup.default.natural" : "followup.default.tone");
}

QCoro::Task<FollowupReply> FollowupBox::askFollowup(QPointer<FollowupBox> self, FollowupContext context,
                                                    QList<FollowupTurn> turns, QString question)
{
    if (!self || !self->m_host) {
        throw CancellationError();
    }
    ResultFollowupClient& client = self->m_host->followups();
    co_return co_await client.ask(std::move(context), std::move(turns), std::move(question));
}

void FollowupBox::wireFollowup()
{
    QPointer<FollowupBox> weak(this);
    FollowupHooks hooks;
    hooks.context = [weak]() -> std::optional<FollowupContext> {
        return weak ? weak->followupContext() : std::nullopt;
    };
    hooks.ask = [weak](FollowupContext context, QList<FollowupTurn> turns, QString question) {
        return askFollowup(weak, std::move(context), std::move(turns), std::move(question));
    };
    hooks.canReplace = [weak] {
        return weak && weak->m_model->tab() == BubbleTab::Grammar && weak->m_window.grammarTab().targetRuns();
    };
    hooks.onSent = [weak] {
        if (weak && !weak->m_model->isPinned()) {
            weak->m_model->setPinned(true);
            weak->m_model->followup()->setNote(localized("bubble.autoPinned"));
        }
    };
    hooks.canOrganize = [weak] {
        return weak && weak->m_model->tab() == BubbleTab::Translate && UsageModeState::shared().isLearning();
    };
    hooks.firstQuestion = [weak]() -> std::optional<QString> {
        if (!weak) {
            return std::nullopt;
        }
        return weak->firstFollowupQuestion();
    };
    m_model->followup()->setHooks(std::move(hooks));
}

FollowupActions FollowupBox::followupActions()
{
    QPointer<FollowupBox> weak(this);
    FollowupActions actions;
    actions.copy = [weak](const QString& line) {
        if (weak) {
            weak->m_window.copyText(line);
        }
    };
    actions.replace = [weak](const QString& line) {
        if (weak && weak->m_window.grammarTab().targetRuns() && !line.isEmpty()) {
            weak->m_window.grammarTab().replaceInTarget(*weak->m_model->target(), line);
        }
    };
    actions.close = [weak] {
        if (weak) {
            weak->m_window.close();
        }
    };
    actions.commandReturn = [weak] {
        if (weak && weak->m_model->tab() == BubbleTab::Grammar) {
            weak->m_window.grammarTab().copyGrammarBack();
        }
    };
    actions.organize = [weak] {
        if (weak) {
            weak->organizeFollowup();
        }
    };
    return actions;
}

void FollowupBox::organizeFollowup()
{
    if (m_window.isClosed() || m_model->tab() != BubbleTab::Translate) {
        return;
    }
    const std::optional<FollowupThread> thread = m_model->followup()->currentThread();
    const std::optional<QString>& translation = m_model->answer()->translation();
    if (!thread || !translation || m_window.translateTab().translatedText().isEmpty()) {
        return;
    }
    const ExpressModel& express = *m_model->express();
    QString subject;
    QString type;
    QString english;
    QList<std::pair<QString, QString>> terms;
    if (m_model->answer()->isExpress() && express.best()) {
        subject = express.best()->best;
        type = express.best()->termType.value_or(QStringLiteral("sentence"));
        english = express.englishText();
        terms = express.linesWithKind();
    } else if (textScriptMix(m_window.translateTab().translatedText()) != 0) {
        // The text was not English: its translation is what the notes are about.
        subject = *translation;
        type = QStringLiteral("sentence");
        english = *translation;
    } else {
        subject = m_window.translateTab().translatedText();
        type = m_model->answer()->termType().value_or(QStringLiteral("sentence"));
        english = m_window.translateTab().translatedText();
    }
    const std::optional<OrganizedThread> organized = organizedThread(thread->turns, subject, type, terms);
    if (!organized) {
        return;
    }
    Log::info(QStringLiteral("followup.organize"),
              QStringLiteral("%1 rounds, %2 terms").arg(organized->rounds).arg(terms.size()));
    const QString note = whatTheUserMeant(english, m_model->normalizedText());
    if (m_host) {
        m_host->closeOtherSidebars(m_window);
    }
    m_window.explainTab().setGrammarReturn(
        ExplainTab::GrammarReturn{m_model->text(), m_model->header()->source(), false});
    m_window.explainTab().setExplainRecord(std::nullopt);
    m_window.explainTab().setExplainFollowup(organized->payload.text());
    m_window.translateTab().setTranslatedText(QString());
    m_window.explainTab().applyExplainText(english, m_model->header()->source(), note, m_model->target());
    m_window.expand(MainTab::explain);
}

void FollowupBox::organizeFollowup(const std::shared_ptr<AskEntry>& entry)
{
    const std::optional<AskOrganizePayload> organized = entry->texts().organizePayload();
    if (!organized) {
        return;
    }
    std::optional<QString> context;
    if (entry->family() == AskFamily::translation && !entry->translationCard()->toEnglish()) {
        context = entry->context().value_or(TextAssembler::collapseWhitespace(entry->text()));
    } else {
        context = whatTheUserMeant(organized->english, organized->source);
    }
    Log::info(QStringLiteral("followup.organize"), QStringLiteral("ask card, %1 rounds").arg(organized->rounds));
    if (m_window.isClosed()) {
        return;
    }
    m_window.explainTab().setGrammarReturn(std::nullopt);
    m_window.explainTab().setExplainRecord(std::nullopt);
    m_window.explainTab().setExplainFollowup(organized->payload.text());
    m_window.translateTab().setTranslatedText(QString());
    m_window.explainTab().applyExplainText(organized->english, entry->source(), context, entry->target());
    m_window.explainTab().showExplanation();
}

} // namespace vantrop
