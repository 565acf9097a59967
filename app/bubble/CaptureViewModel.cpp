#include "app/bubble/CaptureViewModel.h"

#include "app/ui/LanguageWatch.h"
#include "app/write/WriteResultModel.h"

#include "capture/TextAssembler.h"
#include "core/foundation/Assign.h"
#include "core/writing/WriteSceneGuess.h"

namespace vantrop {

CaptureViewModel::NativeLanguageProvider& CaptureViewModel::nativeLanguageProvider()
{
    static NativeLanguageProvider provider = [] { return std::optional<QString>(); };
    return provider;
}

CaptureViewModel::CaptureViewModel(const CaptureRequest& request, UserDefaults* defaults, QObject* parent)
    : QObject(parent), m_text(request.text), m_normalizedText(TextAssembler::collapseWhitespace(request.text)),
      m_state(request.start), m_context(request.context),
      m_tab(request.grammar ? BubbleTab::Grammar : BubbleTab::Translate), m_quick(request.quick),
      m_target(request.target), m_header(new CaptureHeader(request, this)), m_derived(new CaptureDerived(*this, this)),
      m_answer(new CaptureAnswer(m_derived, this)), m_saving(new CaptureSaving(m_derived, this)),
      m_express(new ExpressModel(this)), m_grammar(new GrammarModel(defaults, this)),
      m_followup(new FollowupModel(this)), m_asks(new CaptureAsks(this)), m_gestures(new CaptureGestures(this)),
      m_grammarGestures(new GrammarGestures(m_grammar, this))
{
    // The captions, tips and notes are built in the interface language: they follow a change of it at once.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, m_derived, &CaptureDerived::derivedChanged);
    // The display name of the application, never its identity: the guess's lists hold names.
    m_grammar->setScene(sceneForContext(request.source.app, request.source.host));
}

CaptureViewModel::~CaptureViewModel() = default;

void CaptureViewModel::apply(const CaptureRequest& request)
{
    m_header->apply(request);
    m_context = request.context;
    m_target = request.target;
    m_answer->setTranslation(std::nullopt);
    m_answer->setError(std::nullopt);
    m_answer->setClippedLength(std::nullopt);
    m_answer->setTermType(std::nullopt);
    m_answer->setExpress(false);
    m_answer->setShowToGrammar(false);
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
        Q_EMIT m_derived->derivedChanged();
    }
}

void CaptureViewModel::setState(BubbleState state)
{
    if (assign(m_state, state)) {
        Q_EMIT stateChanged();
        Q_EMIT m_derived->derivedChanged();
    }
}

void CaptureViewModel::setPinned(bool pinned)
{
    if (assign(m_isPinned, pinned)) {
        Q_EMIT isPinnedChanged();
    }
}

void CaptureViewModel::setTab(BubbleTab tab)
{
    if (assign(m_tab, tab)) {
        Q_EMIT tabChanged();
    }
}

void CaptureViewModel::setActions(BubbleActions actions)
{
    m_express->setActions(actions.express);
    m_followup->setActions(actions.followup);
    m_asks->askActions()->setActions(actions.ask);
    m_grammarGestures->setActions(actions.grammar);
    m_gestures->setActions(std::move(actions));
}

const BubbleActions& CaptureViewModel::actions() const
{
    return m_gestures->actions();
}

} // namespace vantrop
