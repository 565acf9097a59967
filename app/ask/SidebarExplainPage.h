// The explanation tab's page of a sidebar: failed with its message, nothing to explain or the page shown, and the
// note above it.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

// The state of the explanation tab's page: failed with its message, nothing to explain, or the page shown.
class SidebarPanelState {
public:
    enum class Kind { failed, empty, panel };

    static SidebarPanelState failed(QString message) { return SidebarPanelState(Kind::failed, std::move(message)); }
    static SidebarPanelState empty() { return SidebarPanelState(Kind::empty); }
    static SidebarPanelState panel() { return SidebarPanelState(Kind::panel); }

    Kind kind() const { return m_kind; }
    // The failed message; empty otherwise.
    const QString& message() const { return m_message; }
    // "failed", "empty" or "panel".
    QString name() const;

    bool operator==(const SidebarPanelState&) const = default;

private:
    explicit SidebarPanelState(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};

// Main thread only; owned by the sidebar state. Every property has its NOTIFY signal.
class SidebarExplainPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the sidebar state")
    // "failed", "empty" or "panel".
    Q_PROPERTY(QString panel READ panelName NOTIFY panelChanged FINAL)
    Q_PROPERTY(QString panelMessage READ panelMessage NOTIFY panelChanged FINAL)
    Q_PROPERTY(QString note READ noteText NOTIFY noteChanged FINAL)
public:
    explicit SidebarExplainPage(QObject* parent);

    const SidebarPanelState& panel() const { return m_panel; }
    void setPanel(SidebarPanelState panel);
    QString panelName() const { return m_panel.name(); }
    const QString& panelMessage() const { return m_panel.message(); }
    const std::optional<QString>& note() const { return m_note; }
    void setNote(std::optional<QString> note);
    QString noteText() const { return m_note.value_or(QString()); }

Q_SIGNALS:
    void panelChanged();
    void noteChanged();

private:
    SidebarPanelState m_panel = SidebarPanelState::empty();
    std::optional<QString> m_note;
};

} // namespace vantrop
