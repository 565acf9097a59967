// The state of one capture window that every view of it renders: the text, what the bubble shows, the answer and
// the values the views derive from them.
#pragma once

#include "app/bubble/BubbleActions.h"
#include "app/bubble/BubbleState.h"
#include "app/bubble/CaptureAnswer.h"
#include "app/bubble/CaptureAsks.h"
#include "app/bubble/CaptureDerived.h"
#include "app/bubble/CaptureGestures.h"
#include "app/bubble/CaptureHeader.h"
#include "app/bubble/CaptureRequest.h"
#include "app/bubble/CaptureSaving.h"
#include "app/bubble/GrammarGestures.h"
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
// the controller through the gestures' invokables, one per gesture.
class CaptureViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString normalizedText READ normalizedText NOTIFY normalizedTextChanged FINAL)
    Q_PROPERTY(vantrop::Bubble::State state READ state NOTIFY stateChanged FINAL)
    // The bubble's header (source, notice, offers) and the translation service's answer (the express flags
    // included).
    Q_PROPERTY(vantrop::CaptureHeader* header READ header CONSTANT FINAL)
    Q_PROPERTY(vantrop::CaptureAnswer* answer READ answer CONSTANT FINAL)
    // Whether the window may save: the library kept, a session open, no save under way.
    Q_PROPERTY(vantrop::CaptureSaving* saving READ saving CONSTANT FINAL)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged FINAL)
    Q_PROPERTY(vantrop::Bubble::Tab tab READ tab NOTIFY tabChanged FINAL)
    Q_PROPERTY(bool quick READ quick CONSTANT FINAL)
    Q_PROPERTY(vantrop::ExpressModel* express READ express CONSTANT FINAL)
    Q_PROPERTY(vantrop::GrammarModel* grammar READ grammar CONSTANT FINAL)
    Q_PROPERTY(vantrop::FollowupModel* followup READ followup CONSTANT FINAL)
    // A quick bubble's own questions and the gestures of their card.
    Q_PROPERTY(vantrop::CaptureAsks* asks READ asks CONSTANT FINAL)
    // The values derived from the state, announced together whenever one of their inputs changes.
    Q_PROPERTY(vantrop::CaptureDerived* derived READ derived CONSTANT FINAL)
    // The gestures of the window and of its grammar card.
    Q_PROPERTY(vantrop::CaptureGestures* gestures READ gestures CONSTANT FINAL)
    Q_PROPERTY(vantrop::GrammarGestures* grammarGestures READ grammarGestures CONSTANT FINAL)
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
    CaptureHeader* header() const { return m_header; }
    CaptureAnswer* answer() const { return m_answer; }
    CaptureSaving* saving() const { return m_saving; }
    bool isPinned() const { return m_isPinned; }
    void setPinned(bool pinned);
    const std::optional<QString>& context() const { return m_context; }
    void setContext(std::optional<QString> context) { m_context = std::move(context); }
    BubbleTab tab() const { return m_tab; }
    void setTab(BubbleTab tab);
    bool quick() const { return m_quick; }
    const std::optional<platform::RunningApplication>& target() const { return m_target; }
    // The express card of this window, made with the model.
    ExpressModel* express() const { return m_express; }
    // The grammar card of this window, made with the model.
    GrammarModel* grammar() const { return m_grammar; }
    // The follow-up threads of this window, made with the model.
    FollowupModel* followup() const { return m_followup; }
    CaptureAsks* asks() const { return m_asks; }
    CaptureDerived* derived() const { return m_derived; }
    CaptureGestures* gestures() const { return m_gestures; }
    GrammarGestures* grammarGestures() const { return m_grammarGestures; }

    // The closures the gestures call (the grammar card's go to grammarGestures, the express card's to the card, the
    // follow-up box's to the follow-up model, the ask card's to asks); set by the controller before the view is made.
    void setActions(BubbleActions actions);
    const BubbleActions& actions() const;

Q_SIGNALS:
    void textChanged();
    void normalizedTextChanged();
    void stateChanged();
    void isPinnedChanged();
    void tabChanged();

private:
    QString m_text;
    QString m_normalizedText;
    BubbleState m_state;
    bool m_isPinned = false;
    std::optional<QString> m_context;
    BubbleTab m_tab;
    bool m_quick = false;
    std::optional<platform::RunningApplication> m_target;
    CaptureHeader* m_header = nullptr;            // a child of this model
    CaptureDerived* m_derived = nullptr;          // a child of this model
    CaptureAnswer* m_answer = nullptr;            // a child of this model
    CaptureSaving* m_saving = nullptr;            // a child of this model
    ExpressModel* m_express = nullptr;            // a child of this model
    GrammarModel* m_grammar = nullptr;            // a child of this model
    FollowupModel* m_followup = nullptr;          // a child of this model
    CaptureAsks* m_asks = nullptr;                // a child of this model
    CaptureGestures* m_gestures = nullptr;        // a child of this model
    GrammarGestures* m_grammarGestures = nullptr; // a child of this model
};

} // namespace vantrop
