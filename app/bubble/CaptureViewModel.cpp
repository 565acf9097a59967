#include "app/bubble/CaptureViewModel.h"

#include "app/ui/LanguageWatch.h"
#include "app/write/WriteResultModel.h"

#include "capture/TextAssembler.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"
#include "core/language/NativeText.h"
#include "core/writing/WriteSceneGuess.h"

namespace vantrop {

namespace {

QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

QString sourceLabel(const CaptureSource& source)
{
    const SourceLabel label = source.label();
    switch (label.kind) {
    case SourceLabel::Kind::name:
        return label.name;
    case SourceLabel::Kind::screen:
        if (label.app && !label.app->isEmpty()) {
            return localized("source.screenApp", {{QStringLiteral("app"), *label.app}});
        }
        return localized("source.screen");
    case SourceLabel::Kind::manual:
        return localized("source.manual");
    case SourceLabel::Kind::recent:
        return localized("source.recent");
    case SourceLabel::Kind::clipboard:
        break;
    }
    return localized("source.clipboard");
}

template <class T> bool assign(T& field, T value)
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

} // namespace

CaptureViewModel::NativeLanguageProvider& CaptureViewModel::nativeLanguageProvider()
{
    static NativeLanguageProvider provider = [] { return std::optional<QString>(); };
    return provider;
}

CaptureViewModel::CaptureViewModel(const CaptureRequest& request, UserDefaults* defaults, QObject* parent)
    : QObject(parent), m_text(request.text), m_normalizedText(TextAssembler::collapseWhitespace(request.text)),
      m_state(request.start), m_source(request.source), m_notice(request.notice), m_canRetake(request.canRetake),
      m_opensSystemSettings(request.opensSystemSettings), m_context(request.context),
      m_tab(request.grammar ? BubbleTab::Grammar : BubbleTab::Translate), m_quick(request.quick),
      m_target(request.target), m_express(new ExpressModel(this)), m_grammar(new GrammarModel(defaults, this)),
      m_followup(new FollowupModel(this)), m_askActions(new AskCardActionsObject(this))
{
    // The captions, tips and notes are built in the interface language: they follow a change of it at once.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, [this] {
        Q_EMIT sourceChanged();
        Q_EMIT derivedChanged();
    });
    // The display name of the application, never its identity: the guess's lists hold names.
    m_grammar->setScene(sceneForContext(request.source.app, request.source.host));
}

CaptureViewModel::~CaptureViewModel() = default;

void CaptureViewModel::apply(const CaptureRequest& request)
{
    setSource(request.source);
    setNotice(request.notice);
    m_context = request.context;
    setCanRetake(request.canRetake);
    setOpensSystemSettings(request.opensSystemSettings);
    m_target = request.target;
    setTranslation(std::nullopt);
    setError(std::nullopt);
    setClippedLength(std::nullopt);
    m_termType.reset();
    setExpress(false);
    setShowToGrammar(false);
    m_express->reset();
    setText(request.text);
    setState(request.start);
    if (request.grammar) {
        setTab(BubbleTab::Grammar);
    }
}

void CaptureViewModel::begin(const CaptureRequest& request)
{
    Q_ASSERT(request.quick == m_quick);
    m_grammar->setScene(sceneForContext(request.source.app, request.source.host));
    m_grammar->check()->whyPanel()->reloadWhyOpen();
    apply(request);
    setTab(request.grammar ? BubbleTab::Grammar : BubbleTab::Translate);
}

void CaptureViewModel::setText(const QString& text)
{
    // A text input gives the text back with "\n" line breaks: the captured "\r\n" ones stay, so that the
    // corrected text goes back in the style it came in.
    if (m_text.contains(QStringLiteral("\r\n")) && !text.contains(u'\r') &&
        QString(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) == text) {
        return;
    }
    if (m_text != text) {
        m_text = text;
        Q_EMIT textChanged();
    }
    if (assign(m_normalizedText, TextAssembler::collapseWhitespace(m_text))) {
        Q_EMIT normalizedTextChanged();
        Q_EMIT derivedChanged();
    }
}

void CaptureViewModel::setState(BubbleState state)
{
    if (assign(m_state, state)) {
        Q_EMIT stateChanged();
        Q_EMIT derivedChanged();
    }
}

void CaptureViewModel::setTranslation(std::optional<QString> translation)
{
    if (assign(m_translation, std::move(translation))) {
        Q_EMIT translationChanged();
    }
}

