/*
 * Turns an ask entry, the usage mode and the interface language into one snapshot of what the card
 * shows. Signals from these three lead to refresh(), which has computeState() build a complete new
 * snapshot. Only when it differs from the last one is it stored, its four sections handed to the
 * body objects and viewChanged emitted. The view getters read that stored snapshot, so their
 * values change only through refresh(). In computeState() the phase is decided first, then the
 * family fills its body, and only families with a full answer reach the actions row at the end.
 */
#include "app/ask/AskCardPresenter.h"

#include "app/ask/AskCaptions.h"
#include "app/ui/LanguageWatch.h"
#include "capture/TextAssembler.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"
#include "core/language/AskSwitch.h"
#include "core/language/NativeText.h"
#include "core/writing/WriteScene.h"

#include <QVariantMap>

#include <array>

namespace vantrop {

// The defaults are what a card without an entry shows, since computeState() returns them nearly
// untouched in that case.
struct AskCardPresenter::ViewState {
    Phase phase = Phase::Routing;
    bool learning = true;
    bool showsTag = false;
    QString tagText;
    QString tagColor;
    QString tagFill;
    QString progressText;
    QString workingMeaning;
    QString failureText;
    Body body = Body::None;
    QString messageText;
    QVariantList choices;
    QVariantList expressTerms;
    ExpressStage expressStage = ExpressStage::None;
    AskCardTranslationBody::State translation;
    AskCardAnswerBody::State answer;
    AskCardActionsRow::State actions;
    AskCardGrammarBody::State grammar;

