// The capture window's explanation tab: its web panel, what it is loaded with, the bubble results it explains, the
// page's requests, and the notes tab's model.
#include "app/bubble/ExplainTab.h"
#include "app/ask/AskEntry.h"
#include "app/ask/GrammarKeeping.h"
#include "app/ask/SidebarState.h"
#include "app/bubble/BubbleController.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/bubble/ExplainText.h"
#include "app/bubble/GrammarTab.h"
#include "app/bubble/SidebarController.h"
#include "app/bubble/TranslateTab.h"
#include "app/cards/ExpressModel.h"
#include "app/cards/GrammarModel.h"
#include "app/notes/GrammarNotesModel.h"
#include "app/ui/Appearance.h"
#include "app/ui/SidebarWindow.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "capture/TextAssembler.h"
#include "core/api/ApiClient.h"
#include "core/bridge/BridgeDispatcher.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/AskFlow.h"

#include <QQuickItem>

namespace vantrop {

ExplainTab::ExplainTab(CaptureWindowController& window)
    : m_window(window), m_host(window.host()), m_model(&window.model()), m_sidebarState(&window.sidebarState())
{
    connect(&UsageModeState::shared(), &UsageModeState::modeChanged, this, &ExplainTab::usageModeChanged);
    QPointer<ExplainTab> observer(this);
    // The observer lives in a process-wide center, so its id is kept for the destructor to remove.
    // The callback holds a guarded pointer, so a notification that arrives after this tab is gone
    // does nothing.
    m_notesObserver = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(vantrop::grammarNotesChanged),
                                                                      NotificationCenter::Queue::main,
                                                                      [observer](const Notification&) {
                                                                          if (observer) {
                                                                              observer->grammarNotesChanged();
                                                                          }
                                                                      });
}

ExplainTab::~ExplainTab()
{
    NotificationCenter::defaultCenter().removeObserver(m_notesObserver);
}

// Builds the load from the model and the stored record and follow-up without changing anything.
// The record and thread must therefore be set before a load starts, as the explain methods below
// do.
std::optional<PanelLoad> ExplainTab::currentPanelLoad() const
{
    const QString& text = m_model->normalizedText();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    PanelLoad load;
    // Sizes count UTF-16 units: a text of 2500 is cut to at most 2000, while one of exactly 2000
    // stays whole.
    load.sentence = text.size() > explainLimit ? cutUTF16(text, explainLimit) : text;
    const QString context = m_model->context() ? TextAssembler::collapseWhitespace(*m_model->context()) : QString();
    // The context is used only if it contains the sentence as loaded, after any cut, and fits the
    // limit itself. Otherwise the sentence serves as its own context, so a surrounding text of
    // 2001 units is dropped whole and not shortened.
    load.context = !context.isEmpty() && context.contains(load.sentence) && context.size() <= explainLimit
                       ? context
                       : load.sentence;
    const CaptureSource& source = m_model->header()->source();
    load.sourceHost = source.host ? *source.host : source.app.value_or(QString());
    load.grammar = m_explainRecord;
    load.followup = m_explainFollowup;
    return load;
}

// Returns the existing panel at once, so the callbacks are wired only once per panel. After a
// failure the pointer stays null, and the next call asks the host again.
PanelView* ExplainTab::ensurePanelView()
{
    if (m_panelView) {
        return m_panelView.get();
    }
    if (m_host && !m_window.isClosed()) {
        m_panelView = m_host->makePanelView();
    }
    if (!m_panelView) {
        m_sidebarState->explainPage()->setPanel(SidebarPanelState::failed(L::text(QStringLiteral("panel.missing"))));
        // With no panel nothing is loaded, so the record of what it shows must not survive;
        // explainEntryChanges compares against it.
        m_panelShows.reset();
        return nullptr;
    }
    // The panel's callbacks hold guarded pointers and check them on each call, so one that fires
    // after this tab is gone has no effect.
    QPointer<ExplainTab> weak(this);
    m_panelView->onLoginRequested = [weak] {
        if (weak) {
            weak->m_window.showLoginWindow();
        }
    };
    m_panelView->onRequestSent = [weak](const QString& action) {
        if (weak) {
            weak->requestSent(action);
        }
    };
    m_panelView->onRequestDone = [weak](const QString& action, const JSONValue& reply) {
        if (weak) {
            weak->requestDone(action, reply);
        }
    };
    m_panelView->onCloseRequested = [weak] {
        if (weak) {
            weak->m_window.close();
        }
    };
    // The new web view has to be handed to the sidebar's root here; if that root does not exist
    // yet, the call does nothing and must be repeated once it does.
    placeSidebarContent();
    return m_panelView.get();
}

