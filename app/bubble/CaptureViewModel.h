// The state of one capture window that every view of it renders: the text, what the bubble shows, the answer and
// the values the views derive from them.
#pragma once

#include "app/ask/AskCardActions.h"
#include "app/ask/AskEntry.h"
#include "app/bubble/BubbleActions.h"
#include "app/bubble/BubbleState.h"
#include "app/bubble/CaptureRequest.h"
#include "app/cards/ExpressModel.h"
#include "app/cards/FollowupModel.h"
#include "app/cards/GrammarModel.h"
#include "capture/CaptureSource.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantrop {

// Owned by its capture window controller; main thread only. Every property announces a real change only. Only the
// controller writes the state and the answer; the views write only `text` (the input's two-way binding) and reach
// the controller through the invokables, one per gesture.
class CaptureViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString normalizedText READ normalizedText NOTIFY normalizedTextChanged FINAL)
    Q_PROPERTY(vantrop::Bubble::State state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString translation READ translationText NOTIFY translationChanged FINAL)
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY translationChanged FINAL)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged FINAL)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged FINAL)
    Q_PROPERTY(int clippedLength READ clippedLengthOrZero NOTIFY clippedLengthChanged FINAL)
    Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY sourceChanged FINAL)
    // The source's own name ("Editor", "Screen (Editor)"), without the "From" of sourceLine.
    Q_PROPERTY(QString sourceLabel READ sourceLabelText NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged FINAL)
    Q_PROPERTY(bool canRetake READ canRetake NOTIFY canRetakeChanged FINAL)
    Q_PROPERTY(bool opensSystemSettings READ opensSystemSettings NOTIFY opensSystemSettingsChanged FINAL)
    Q_PROPERTY(vantrop::Bubble::Tab tab READ tab NOTIFY tabChanged FINAL)
    Q_PROPERTY(bool keepsLibrary READ keepsLibrary NOTIFY keepsLibraryChanged FINAL)
    // A session is open: saving is offered only then.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged FINAL)
    Q_PROPERTY(bool isExpress READ isExpress NOTIFY isExpressChanged FINAL)
    Q_PROPERTY(bool showToGrammar READ showToGrammar NOTIFY showToGrammarChanged FINAL)
    Q_PROPERTY(bool quick READ quick CONSTANT FINAL)
    Q_PROPERTY(vantrop::ExpressModel* express READ express CONSTANT FINAL)
    Q_PROPERTY(vantrop::GrammarModel* grammar READ grammar CONSTANT FINAL)
    Q_PROPERTY(vantrop::FollowupModel* followup READ followup CONSTANT FINAL)
    // The newest of a quick bubble's own questions (null when it has none) and the gestures of its card.
    Q_PROPERTY(vantrop::AskEntry* lastAsk READ lastAsk NOTIFY asksChanged FINAL)
    Q_PROPERTY(vantrop::AskCardActionsObject* askActions READ askActions CONSTANT FINAL)
    // Whether the grammar card may offer questions about its changes (there is a page that answers them).
    Q_PROPERTY(bool canAskAboutChanges READ canAskAboutChanges CONSTANT FINAL)
    // Derived values, announced together whenever one of their inputs changes.
    Q_PROPERTY(bool isNativeInput READ isNativeInput NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool showsSourceActions READ showsSourceActions NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool showsResultActions READ showsResultActions NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool canSave READ canSave NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY derivedChanged FINAL)
    Q_PROPERTY(QString saveTip READ saveTip NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool canCopyEnglish READ canCopyEnglish NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool quickSaveEnabled READ quickSaveEnabled NOTIFY derivedChanged FINAL)
    Q_PROPERTY(QString quickSaveTip READ quickSaveTip NOTIFY derivedChanged FINAL)
    Q_PROPERTY(bool showsTruncated READ showsTruncated NOTIFY derivedChanged FINAL)
    Q_PROPERTY(QString truncatedNote READ truncatedNote NOTIFY derivedChanged FINAL)