    // Memberwise over every field and nested section, so a field added here joins the change test
    // in refresh() by itself.
    bool operator==(const ViewState&) const = default;
};

namespace {

// Looked up on each call, never cached, so a refresh after a language change yields the new texts.
QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

AskCardPresenter::Phase phaseOf(const AskPhase& phase)
{
    switch (phase.kind()) {
    case AskPhase::Kind::failed:
        return AskCardPresenter::Phase::Failed;
    case AskPhase::Kind::routing:
        return AskCardPresenter::Phase::Routing;
    case AskPhase::Kind::working:
        return AskCardPresenter::Phase::Working;
    case AskPhase::Kind::done:
        return AskCardPresenter::Phase::Done;
    case AskPhase::Kind::needLogin:
        return AskCardPresenter::Phase::NeedLogin;
    }
    // The switch has no default, which lets the compiler warn about a kind left out; only a value
    // outside the enum gets here.
    return AskCardPresenter::Phase::Routing;
}

// The families whose done card has a body, an actions row and follow-ups.
bool answersWithBody(AskFamily family)
{
    return family == AskFamily::translation || family == AskFamily::howToSay || family == AskFamily::answer ||
           family == AskFamily::grammar;
}

QVariantMap option(AskSwitch value, QString caption)
{
    return {{QStringLiteral("option"), rawValue(value)}, {QStringLiteral("caption"), std::move(caption)}};
}

// The tip of a key term: its gloss and the term hint, or the hint alone.
QString termTip(const QString& gloss)
{
    const QString hint = text("ask.term.tip");
    return gloss.isEmpty() ? hint : gloss + QStringLiteral(" · ") + hint;
}

// Title and tip are text keys, not finished texts. The done flag picks only the icon name and does
// not disable the chip, so the caller has to work that into enabled.
AskSaveChip chip(const char* title, bool done, bool enabled, const char* tip)
{
    return {text(title), done ? QStringLiteral("done") : QStringLiteral("save"), enabled, text(tip)};
}

// The order here is the order of the scene menu in the grammar body.
constexpr std::array menuScenes{WriteScene::email, WriteScene::chat, WriteScene::social, WriteScene::doc,
                                WriteScene::general};

QString sceneName(WriteScene scene)
{
    const QString key = QStringLiteral("scene.") + rawValue(scene); // every scene has its key in the packs
    return L::text(key);
}

std::optional<QString> nativeLanguage()
{
    // Calling an empty std::function throws, so an unset provider is read as no known language.
    const auto& provider = AskCardPresenter::environment().nativeLanguage;
    return provider ? provider() : std::nullopt;
}

// Fills the ways and either a note or the key terms. Folding starts at three ways: with two, both
// show; with five and the list closed, two show and the link counts 3; once opened, all five show
// and the link text stays empty.
void fillAnswer(const AskEntry& entry, AskCardAnswerBody::State& body)
{
    const QList<AskWay> all = entry.answerCard()->ways();
    const qsizetype shown = entry.answerCard()->waysOpen() || all.size() < AskCardPresenter::foldFrom
                                ? all.size()
                                : qsizetype(AskCardPresenter::foldedWays);
    for (qsizetype i = 0; i < shown; ++i) {
        const AskWay& way = all.at(i);
        // Saved and starring are looked up by the English text, so two ways with the same English
        // carry the same marks.
        body.ways.append(QVariantMap{{QStringLiteral("english"), way.english},
                                     {QStringLiteral("tag"), way.tag},
                                     {QStringLiteral("note"), way.note},
                                     {QStringLiteral("saved"), entry.answerCard()->savedWays().contains(way.english)},
                                     {QStringLiteral("starring"), entry.saves()->isStarring(AskEntrySaves::starItem(
                                                                      AskEntrySaves::StarKind::way, way.english))},
                                     {QStringLiteral("separated"), i > 0}});
    }
    // Until the second reply is here, the note takes the place of both the more-ways link and the
    // terms, even if ways are already folded.
    if (!entry.answerCard()->more()) {
        // A second reply that failed never arrives: say so instead of waiting for it.
        body.waysNote = entry.answerCard()->moreFailed() ? text("express.more.failed") : text("state.generating");
    } else {
        if (all.size() > shown)
            body.moreWaysText = L::text(QStringLiteral("ask.moreWays"),
                                        {{QStringLiteral("count"), QString::number(all.size() - shown)}});
        for (const AskTerm& term : entry.answerCard()->more()->terms) {
            body.terms.append(QVariantMap{
                {QStringLiteral("english"), term.english},
                {QStringLiteral("tip"), termTip(term.meaning)},
                {QStringLiteral("saved"), entry.answerCard()->savedTerms().contains(term.english)},
                {QStringLiteral("starring"),
                 entry.saves()->isStarring(AskEntrySaves::starItem(AskEntrySaves::StarKind::term, term.english))}});
        }
    }
}

void fillGrammar(const AskEntry& entry, AskCardPresenter::ViewState& state);

} // namespace

// Built on first use and returned by reference so that start-up code can assign the functions.
// Nothing watches it: a function set later shows only at the next refresh.
AskCardPresenter::Environment& AskCardPresenter::environment()
{
    static Environment environment;
    return environment;
}

AskCardPresenter::AskCardPresenter(QObject* parent)
    : QObject(parent), m_state(std::make_unique<ViewState>()), m_translationBody(new AskCardTranslationBody(this)),
      m_answerBody(new AskCardAnswerBody(this)), m_actionsRow(new AskCardActionsRow(this)),
      m_grammarBody(new AskCardGrammarBody(this))
{
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &AskCardPresenter::refresh);
    // With neither entry nor usage set, this computes the defaults that m_state already holds, so
    // nothing is announced.
    refresh();
}

// Defined here because the unique_ptr needs the complete ViewState to delete it, and the header
// only declares that type.
AskCardPresenter::~AskCardPresenter() = default;

// Takes null for an empty card and does not own the entry. The pointer is stored before
// watchEntry(), which connects to m_entry. A handler of entryChanged still reads the previous
// entry's view data, since the refresh comes after it.
void AskCardPresenter::setEntry(AskEntry* entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    watchEntry();
    Q_EMIT entryChanged();
    refresh();
}

void AskCardPresenter::setUsage(UsageModeState* usage)
{
    if (usage == m_usage)
        return;
    // Drops every connection from the old usage object to this presenter; otherwise a mode change
    // there would go on refreshing this card.
    if (m_usage)
        disconnect(m_usage, nullptr, this, nullptr);
    m_usage = usage;
    if (m_usage)
        connect(m_usage, &UsageModeState::modeChanged, this, &AskCardPresenter::refresh);
    Q_EMIT usageChanged();
    refresh();
}