// Compares before writing, so repeated calls leave unchanged properties alone. Without a panel the
// web view property is set to null.
void ExplainTab::placeSidebarContent()
{
    QQuickItem* root = m_window.sidebar().sidebarRoot();
    if (!root) {
        return;
    }
    QQuickItem* web = m_panelView ? m_panelView->webView() : nullptr;
    if (root->property("webView").value<QQuickItem*>() != web) {
        root->setProperty("webView", QVariant::fromValue(web));
    }
    if (root->property("notes").value<GrammarNotesModel*>() != m_notes) {
        root->setProperty("notes", QVariant::fromValue(m_notes));
    }
}

// The load is computed before the panel is requested, so an empty text never causes a panel to be
// made. What was loaded is remembered only after the panel received it, and the page state turns
// to the panel last.
void ExplainTab::loadExplain()
{
    const std::optional<PanelLoad> load = currentPanelLoad();
    if (!load) {
        clearPanel();
        return;
    }
    PanelView* panel = ensurePanelView();
    if (!panel) {
        return;
    }
    // The note depends on the full text, since the load's sentence is already cut and would never
    // exceed the limit. Text within the limit clears a note left by an earlier, longer one.
    if (m_model->normalizedText().size() > explainLimit) {
        m_sidebarState->explainPage()->setNote(
            L::text(QStringLiteral("side.clipped"), {{QStringLiteral("max"), QString::number(explainLimit)}}));
    } else {
        m_sidebarState->explainPage()->setNote(std::nullopt);
    }
    const AppSettings settings = m_host ? m_host->settings().settings() : AppSettings{};
    panel->load(*load, BridgeDispatcher::panelSettings(settings), Theme::shared().dark());
    m_panelShows = load;
    m_sidebarState->explainPage()->setPanel(SidebarPanelState::panel());
}

// Keeps the panel object itself, so a later load reuses it; only the page state, the note and the
// remembered load are reset.
void ExplainTab::clearPanel()
{
    m_sidebarState->explainPage()->setPanel(SidebarPanelState::empty());
    m_sidebarState->explainPage()->setNote(std::nullopt);
    m_panelShows.reset();
}

void ExplainTab::forget()
{
    setGrammarReturn(std::nullopt);
    m_explainRecord.reset();
    m_explainFollowup.reset();
}

// Every change of the return goes through here, so the sidebar state stays in step: true for the
// grammar tab, false for the translation tab, none when there is nothing to return to.
void ExplainTab::setGrammarReturn(std::optional<GrammarReturn> value)
{
    m_grammarReturn = std::move(value);
    m_sidebarState->setReturnTo(m_grammarReturn ? std::optional<bool>(m_grammarReturn->grammar) : std::nullopt);
}

void ExplainTab::restoreGrammarReturn()
{
    if (!m_grammarReturn) {
        return;
    }
    // A copy is needed because the next line clears the member it comes from. Clearing first also
    // means a second call finds nothing to restore.
    const GrammarReturn saved = *m_grammarReturn;
    setGrammarReturn(std::nullopt);
    m_window.translateTab().setTranslatedText(QString());
    CaptureRequest request;
    request.start = BubbleState::Translating;
    request.text = saved.draft;
    request.source = saved.source;
    request.grammar = saved.grammar;
    request.target = m_model->target();
    m_model->apply(request);
}

void ExplainTab::applyExplainText(const QString& text, const CaptureSource& source, std::optional<QString> context,
                                  std::optional<platform::RunningApplication> target)
{
    CaptureRequest request;
    request.start = BubbleState::Translating;
    request.text = text;
    request.source = source;
    request.context = std::move(context);
    request.target = std::move(target);
    m_model->apply(request);
}

// If the sidebar already shows the explanation tab, the panel is loaded directly; another tab is
// switched over first. With no tab shown, the host closes the other windows' sidebars before this
// window expands.
void ExplainTab::showExplanation()
{
    if (const std::optional<MainTab> shown = m_window.activeMode().shownTab()) {
        if (*shown == MainTab::explain) {
            loadExplain();
        } else {
            m_window.sidebar().selectTab(MainTab::explain);
        }
        m_window.showSidebar();
        return;
    }
    if (m_host) {
        m_host->closeOtherSidebars(m_window);
    }
    m_window.expand(MainTab::explain);
}

