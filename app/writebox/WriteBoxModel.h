// The observable state of one writing box: the draft as the input reports it, the writing mode and scene, the phase
// of the check and the result of the last check. The floating writing box and the auto pop-up card each own one.
#pragma once

#include "app/write/WriteResultModel.h"
#include "app/writebox/WriteBoxChoices.h"
#include "app/writebox/WriteBoxSaving.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

class UserDefaults;

// Holds no timers and makes no requests; every setter emits only on a real change. Main thread only.
class WriteBoxModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the writing box or the auto pop-up card")
    // The input's whole text, composed (preedit) text included.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    // The input's text without the composed part: the only text that is checked.
    Q_PROPERTY(QString committedText READ committedText WRITE setCommittedText NOTIFY committedTextChanged FINAL)
    Q_PROPERTY(bool composing READ composing WRITE setComposing NOTIFY composingChanged FINAL)
    // The input's measured height, 36 to 118.
    Q_PROPERTY(qreal inputHeight READ inputHeight WRITE setInputHeight NOTIFY inputHeightChanged FINAL)
    // The display name of the application the result goes into; empty when there is none.
    Q_PROPERTY(QString target READ targetName NOTIFY targetChanged FINAL)
    // The writing mode and scene the check asks with, and the scene menu.
    Q_PROPERTY(vantrop::WriteBoxChoices* choices READ choices CONSTANT FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    // The message of the Failed phase; empty in the others.
    Q_PROPERTY(QString failMessage READ failMessage NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged FINAL)
    Q_PROPERTY(vantrop::WriteResultModel* check READ check CONSTANT FINAL)
    Q_PROPERTY(bool pendingSubmit READ pendingSubmit NOTIFY pendingSubmitChanged FINAL)
    // Whether the box may save: the library kept, a session open, the quick save done.
    Q_PROPERTY(vantrop::WriteBoxSaving* saving READ saving CONSTANT FINAL)
    Q_PROPERTY(bool hasText READ hasText NOTIFY committedTextChanged FINAL)
    Q_PROPERTY(bool resultIsCurrent READ resultIsCurrent NOTIFY currentChanged FINAL)
    // textScriptMix of the committed text.
    Q_PROPERTY(int scriptMix READ scriptMix NOTIFY committedTextChanged FINAL)
    // The language badge over the status area; empty for none.
    Q_PROPERTY(QString languageBadge READ languageBadgeText NOTIFY currentChanged FINAL)
public:
    enum Phase { Failed, Idle, Loading, Result, Offline, NeedLogin };
    Q_ENUM(Phase)

    static constexpr qreal minInputHeight = 36;
    static constexpr qreal maxInputHeight = 118;

    // `defaults` is handed to the check model (its "why" flag); it must outlive the model.
    explicit WriteBoxModel(UserDefaults* defaults = nullptr, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QString& committedText() const { return m_committedText; }
    void setCommittedText(const QString& text);
    bool composing() const { return m_composing; }
    void setComposing(bool composing);
    qreal inputHeight() const { return m_inputHeight; }
    void setInputHeight(qreal height);
    const std::optional<QString>& target() const { return m_target; }
    QString targetName() const { return m_target.value_or(QString()); }
    void setTarget(std::optional<QString> target);
    WriteBoxChoices* choices() const { return m_choices; }
    Phase phase() const { return m_phase; }
    const QString& failMessage() const { return m_failMessage; }
    // `message` counts only for Failed.
    void setPhase(Phase phase, const QString& message = {});
    bool requesting() const { return m_requesting; }
    void setRequesting(bool requesting);
    WriteResultModel* check() const { return m_check; }
    bool pendingSubmit() const { return m_pendingSubmit; }
    void setPendingSubmit(bool pending);
    WriteBoxSaving* saving() const { return m_saving; }

    // The committed text trimmed of white space and line breaks.
    QString trimmedText() const;
    // The trimmed committed text is not empty.
    bool hasText() const;
    // The check holds a result for the trimmed committed text in the chosen mode.
    bool resultIsCurrent() const;
    int scriptMix() const;
    QString languageBadgeText() const;
    // A hint text in pieces of runs ({text, key}), for the view.
    Q_INVOKABLE QVariantList hintItems(const QString& hint) const;

    // Puts a text into the input that shows this model (ending a composition first, the caret at its end); the
    // input then reports what changed. False when no input shows the model.
    bool putInput(const QString& text);
    // Set by the input while it shows this model.
    Q_INVOKABLE void attachInput(bool attached);
    bool hasInput() const { return m_inputs > 0; }

Q_SIGNALS:
    void textChanged();
    void committedTextChanged();
    void composingChanged();
    void inputHeightChanged();
    void targetChanged();
    void phaseChanged();
    void requestingChanged();
    void pendingSubmitChanged();
    // resultIsCurrent may have changed.
    void currentChanged();
    // After every change of a published property, the check model's and the children's included.
    void changed();
    // For the input: show this text.
    void inputPut(const QString& text);

private:
    QString m_text;
    QString m_committedText;
    bool m_composing = false;
    qreal m_inputHeight = minInputHeight;
    std::optional<QString> m_target;
    WriteBoxChoices* m_choices; // a child of this model
    Phase m_phase = Idle;
    QString m_failMessage;
    bool m_requesting = false;
    WriteResultModel* m_check;
    bool m_pendingSubmit = false;
    WriteBoxSaving* m_saving; // a child of this model
    int m_inputs = 0;
};

} // namespace vantrop