// Keeps the connection handles so that exactly these are cut when the entry is replaced. Handles
// of an entry that has been destroyed are harmless: disconnecting them just returns false.
void AskCardPresenter::watchEntry()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_entry)
        return;
    m_connections.append(connect(m_entry, &AskEntry::changed, this, &AskCardPresenter::refresh));
    // QObject clears its guarded pointers before it emits destroyed, so m_entry is already null in
    // this refresh and the card falls back to its empty state.
    m_connections.append(connect(m_entry, &QObject::destroyed, this, &AskCardPresenter::refresh));
}

// Cheap to call too often: one change of an entry may arrive as several signals, and the
// comparison swallows the repeats.
void AskCardPresenter::refresh()
{
    ViewState next = computeState();
    if (next == *m_state)
        return;
    *m_state = std::move(next);
    // The snapshot is stored before any signal goes out, so a handler run by a body's own
    // viewChanged already finds the new phase and texts here. The sections are copied, not moved,
    // because m_state must stay whole for the next comparison.
    m_translationBody->setState(m_state->translation);
    m_answerBody->setState(m_state->answer);
    m_actionsRow->setState(m_state->actions);
    m_grammarBody->setState(m_state->grammar);
    Q_EMIT viewChanged();
}

namespace {

// Called only for a done grammar card. Fills the meaning, the language flag, the scene menu and
// the copy-back and replace buttons.
void fillGrammar(const AskEntry& entry, AskCardPresenter::ViewState& state)
{
    const GrammarModel& grammar = *entry.grammarCard()->grammar();
    const WriteResultModel& check = *grammar.check();
    if (entry.grammarCard()->meaning())
        state.grammar.grammarMeaning =
            L::text(QStringLiteral("ask.meaning"), {{QStringLiteral("text"), *entry.grammarCard()->meaning()}});
    // A finished check knows whether the text is English. Before that, the answer is guessed from
    // the text itself, with CRLF turned into LF and the ends trimmed.
    if (grammar.hasResult()) {
        state.grammar.grammarForeign = !check.isEnglish();
    } else {
        QString unified = entry.text();
        unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        state.grammar.grammarForeign = NativeText::looksNative(unified.trimmed(), nativeLanguage());
    }
    state.grammar.sceneLabel =
        L::text(QStringLiteral("check.scene.label"), {{QStringLiteral("scene"), sceneName(grammar.scene())}});
    for (const WriteScene scene : menuScenes) {
        state.grammar.scenes.append(QVariantMap{{QStringLiteral("scene"), rawValue(scene)},
                                                {QStringLiteral("title"), sceneName(scene)},
                                                {QStringLiteral("on"), scene == grammar.scene()}});
    }
    const bool fromGrammarKey = entry.origin() == AskOrigin::grammarKey;
    state.grammar.showsCopyBack = fromGrammarKey;
    // Replacing is offered only when the text came by the grammar key and the check found
    // something to change.
    state.grammar.showsReplace = fromGrammarKey && grammar.hasResult() && !check.isClean();
    const auto& isTerminated = AskCardPresenter::environment().isTerminated;
    // The button can show and still be disabled: it needs a known target application that has not
    // quit. Without an isTerminated function the target counts as running.
    state.grammar.replaceEnabled =
        state.grammar.showsReplace && entry.target() && !(isTerminated && isTerminated(*entry.target()));
    state.grammar.grammarCopyText = grammar.handBackText().value_or(QString());
}

} // namespace