std::optional<QString> ExplainTab::entryRecord(const std::shared_ptr<AskEntry>& entry)
{
    GrammarModel& grammar = *entry->grammarCard()->grammar();
    if (!grammar.hasResult()) {
        return std::nullopt;
    }
    // The output is collapsed to single spaces in the same way as the sentence that explainGrammar
    // hands to its own record.
    return entry->grammarCard()->record().record(
        grammar, entry->text(), TextAssembler::collapseWhitespace(grammarOutput(grammar)), entry->source());
}

void ExplainTab::explainEntry(const std::shared_ptr<AskEntry>& entry)
{
    const std::optional<QString> english = entry->texts().englishResult();
    const std::optional<AskFamily> family = entry->family();
    if (m_window.isClosed() || !english || english->isEmpty() || !family) {
        return;
    }
    const QString text = TextAssembler::collapseWhitespace(entry->text());
    std::optional<QString> context;
    std::optional<QString> record;
    // The context depends on how the English arose, and it is worked out before any state changes,
    // so an unsupported family returns with the current page, return and record untouched.
    switch (*family) {
    case AskFamily::translation:
        // For a translation into English the user's own text explains the meaning. In the other
        // direction the English is the source text, so its captured surroundings are used, or the
        // text itself when there are none.
        context =
            entry->translationCard()->toEnglish() ? whatTheUserMeant(*english, text) : entry->context().value_or(text);
        break;
    case AskFamily::howToSay: {
        const bool howToSay = entry->card() && entry->card()->family() == AskFamily::howToSay;
        context = whatTheUserMeant(*english, howToSay ? entry->card()->subject() : text);
        break;
    }
    case AskFamily::answer:
        context = AskFlow::contextText(*english, {*english}, text);
        break;
    case AskFamily::grammar:
        // English input gets no context here, and currentPanelLoad then falls back to the sentence
        // itself.
        if (!entry->grammarCard()->grammar()->check()->isEnglish()) {
            context = whatTheUserMeant(*english, text);
        }
        record = entryRecord(entry);
        break;
    default:
        return;
    }
    // The text comes from a card and not from the bubble, so an older return is dropped; otherwise
    // collapsing would bring back unrelated content. The record is stored before showing, because
    // the load reads it.
    setGrammarReturn(std::nullopt);
    m_explainFollowup.reset();
    m_window.translateTab().setTranslatedText(QString());
    m_explainRecord = record;
    applyExplainText(*english, entry->source(), context, entry->target());
    showExplanation();
}

void ExplainTab::explainWord(const std::shared_ptr<AskEntry>& entry, const QString& word)
{
    if (m_window.isClosed() || word.trimmed().isEmpty()) {
        return;
    }
    const bool howToSay = entry->card() && entry->card()->family() == AskFamily::howToSay;
    const QString asked = howToSay ? entry->card()->subject() : TextAssembler::collapseWhitespace(entry->text());
    // The context is built from all the English ways of the card, so the page gets the word
    // together with the answer it belongs to. The blank check above covers only the word, as these
    // ways are not checked for being empty.
    const QString context = AskFlow::contextText(word, entry->texts().englishWays(), asked);
    setGrammarReturn(std::nullopt);
    m_explainFollowup.reset();
    m_window.translateTab().setTranslatedText(QString());
    // A single word has no writing record, and one left from a grammar result would otherwise be
    // loaded with it.
    m_explainRecord.reset();
    applyExplainText(word, entry->source(), context, entry->target());
    showExplanation();
}

void ExplainTab::explainEntryChange(const std::shared_ptr<AskEntry>& entry, int change)
{
    explainEntryChanges(entry, {change});
}

void ExplainTab::explainEntryChanges(const std::shared_ptr<AskEntry>& entry, QList<int> changes)
{
    const std::optional<QString> english = entry->texts().englishResult();
    if (m_window.isClosed() || changes.isEmpty() || !entry->grammarCard()->grammar()->hasResult() || !english ||
        english->isEmpty()) {
        return;
    }
    // Cards count changes from 0 and the page from 1, so changes 0 and 2 become 1 and 3.
    QList<int> numbers;
    for (int change : changes) {
        numbers.append(change + 1);
    }
    const std::optional<QString> record = entryRecord(entry);
    // The page already explains this result: only the highlight moves.
    if (m_window.activeMode().shownTab() == MainTab::explain && m_panelShows && m_panelShows->grammar == record) {
        focusCorrections(numbers);
        m_window.sidebar().focusSidebarInput(SidebarController::focusAttempts);
        return;
    }
    const std::optional<QString> context =
        entry->grammarCard()->grammar()->check()->isEnglish()
            ? std::nullopt
            : std::optional<QString>(whatTheUserMeant(*english, TextAssembler::collapseWhitespace(entry->text())));
    setGrammarReturn(std::nullopt);
    m_explainFollowup.reset();
    m_window.translateTab().setTranslatedText(QString());
    m_explainRecord = record;
    applyExplainText(*english, entry->source(), context, entry->target());
    showExplanation();
    // The highlight comes last, because focusCorrections needs a panel, and on first use showing
    // the explanation is what leads to one.
    focusCorrections(numbers);
}