public:
    // The longest normalised texts (UTF-16 units, as the library counts them) that a save and a quick save take.
    static constexpr qsizetype saveLimit = 600;
    static constexpr qsizetype quickSaveLimit = 1000;

    // The user's native-language tag or none; one closure for the process, replaced once at start-up.
    using NativeLanguageProvider = std::function<std::optional<QString>()>;
    static NativeLanguageProvider& nativeLanguageProvider();

    // Every field from the request; nothing translated, not pinned, not saving, the library kept; the grammar card's
    // scene guessed from the source's application and web host. `defaults` (which must outlive the model) keeps the
    // grammar card's flags; without it they live in the model.
    explicit CaptureViewModel(const CaptureRequest& request, UserDefaults* defaults = nullptr,
                              QObject* parent = nullptr);
    ~CaptureViewModel() override;

    // Applies a later request to the open model: source, notice, context, retake and settings offers and target from
    // it; the answer, the error, the clip, the term type and the express flags cleared (and the express card);
    // then the text and the request's start state; the grammar tab only when the request asks for it. Pin, saving,
    // library and quick stay.
    void apply(const CaptureRequest& request);
    // A model made ahead from an empty request, not shown yet, takes its capture: what apply() takes, the tab and the
    // grammar scene, as a model made from `request` would have them. Quick is fixed when a model is made: a quick
    // request needs a model of its own.
    void begin(const CaptureRequest& request);

    QString text() const { return m_text; }
    // Stores the text and recomputes normalizedText (whitespace runs collapsed to one blank, ends trimmed). The
    // stored text with its "\r\n" line breaks made "\n" (as a text input gives it back) changes nothing.
    void setText(const QString& text);
    QString normalizedText() const { return m_normalizedText; }

    BubbleState state() const { return m_state; }
    void setState(BubbleState state);
    const std::optional<QString>& translation() const { return m_translation; }
    QString translationText() const { return m_translation.value_or(QString()); }
    bool hasTranslation() const { return m_translation.has_value(); }
    void setTranslation(std::optional<QString> translation);
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    void setError(std::optional<QString> error);
    bool isPinned() const { return m_isPinned; }
    void setPinned(bool pinned);
    bool isSaving() const { return m_isSaving; }
    void setSaving(bool saving);
    // The length (UTF-16 units) of the part the service translated when it translated only the first part.
    std::optional<qsizetype> clippedLength() const { return m_clippedLength; }
    int clippedLengthOrZero() const { return m_clippedLength ? int(*m_clippedLength) : 0; }
    void setClippedLength(std::optional<qsizetype> length);
    const CaptureSource& source() const { return m_source; }
    void setSource(const CaptureSource& source);
    const std::optional<QString>& notice() const { return m_notice; }
    QString noticeText() const { return m_notice.value_or(QString()); }
    bool canRetake() const { return m_canRetake; }
    bool opensSystemSettings() const { return m_opensSystemSettings; }
    const std::optional<QString>& context() const { return m_context; }
    void setContext(std::optional<QString> context) { m_context = std::move(context); }
    const std::optional<QString>& termType() const { return m_termType; }
    void setTermType(std::optional<QString> termType) { m_termType = std::move(termType); }
    BubbleTab tab() const { return m_tab; }
    void setTab(BubbleTab tab);
    bool keepsLibrary() const { return m_keepsLibrary; }
    void setKeepsLibrary(bool keeps);
    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);
    bool isExpress() const { return m_isExpress; }
    void setExpress(bool express);
    bool showToGrammar() const { return m_showToGrammar; }
    void setShowToGrammar(bool show);
    bool quick() const { return m_quick; }
    const std::optional<platform::RunningApplication>& target() const { return m_target; }
    // The express card of this window, made with the model.
    ExpressModel* express() const { return m_express; }
    // The grammar card of this window, made with the model.
    GrammarModel* grammar() const { return m_grammar; }
    // The follow-up threads of this window, made with the model.
    FollowupModel* followup() const { return m_followup; }

    // A quick bubble's own questions, oldest first; they move into the feed when the bubble becomes the sidebar.
    const QList<std::shared_ptr<AskEntry>>& asks() const { return m_asks; }
    void appendAsk(std::shared_ptr<AskEntry> entry);
    // Removes the entry (by identity); false when it is not one of the asks.
    bool removeAsk(const std::shared_ptr<AskEntry>& entry);
    void clearAsks();
    AskEntry* lastAsk() const { return m_asks.isEmpty() ? nullptr : m_asks.last().get(); }
    AskCardActionsObject* askActions() const { return m_askActions; }

    // "source.label" with the source's display text: the first line of the bubble's header.
    QString sourceLine() const;
    QString sourceLabelText() const;

    bool isNativeInput() const;
    bool showsSourceActions() const;
    bool showsResultActions() const;
    bool canSave() const;
    bool saveEnabled() const;
    QString saveTip() const;
    bool canCopyEnglish() const;
    bool quickSaveEnabled() const;
    QString quickSaveTip() const;
    bool showsTruncated() const;
    // "bubble.truncated" with the clipped length; empty without a clip.
    QString truncatedNote() const;

    bool canAskAboutChanges() const { return bool(m_actions.grammar.ask); }

    // The closures the invokables call (the express card's go to the card, the follow-up box's to the follow-up
    // model); set by the controller before the view is made.
    void setActions(BubbleActions actions);
    const BubbleActions& actions() const { return m_actions; }

    Q_INVOKABLE void speak();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void expand();
    Q_INVOKABLE void togglePin();
    Q_INVOKABLE void close();
    Q_INVOKABLE void translate();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void edited();
    Q_INVOKABLE void login();
    Q_INVOKABLE void save();
    Q_INVOKABLE void quickSave();
    Q_INVOKABLE void retake();
    Q_INVOKABLE void openSystemSettings();
    Q_INVOKABLE void maximize();
    Q_INVOKABLE void selectTab(vantrop::Bubble::Tab tab);
    Q_INVOKABLE void copyEnglish();
    // The scene by its raw value ("general", "email", "chat", "social", "doc"); another text does nothing.
    Q_INVOKABLE void setScene(const QString& scene);

    // The grammar card's gestures (actions().grammar). Modes by their raw values ("fix", "natural", "formal",
    // "friendly", "concise"), changes by their indices in the result, a sentence by its group number.
    Q_INVOKABLE void grammarRun();
    Q_INVOKABLE void grammarRetry();
    Q_INVOKABLE void grammarSetMode(const QString& mode);
    Q_INVOKABLE void grammarCopyBack();
    Q_INVOKABLE void grammarReplace();
    Q_INVOKABLE void grammarExplain();
    Q_INVOKABLE void grammarAsk(int change);
    Q_INVOKABLE void grammarAskSentence(const QList<int>& changes);
    Q_INVOKABLE void grammarKeep(const QList<int>& changes);
    Q_INVOKABLE void grammarSaveSentence(int group);
    Q_INVOKABLE void grammarLogin();
    Q_INVOKABLE void grammarClose();