// Starts from a fresh ViewState each time, so a field that the current phase or family does not
// fill is back at its default and nothing of an earlier card remains.
AskCardPresenter::ViewState AskCardPresenter::computeState() const
{
    ViewState state;
    state.learning = m_usage ? m_usage->isLearning() : true;
    if (!m_entry)
        return state;
    const AskEntry& entry = *m_entry;
    const std::optional<AskFamily> family = entry.family();
    state.phase = phaseOf(entry.request()->phase());

    // The kind tag: in every phase but routing, except a done or waiting-for-sign-in offTopic or needsContext card.
    const bool tagged = family && state.phase != Phase::Routing &&
                        (state.phase == Phase::Working || state.phase == Phase::Failed || answersWithBody(*family) ||
                         *family == AskFamily::choice);
    if (tagged) {
        state.showsTag = true;
        // The card can be dereferenced because family() has a value only when the entry has a
        // card.
        state.tagText = AskCaptions::cardCaption(*entry.card());
        const AskTone tone = AskCaptions::tone(*family);
        state.tagColor = tone.foreground;
        state.tagFill = tone.background;
    }

    // Every phase but Done ends here, leaving body at None and the actions row hidden.
    switch (state.phase) {
    case Phase::Routing:
        state.progressText = text("ask.routing");
        return state;
    case Phase::Working:
        state.progressText = text("state.generating");
        // The meaning can arrive while the check is still running, so it is shown early. An absent
        // family compares unequal to grammar.
        if (family == AskFamily::grammar && entry.grammarCard()->meaning())
            state.workingMeaning =
                L::text(QStringLiteral("ask.meaning"), {{QStringLiteral("text"), *entry.grammarCard()->meaning()}});
        return state;
    case Phase::NeedLogin:
        return state;
    case Phase::Failed:
        state.failureText = entry.request()->phase().message();
        return state;
    case Phase::Done:
        break;
    }

    if (!family)
        return state;
    // The first three families return at once and get no actions row; the others break out to the
    // shared part below.
    switch (*family) {
    case AskFamily::offTopic:
        state.body = Body::Message;
        state.messageText = text("followup.offTopic");
        return state;
    case AskFamily::needsContext:
        state.body = Body::Message;
        state.messageText = text("ask.needsContext");
        return state;
    case AskFamily::choice:
        state.body = Body::Choice;
        for (const AskSwitch value : AskSwitches::options(entry.card()->isLong()))
            state.choices.append(option(value, AskCaptions::choiceCaption(value)));
        return state;
    case AskFamily::translation:
        state.body = Body::Translation;
        state.translation.translationText = entry.translationCard()->translationText();
        state.translation.translationSpeech = entry.translationCard()->toEnglish()
                                                  ? entry.translationCard()->translationText()
                                                  : TextAssembler::collapseWhitespace(entry.text());
        // Shown exactly when the runner clipped the text.
        if (entry.translationCard()->clippedLength())
            state.translation.clipNote =
                L::text(QStringLiteral("bubble.truncated"),
                        {{QStringLiteral("count"), QString::number(*entry.translationCard()->clippedLength())}});
        break;
    case AskFamily::answer:
        state.body = Body::Answer;
        state.answer.bestAnswer = entry.answerCard()->bestAnswer();
        state.answer.detail = entry.answerCard()->detail();
        state.answer.answerTip = entry.answerCard()->tip();
        fillAnswer(entry, state.answer);
        break;
    case AskFamily::howToSay: {
        state.body = Body::HowToSay;
        const ExpressModel& express = *entry.express();
        // The order decides when several conditions hold: without a best expression the stage is
        // None whatever else is set, and pending outranks failed.
        if (!express.hasBest())
            state.expressStage = ExpressStage::None;
        else if (express.pending())
            state.expressStage = ExpressStage::Pending;
        else if (express.failed())
            state.expressStage = ExpressStage::Failed;
        else
            state.expressStage = ExpressStage::Lines;
        // Terms are filled at every stage. Their stars are keyed by the line's id, not by its
        // English text as on the answer card.
        for (const ExpressLine& term : express.terms()) {
            state.expressTerms.append(QVariantMap{
                {QStringLiteral("english"), term.english},
                {QStringLiteral("tip"), termTip(term.sub)},
                {QStringLiteral("saved"), term.saved},
                {QStringLiteral("starring"),
                 entry.saves()->isStarring(AskEntrySaves::starItem(AskEntrySaves::StarKind::line, term.idText()))},
                {QStringLiteral("id"), term.idText()}});
        }
        break;
    }
    case AskFamily::grammar:
        state.body = Body::Grammar;
        fillGrammar(entry, state);
        break;
    }

    // The actions row.
    state.actions.showsActions = true;
    const std::optional<QString> english = entry.texts().englishResult();
    for (const AskSwitch value : AskSwitches::offered(*entry.card(), entry.text(), nativeLanguage())) {
        // Explaining needs an English result to explain.
        if (value != AskSwitch::explain || (english && !english->isEmpty()))
            state.actions.switches.append(option(value, AskCaptions::switchCaption(value)));
    }
    // Save controls are filled only in learning mode; otherwise the row keeps its defaults for
    // them.
    if (state.learning) {
        const QString collapsed = TextAssembler::collapseWhitespace(entry.text());
        // Lengths are measured on the collapsed text, so line breaks and indentation do not count
        // towards the limits. The two chips show only when the text does not look like the user's
        // native language.
        if (*family == AskFamily::translation && !NativeText::looksNative(collapsed, nativeLanguage())) {
            const qsizetype n = collapsed.size();
            state.actions.showsSaveChips = true;
            // With 800 units the save chip is disabled and its tip says too long, as 800 exceeds
            // 600, while quick save stays enabled because 800 is within 1000. A chip already done
            // is disabled too, and a running save disables both.
            state.actions.saveChip = chip(
                entry.saves()->savedToLibrary() ? "ask.saved" : "action.saveToLibrary", entry.saves()->savedToLibrary(),
                n <= saveLimit && !entry.saves()->savedToLibrary() && !entry.saves()->saving(),
                n <= saveLimit ? "bubble.save.tip" : "bubble.save.tooLong");
            state.actions.quickSaveChip =
                chip(entry.saves()->quickSaved() ? "ask.saved" : "action.quickSave", entry.saves()->quickSaved(),
                     n <= quickSaveLimit && !entry.saves()->quickSaved() && !entry.saves()->saving(),
                     n <= quickSaveLimit ? "bubble.quickSave.tip" : "bubble.quickSave.tooLong");
        } else if (*family == AskFamily::howToSay || *family == AskFamily::answer) {
            // The badge for everything saved outranks the chip. The chip needs something to save,
            // and stays visible but disabled while a save runs. The how-to-say card reads this
            // flag from the answer card model as well.
            if (entry.answerCard()->savedAll()) {
                state.actions.saveAll = AskCardActionsRow::SaveAll::Badge;
            } else if (entry.texts().expressionSave()) {
                state.actions.saveAll = AskCardActionsRow::SaveAll::Chip;
                state.actions.saveAllEnabled = !entry.saves()->saving();
            }
        }
    }
    state.actions.showsFollowupToggle = !entry.followup()->shownKindText().isEmpty();
    // An open follow-up box alone is not enough: without a kind text there is no toggle, and then
    // no panel either.
    state.actions.showsFollowupPanel = state.actions.showsFollowupToggle && entry.open()->followupOpen();
    return state;
}