// A finished grammar result is tested first, then a finished translation of native-language input.
// False leaves the model and the stored return unchanged.
bool ExplainTab::explainFromBubble()
{
    if (m_window.isClosed()) {
        return false;
    }
    if (m_model->tab() == BubbleTab::Grammar && m_model->grammar()->hasResult()) {
        explainGrammar(0, true);
        return true;
    }
    if (m_model->tab() == BubbleTab::Translate && m_model->derived()->isNativeInput() &&
        m_model->state() == BubbleState::Translated &&
        !m_model->answer()->translation().value_or(QString()).isEmpty()) {
        // The earlier emptiness test proves that the translation holds a value, so it can be
        // dereferenced. An express answer supplies its own English text instead.
        explainEnglish(m_model->answer()->isExpress() ? m_model->express()->englishText()
                                                      : *m_model->answer()->translation());
        return true;
    }
    return false;
}

// Everything taken from the bubble (output, draft, source, record and context) is read before
// applyExplainText, which puts the explained sentence into the model in place of the user's draft.
void ExplainTab::explainGrammar(int focus, bool skipFocus, QList<int> indices)
{
    if (m_window.isClosed() || !m_model->grammar()->hasResult()) {
        return;
    }
    const QString sentence = TextAssembler::collapseWhitespace(m_window.grammarTab().grammarOutputText());
    if (sentence.isEmpty()) {
        return;
    }
    const QString captured = TextAssembler::collapseWhitespace(m_model->text());
    const QString output = sentence;
    const std::optional<QString> record = m_window.grammarTab().records().record(*m_model->grammar(), m_model->text(),
                                                                                 output, m_model->header()->source());
    const std::optional<QString> context = m_model->grammar()->check()->isEnglish()
                                               ? std::nullopt
                                               : std::optional<QString>(whatTheUserMeant(sentence, captured));
    if (m_host) {
        m_host->closeOtherSidebars(m_window);
    }
    // The uncollapsed text is saved, so line breaks in the draft survive the way back. The flag
    // true also tells askAboutChanges that the page explains the grammar result.
    setGrammarReturn(GrammarReturn{m_model->text(), m_model->header()->source(), true});
    m_explainRecord = record;
    m_explainFollowup.reset();
    m_window.translateTab().setTranslatedText(QString());
    applyExplainText(sentence, m_model->header()->source(), context, m_model->target());
    m_window.expand(MainTab::explain);
    if (skipFocus) {
        return;
    }
    // The list wins over the single number: focus 3 with no list highlights 3, while the list 1
    // and 3 highlights both and ignores focus.
    focusCorrections(indices.isEmpty() ? QList<int>{focus} : indices);
}

// Does nothing without a panel or numbers. The callback, if set, runs once per number, whereas the
// page gets one message: 3 alone is sent as a number, 1 and 3 as a list.
void ExplainTab::focusCorrections(const QList<int>& numbers)
{
    if (!m_panelView || numbers.isEmpty()) {
        return;
    }
    for (int number : numbers) {
        if (m_panelView->onFocusCorrection) {
            m_panelView->onFocusCorrection(number);
        }
    }
    m_panelView->send(QStringLiteral("grammarFocus"),
                      numbers.size() == 1 ? JSONValue(numbers.front()) : JSONValue(numbers));
}

void ExplainTab::explainEnglish(const QString& english)
{
    if (m_window.isClosed()) {
        return;
    }
    const QString context = whatTheUserMeant(english, m_model->normalizedText());
    if (m_host) {
        m_host->closeOtherSidebars(m_window);
    }
    // The flag false sends the return to the translation tab and keeps askAboutChanges from taking
    // this page for a grammar explanation.
    setGrammarReturn(GrammarReturn{m_model->text(), m_model->header()->source(), false});
    m_explainRecord.reset();
    m_explainFollowup.reset();
    m_window.translateTab().setTranslatedText(QString());
    applyExplainText(english, m_model->header()->source(), context, m_model->target());
    m_window.expand(MainTab::explain);
}