void CaptureViewModel::setError(std::optional<QString> error)
{
    if (assign(m_error, std::move(error))) {
        Q_EMIT errorChanged();
    }
}

void CaptureViewModel::setPinned(bool pinned)
{
    if (assign(m_isPinned, pinned)) {
        Q_EMIT isPinnedChanged();
    }
}

void CaptureViewModel::setSaving(bool saving)
{
    if (assign(m_isSaving, saving)) {
        Q_EMIT isSavingChanged();
        Q_EMIT derivedChanged();
    }
}

void CaptureViewModel::setClippedLength(std::optional<qsizetype> length)
{
    if (assign(m_clippedLength, length)) {
        Q_EMIT clippedLengthChanged();
        Q_EMIT derivedChanged();
    }
}

void CaptureViewModel::setSource(const CaptureSource& source)
{
    if (assign(m_source, source)) {
        Q_EMIT sourceChanged();
    }
}

void CaptureViewModel::setNotice(std::optional<QString> notice)
{
    if (assign(m_notice, std::move(notice))) {
        Q_EMIT noticeChanged();
    }
}

void CaptureViewModel::setCanRetake(bool canRetake)
{
    if (assign(m_canRetake, canRetake)) {
        Q_EMIT canRetakeChanged();
    }
}

void CaptureViewModel::setOpensSystemSettings(bool opens)
{
    if (assign(m_opensSystemSettings, opens)) {
        Q_EMIT opensSystemSettingsChanged();
    }
}

void CaptureViewModel::setTab(BubbleTab tab)
{
    if (assign(m_tab, tab)) {
        Q_EMIT tabChanged();
    }
}

void CaptureViewModel::setKeepsLibrary(bool keeps)
{
    if (assign(m_keepsLibrary, keeps)) {
        Q_EMIT keepsLibraryChanged();
        Q_EMIT derivedChanged();
    }
}

void CaptureViewModel::setSignedIn(bool signedIn)
{
    if (assign(m_signedIn, signedIn)) {
        Q_EMIT signedInChanged();
        Q_EMIT derivedChanged();
    }
}

void CaptureViewModel::setExpress(bool express)
{
    if (assign(m_isExpress, express)) {
        Q_EMIT isExpressChanged();
        Q_EMIT derivedChanged();
    }
}

void CaptureViewModel::setShowToGrammar(bool show)
{
    if (assign(m_showToGrammar, show)) {
        Q_EMIT showToGrammarChanged();
    }
}

void CaptureViewModel::setActions(BubbleActions actions)
{
    m_express->setActions(actions.express);
    m_followup->setActions(actions.followup);
    m_askActions->setActions(actions.ask);
    m_actions = std::move(actions);
}

void CaptureViewModel::appendAsk(std::shared_ptr<AskEntry> entry)
{
    if (!entry || m_asks.contains(entry)) {
        return;
    }
    m_asks.append(std::move(entry));
    Q_EMIT asksChanged();
}

bool CaptureViewModel::removeAsk(const std::shared_ptr<AskEntry>& entry)
{
    if (!m_asks.removeOne(entry)) {
        return false;
    }
    Q_EMIT asksChanged();
    return true;
}

void CaptureViewModel::clearAsks()
{
    if (!m_asks.isEmpty()) {
        m_asks.clear();
        Q_EMIT asksChanged();
    }
}

QString CaptureViewModel::sourceLine() const
{
    return localized("source.label", {{QStringLiteral("source"), sourceLabel(m_source)}});
}

QString CaptureViewModel::sourceLabelText() const
{
    return sourceLabel(m_source);
}

bool CaptureViewModel::isNativeInput() const
{
    return !m_normalizedText.isEmpty() && NativeText::looksNative(m_normalizedText, nativeLanguageProvider()());
}

bool CaptureViewModel::showsSourceActions() const
{
    return !m_normalizedText.isEmpty() && m_state != BubbleState::Input && m_state != BubbleState::Notice;
}

bool CaptureViewModel::showsResultActions() const
{
    return !m_normalizedText.isEmpty() && (m_state == BubbleState::Translating || m_state == BubbleState::Translated ||
                                           m_state == BubbleState::Failed);
}

bool CaptureViewModel::canSave() const
{
    return m_keepsLibrary && m_state == BubbleState::Translated && (m_isExpress || !isNativeInput());
}

bool CaptureViewModel::saveEnabled() const
{
    return canSave() && m_signedIn && m_normalizedText.size() <= saveLimit && !m_isSaving;
}

