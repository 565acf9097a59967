// The capture window's gestures as the views reach them: one invokable per gesture, each calling its closure.
#pragma once

#include "app/bubble/BubbleActions.h"
#include "app/bubble/BubbleState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Owned by the capture window's model; main thread only. An empty closure does nothing.
class CaptureGestures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
public:
    explicit CaptureGestures(QObject* parent = nullptr);

    // The closures the invokables call (their grammar, express, follow-up and ask parts are not called here).
    void setActions(BubbleActions actions) { m_actions = std::move(actions); }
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

private:
    BubbleActions m_actions;
};

} // namespace vantrop