void ExplainTab::askAboutChange(int index)
{
    askAboutChanges({index});
}

void ExplainTab::askAboutChanges(QList<int> indices)
{
    if (m_window.isClosed() || indices.isEmpty()) {
        return;
    }
    QList<int> numbers;
    for (int index : indices) {
        numbers.append(index + 1);
    }
    // The page already explains this grammar result: only the highlight moves.
    if (m_window.activeMode().shownTab() == MainTab::explain && m_grammarReturn && m_grammarReturn->grammar) {
        focusCorrections(numbers);
        m_window.sidebar().focusSidebarInput(SidebarController::focusAttempts);
        return;
    }
    // One change travels as the focus number and several as a list: index 2 gives focus 3 with an
    // empty list, and indices 0 and 2 give the list 1 and 3.
    explainGrammar(numbers.front(), false, numbers.size() > 1 ? numbers : QList<int>{});
}

void ExplainTab::requestSent(const QString& action)
{
    if (action != QLatin1String("qz:aiFollowup") && action != QLatin1String("qz:grammarAsk")) {
        return;
    }
    // An already pinned bubble needs no message, so the toast appears only for the question that
    // does the pinning.
    if (m_model->isPinned()) {
        return;
    }
    m_model->setPinned(true);
    if (m_panelView) {
        const QString text = L::text(QStringLiteral("bubble.autoPinned"));
        if (m_panelView->onToast) {
            m_panelView->onToast(text);
        }
        m_panelView->send(QStringLiteral("toast"), JSONValue(text));
    }
}

void ExplainTab::requestDone(const QString& action, const JSONValue& reply)
{
    if (action != QLatin1String("qz:writingSave") && action != QLatin1String("qz:writingAppend")) {
        return;
    }
    const OptionalRef<JSONValue> ok = reply.member(u"ok");
    // A reply without "ok", or with any value other than true, posts nothing. The notification
    // goes through the shared center, so it reaches this tab's own observer as well as those of
    // other windows.
    if (ok && ok->boolValue() == true) {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(vantrop::grammarNotesChanged));
    }
}

GrammarNotesModel* ExplainTab::makeNotesModel()
{
    // This check comes before the cached model, so a closed window gets none even if one was made
    // earlier.
    if (!m_host || m_window.isClosed()) {
        return nullptr;
    }
    if (m_notes) {
        return m_notes;
    }
    QPointer<ExplainTab> weak(this);
    // The sign-in question is a callback, so the model can ask for the current state at any time;
    // it answers false once this tab is gone.
    m_notes = new GrammarNotesModel(
        m_host->grammarNotes(), [weak] { return weak && weak->m_host && weak->m_host->api().isSignedIn(); },
        [weak] {
            if (weak) {
                weak->m_window.showLoginWindow();
            }
        },
        &m_window);
    placeSidebarContent();
    return m_notes;
}

// Reloads only while the notes tab is the one shown, so a hidden notes model keeps its current
// content when the notification arrives.
void ExplainTab::grammarNotesChanged()
{
    if (!m_window.isClosed() && m_window.activeMode().shownTab() == MainTab::notes && m_notes) {
        GrammarNotesModel* notes = m_notes;
        spawnOnMain(notes, [notes] { return notes->load(); });
    }
}

void ExplainTab::usageModeChanged()
{
    const bool learning = UsageModeState::shared().isLearning();
    // Runs for both modes; only leaving the learning mode goes on to move the sidebar away from
    // the notes.
    m_model->saving()->setKeepsLibrary(learning);
    if (learning) {
        return;
    }
    QPointer<ExplainTab> weak(this);
    // The tab switch is deferred by a zero delay, so it runs after the current mode change
    // handling. The window may close or change tabs in between, which is why all conditions are
    // tested inside the callback.
    m_window.setup().schedule(std::chrono::milliseconds(0), this, [weak] {
        if (weak && !weak->m_window.isClosed() && weak->m_window.activeMode().shownTab() == MainTab::notes &&
            weak->m_window.sidebarWindow() && weak->m_window.sidebarWindow()->isVisible()) {
            weak->m_window.sidebar().selectTab(MainTab::ask);
        }
    });
}

} // namespace vantrop