AskCardPresenter::Phase AskCardPresenter::phase() const
{
    return m_state->phase;
}
bool AskCardPresenter::learning() const
{
    return m_state->learning;
}
bool AskCardPresenter::showsTag() const
{
    return m_state->showsTag;
}
QString AskCardPresenter::tagText() const
{
    return m_state->tagText;
}
QString AskCardPresenter::tagColor() const
{
    return m_state->tagColor;
}
QString AskCardPresenter::tagFill() const
{
    return m_state->tagFill;
}
QString AskCardPresenter::progressText() const
{
    return m_state->progressText;
}
QString AskCardPresenter::workingMeaning() const
{
    return m_state->workingMeaning;
}
QString AskCardPresenter::failureText() const
{
    return m_state->failureText;
}
AskCardPresenter::Body AskCardPresenter::body() const
{
    return m_state->body;
}
QString AskCardPresenter::messageText() const
{
    return m_state->messageText;
}
QVariantList AskCardPresenter::choices() const
{
    return m_state->choices;
}
QVariantList AskCardPresenter::expressTerms() const
{
    return m_state->expressTerms;
}
AskCardPresenter::ExpressStage AskCardPresenter::expressStage() const
{
    return m_state->expressStage;
}

// Changes only the entry; the view data are recomputed when the entry announces it, not by a call
// from here.
void AskCardPresenter::showAllWays()
{
    if (m_entry)
        m_entry->answerCard()->setWaysOpen(true);
}

// True means the caller still has to open the box, not that it is open. Without an entry the
// result is false, as after closing.
bool AskCardPresenter::toggleFollowup()
{
    if (!m_entry)
        return false;
    if (m_entry->open()->followupOpen()) {
        m_entry->open()->setFollowupOpen(false);
        return false;
    }
    return true;
}

// The comparison is exact and case-sensitive, so pass the English text as expressTerms gives it.
QString AskCardPresenter::expressTermId(const QString& english) const
{
    if (!m_entry)
        return {};
    for (const ExpressLine& term : m_entry->express()->terms()) {
        if (term.english == english)
            return term.idText();
    }
    return {};
}

} // namespace vantrop
