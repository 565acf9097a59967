// The state of the screen-capture permission guide.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vantrop {

// The stage moves only forward (Needed → Waiting → Granted); the actions are the guide's buttons. Main thread only.
class GuideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the permission guide")
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged FINAL)
public:
    enum class Stage { Needed, Waiting, Granted };
    Q_ENUM(Stage)

    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> later;
        std::function<void()> relaunch;
    };

    explicit GuideModel(Actions actions, QObject* parent = nullptr);

    Stage stage() const { return m_stage; }
    // Moves to `stage` when it is later than the current one.
    void advance(Stage stage);

    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void later();
    Q_INVOKABLE void relaunch();

Q_SIGNALS:
    void stageChanged();

private:
    Actions m_actions;
    Stage m_stage = Stage::Needed;
};

} // namespace vantrop
