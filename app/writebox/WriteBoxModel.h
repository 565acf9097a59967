// The observable state of one writing box: the draft as the input reports it, the writing mode and scene, the phase
// of the check and the result of the last check. The floating writing box and the auto pop-up card each own one.
#pragma once

#include "app/write/WriteResultModel.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteScene.h"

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
    // Raw values ("general", "email", ...; "fix", "natural", ...).
    Q_PROPERTY(QString scene READ sceneName NOTIFY sceneChanged FINAL)
    Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    // The message of the Failed phase; empty in the others.
    Q_PROPERTY(QString failMessage READ failMessage NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged FINAL)
    Q_PROPERTY(vantrop::WriteResultModel* check READ check CONSTANT FINAL)
    Q_PROPERTY(bool quickSaved READ quickSaved NOTIFY quickSavedChanged FINAL)
    Q_PROPERTY(bool pendingSubmit READ pendingSubmit NOTIFY pendingSubmitChanged FINAL)
    Q_PROPERTY(bool keepsLibrary READ keepsLibrary NOTIFY keepsLibraryChanged FINAL)
    // A session is open: saving is offered only then.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged FINAL)
    Q_PROPERTY(bool hasText READ hasText NOTIFY committedTextChanged FINAL)
    Q_PROPERTY(bool resultIsCurrent READ resultIsCurrent NOTIFY currentChanged FINAL)
    // textScriptMix of the committed text.
    Q_PROPERTY(int scriptMix READ scriptMix NOTIFY committedTextChanged FINAL)
    // The language badge over the status area; empty for none.
    Q_PROPERTY(QString languageBadge READ languageBadgeText NOTIFY currentChanged FINAL)
    // The current scene's label and the scene menu: {scene, title, on} in menu order.
    Q_PROPERTY(QString sceneLabel READ sceneLabel NOTIFY sceneChanged FINAL)
    Q_PROPERTY(QVariantList scenes READ sceneItems NOTIFY sceneChanged FINAL)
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
    WriteScene scene() const { return m_scene; }
    QString sceneName() const;
    void setScene(WriteScene scene);
    WriteMode mode() const { return m_mode; }
    QString modeName() const;
    void setMode(WriteMode mode);
    // The user picked the mode: the automatic choice stops until the next opening. Not published.
    bool modeChosen() const { return m_modeChosen; }
    void setModeChosen(bool chosen) { m_modeChosen = chosen; }
    Phase phase() const { return m_phase; }
    const QString& failMessage() const { return m_failMessage; }
    // `message` counts only for Failed.
    void setPhase(Phase phase, const QString& message = {});
    bool requesting() const { return m_requesting; }
    void setRequesting(bool requesting);
    WriteResultModel* check() const { return m_check; }
    bool quickSaved() const { return m_quickSaved; }
    void setQuickSaved(bool saved);
    bool pendingSubmit() const { return m_pendingSubmit; }
    void setPendingSubmit(bool pending);
    bool keepsLibrary() const { return m_keepsLibrary; }
    void setKeepsLibrary(bool keeps);
    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);

    // The committed text trimmed of white space and line breaks.
    QString trimmedText() const;
    // The trimmed committed text is not empty.
    bool hasText() const;
    // The check holds a result for the trimmed committed text in the current mode.
    bool resultIsCurrent() const;
    int scriptMix() const;
    QString languageBadgeText() const;
    QString sceneLabel() const;
    QVariantList sceneItems() const;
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
    void sceneChanged();
    void modeChanged();
    void phaseChanged();
    void requestingChanged();
    void quickSavedChanged();
    void pendingSubmitChanged();
    void keepsLibraryChanged();
    void signedInChanged();
    // resultIsCurrent may have changed.
    void currentChanged();
    // After every change of a published property, the check model's included.
    void changed();
    // For the input: show this text.
    void inputPut(const QString& text);

private:
    QString m_text;
    QString m_committedText;
    bool m_composing = false;
    qreal m_inputHeight = minInputHeight;
    std::optional<QString> m_target;
    WriteScene m_scene = WriteScene::general;
    WriteMode m_mode = WriteMode::fix;
    bool m_modeChosen = false;
    Phase m_phase = Idle;
    QString m_failMessage;
    bool m_requesting = false;
    WriteResultModel* m_check;
    bool m_quickSaved = false;
    bool m_pendingSubmit = false;
    bool m_keepsLibrary = true;
    bool m_signedIn = true;
    int m_inputs = 0;
};

} // namespace vantrop