QString CaptureViewModel::saveTip() const
{
    if (!m_signedIn) {
        return localized("app.needLogin");
    }
    return localized(m_normalizedText.size() <= saveLimit ? "bubble.save.tip" : "bubble.save.tooLong");
}

bool CaptureViewModel::canCopyEnglish() const
{
    return m_state == BubbleState::Translated && !m_isExpress && isNativeInput();
}

bool CaptureViewModel::quickSaveEnabled() const
{
    return showsResultActions() && m_signedIn && m_normalizedText.size() <= quickSaveLimit && !m_isSaving;
}

QString CaptureViewModel::quickSaveTip() const
{
    if (!m_signedIn) {
        return localized("app.needLogin");
    }
    return localized(m_normalizedText.size() <= quickSaveLimit ? "bubble.quickSave.tip" : "bubble.quickSave.tooLong");
}

bool CaptureViewModel::showsTruncated() const
{
    return m_state == BubbleState::Translated && m_clippedLength.has_value();
}

QString CaptureViewModel::truncatedNote() const
{
    if (!m_clippedLength) {
        return {};
    }
    return localized("bubble.truncated", {{QStringLiteral("count"), QString::number(*m_clippedLength)}});
}

namespace {
void run(const std::function<void()>& action)
{
    if (action) {
        action();
    }
}
template <class A> void run(const std::function<void(A)>& action, A argument)
{
    if (action) {
        action(std::move(argument));
    }
}
} // namespace

void CaptureViewModel::speak()
{
    run(m_actions.speak);
}
void CaptureViewModel::copy()
{
    run(m_actions.copy);
}
void CaptureViewModel::expand()
{
    run(m_actions.expand);
}
void CaptureViewModel::togglePin()
{
    run(m_actions.togglePin);
}
void CaptureViewModel::close()
{
    run(m_actions.close);
}
void CaptureViewModel::translate()
{
    run(m_actions.translate);
}
void CaptureViewModel::retry()
{
    run(m_actions.retry);
}
void CaptureViewModel::edited()
{
    run(m_actions.edited);
}
void CaptureViewModel::login()
{
    run(m_actions.login);
}
void CaptureViewModel::save()
{
    run(m_actions.save);
}
void CaptureViewModel::quickSave()
{
    run(m_actions.quickSave);
}
void CaptureViewModel::retake()
{
    run(m_actions.retake);
}
void CaptureViewModel::openSystemSettings()
{
    run(m_actions.openSystemSettings);
}
void CaptureViewModel::maximize()
{
    run(m_actions.maximize);
}
void CaptureViewModel::selectTab(Bubble::Tab tab)
{
    run(m_actions.selectTab, tab);
}
void CaptureViewModel::copyEnglish()
{
    run(m_actions.copyEnglish);
}
void CaptureViewModel::setScene(const QString& scene)
{
    if (const std::optional<WriteScene> value = fromRaw<WriteScene>(scene)) {
        run(m_actions.setScene, *value);
    }
}
void CaptureViewModel::grammarRun()
{
    run(m_actions.grammar.run);
}
void CaptureViewModel::grammarRetry()
{
    run(m_actions.grammar.retry);
}
void CaptureViewModel::grammarSetMode(const QString& mode)
{
    if (const std::optional<WriteMode> value = fromRaw<WriteMode>(mode)) {
        run(m_actions.grammar.setMode, *value);
    }
}
void CaptureViewModel::grammarCopyBack()
{
    run(m_actions.grammar.copyBack);
}
void CaptureViewModel::grammarReplace()
{
    run(m_actions.grammar.replace);
}
void CaptureViewModel::grammarExplain()
{
    run(m_actions.grammar.explain);
}
void CaptureViewModel::grammarAsk(int change)
{
    run(m_actions.grammar.ask, change);
}
void CaptureViewModel::grammarAskSentence(const QList<int>& changes)
{
    run(m_actions.grammar.askSentence, changes);
}
void CaptureViewModel::grammarKeep(const QList<int>& changes)
{
    run(m_actions.grammar.keep, changes);
}
void CaptureViewModel::grammarSaveSentence(int group)
{
    const std::optional<WriteResult>& result = m_grammar->check()->result();
    if (!result) {
        return;
    }
    for (const WriteGroup& candidate : result->groups) {
        if (candidate.group == group) {
            run(m_actions.grammar.saveSentence, candidate);
            return;
        }
    }
}
void CaptureViewModel::grammarLogin()
{
    run(m_actions.grammar.login);
}
void CaptureViewModel::grammarClose()
{
    run(m_actions.grammar.close);
}

} // namespace vantrop
