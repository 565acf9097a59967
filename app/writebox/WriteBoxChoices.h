// The writing mode and scene a writing box checks with, and the scene menu built from them.
#pragma once

#include "core/writing/WriteMode.h"
#include "core/writing/WriteScene.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Owned by the writing box's model; main thread only; only the controllers write it. Every setter emits only on a
// real change, and then `changed` after its own signal.
class WriteBoxChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the writing box's model")
    // Raw values ("general", "email", ...; "fix", "natural", ...).
    Q_PROPERTY(QString scene READ sceneName NOTIFY sceneChanged FINAL)
    Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged FINAL)
    // The current scene's label and the scene menu: {scene, title, on} in menu order.
    Q_PROPERTY(QString sceneLabel READ sceneLabel NOTIFY sceneChanged FINAL)
    Q_PROPERTY(QVariantList scenes READ sceneItems NOTIFY sceneChanged FINAL)
public:
    // The general scene, the fix mode, not chosen.
    explicit WriteBoxChoices(QObject* parent = nullptr);

    WriteScene scene() const { return m_scene; }
    QString sceneName() const;
    void setScene(WriteScene scene);
    WriteMode mode() const { return m_mode; }
    QString modeName() const;
    void setMode(WriteMode mode);
    // The user picked the mode: the automatic choice stops until the next opening. Not published.
    bool modeChosen() const { return m_modeChosen; }
    void setModeChosen(bool chosen) { m_modeChosen = chosen; }
    QString sceneLabel() const;
    QVariantList sceneItems() const;

Q_SIGNALS:
    void sceneChanged();
    void modeChanged();
    // After every change of a published property.
    void changed();

private:
    WriteScene m_scene = WriteScene::general;
    WriteMode m_mode = WriteMode::fix;
    bool m_modeChosen = false;
};

} // namespace vantrop
