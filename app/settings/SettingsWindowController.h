// The settings window: a titled, closable window 560 wide over SettingsView and its model.
#pragma once

#include "app/settings/SettingsModel.h"

#include <QObject>
#include <QQuickView>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace vantrop {

// Made by the application delegate when the window is asked for, kept while it is open and forgotten after
// `onClose` (on the next turn of the event loop): each opening gets a new controller and model. Main thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    using Section = SettingsModel::Section;

    struct Hooks {
        // After the window closed: the owner forgets the controller (and destroys it with deleteLater).
        std::function<void()> onClose;
    };

    // Builds the model and the window (560 wide, as high as 85 % of the screen's available height up to 720,
    // centred). `engine` is prepared with prepareEngine() (the kit's module and texts). Nothing is shown yet.
    SettingsWindowController(SettingsHost& host, QQmlEngine& engine, SettingsModelHooks modelHooks = {});
    ~SettingsWindowController() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Refreshes the model, shows the window at the section (when given) and brings it forward.
    void show(std::optional<Section> section = std::nullopt);
    // Closes the window as its close button would.
    void close();

    SettingsModel& model() { return *m_model; }
    QQuickView* window() const { return m_window.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bringForward();
    void retitle();
    void closed();

    Hooks m_hooks;
    SettingsModel* m_model = nullptr; // a child of this controller
    std::unique_ptr<QQuickView> m_window;
    QTimer m_resignCheck;
    bool m_closed = false;
    bool m_shown = false;
};

} // namespace vantrop
