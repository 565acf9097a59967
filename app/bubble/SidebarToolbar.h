// The sidebar's toolbar: the closures of its buttons and what the buttons show.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vantrop {

class CaptureViewModel;
class SidebarState;

// The toolbar buttons' gestures; each closure holds its controller weakly. While `settingsUnavailable` is set the
// settings button is disabled and shows that text as its tooltip.
struct SidebarActions {
    std::function<void()> settings;
    std::function<void()> collapse;
    std::function<void()> togglePin;
    std::optional<QString> settingsUnavailable;
};

// What SidebarToolbarButtons binds: the pin's state and tooltip from the capture's model, the collapse tooltip from
// the sidebar state's way back to the bubble, the settings button's availability; one invokable per button.
class SidebarToolbar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    Q_PROPERTY(bool pinned READ pinned NOTIFY pinnedChanged FINAL)
    Q_PROPERTY(QString pinTipKey READ pinTipKey NOTIFY pinnedChanged FINAL)
    Q_PROPERTY(QString collapseTipKey READ collapseTipKey NOTIFY collapseTipKeyChanged FINAL)
    Q_PROPERTY(bool settingsEnabled READ settingsEnabled CONSTANT FINAL)
    Q_PROPERTY(QString settingsTip READ settingsTip CONSTANT FINAL)
public:
    SidebarToolbar(CaptureViewModel* model, SidebarState* state, SidebarActions actions, QObject* parent = nullptr);

    // The localisation key of the collapse button's tooltip for the bubble tab collapsing returns to: the grammar
    // tab (true), the translation tab (false) or none.
    static QString collapseTipKey(std::optional<bool> returnTo);

    bool pinned() const;
    QString pinTipKey() const;
    QString collapseTipKey() const;
    bool settingsEnabled() const { return !m_actions.settingsUnavailable; }
    // The unavailability text, or empty (the button's label is its tooltip).
    QString settingsTip() const { return m_actions.settingsUnavailable.value_or(QString()); }

    Q_INVOKABLE void settings();
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void togglePin();

Q_SIGNALS:
    void pinnedChanged();
    void collapseTipKeyChanged();

private:
    QPointer<CaptureViewModel> m_model;
    QPointer<SidebarState> m_state;
    SidebarActions m_actions;
};

} // namespace vantrop