Q_SIGNALS:
    void textChanged();
    void normalizedTextChanged();
    void stateChanged();
    void translationChanged();
    void errorChanged();
    void isPinnedChanged();
    void isSavingChanged();
    void clippedLengthChanged();
    void sourceChanged();
    void noticeChanged();
    void canRetakeChanged();
    void opensSystemSettingsChanged();
    void tabChanged();
    void keepsLibraryChanged();
    void signedInChanged();
    void isExpressChanged();
    void showToGrammarChanged();
    void derivedChanged();
    void asksChanged();

private:
    void setNotice(std::optional<QString> notice);
    void setCanRetake(bool canRetake);
    void setOpensSystemSettings(bool opens);

    QString m_text;
    QString m_normalizedText;
    BubbleState m_state;
    std::optional<QString> m_translation;
    std::optional<QString> m_error;
    bool m_isPinned = false;
    bool m_isSaving = false;
    std::optional<qsizetype> m_clippedLength;
    CaptureSource m_source;
    std::optional<QString> m_notice;
    bool m_canRetake = false;
    bool m_opensSystemSettings = false;
    std::optional<QString> m_context;
    std::optional<QString> m_termType;
    BubbleTab m_tab;
    bool m_keepsLibrary = true;
    bool m_signedIn = true;
    bool m_isExpress = false;
    bool m_showToGrammar = false;
    bool m_quick = false;
    std::optional<platform::RunningApplication> m_target;
    ExpressModel* m_express = nullptr;   // a child of this model
    GrammarModel* m_grammar = nullptr;   // a child of this model
    FollowupModel* m_followup = nullptr; // a child of this model
    BubbleActions m_actions;
    QList<std::shared_ptr<AskEntry>> m_asks;
    AskCardActionsObject* m_askActions = nullptr; // a child of this model
};

} // namespace vantrop
