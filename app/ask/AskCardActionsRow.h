// What the actions row of a done card shows: the switch chips, the save chips or the save-all control and the
// follow-up toggle and panel.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// A save or quick-save chip of a translation card.
struct AskSaveChip {
    Q_GADGET
    QML_VALUE_TYPE(askSaveChip)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString kind MEMBER kind FINAL)
    Q_PROPERTY(bool enabled MEMBER enabled FINAL)
    Q_PROPERTY(QString tip MEMBER tip FINAL)
public:
    QString title;
    QString kind = QStringLiteral("save"); // "save", or "done" once saved
    bool enabled = false;
    QString tip;

    bool operator==(const AskSaveChip&) const = default;
};

// Main thread only; owned by an ask card presenter, which hands it each new state of its section.
class AskCardActionsRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask card presenter")
    // QML names the values with their enum: AskCardActionsRow.SaveAll.Badge.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(bool showsActions READ showsActions NOTIFY viewChanged FINAL)
    // The switch chips: {option, caption} each.
    Q_PROPERTY(QVariantList switches READ switches NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsSaveChips READ showsSaveChips NOTIFY viewChanged FINAL)
    Q_PROPERTY(vantrop::AskSaveChip saveChip READ saveChip NOTIFY viewChanged FINAL)
    Q_PROPERTY(vantrop::AskSaveChip quickSaveChip READ quickSaveChip NOTIFY viewChanged FINAL)
    Q_PROPERTY(SaveAll saveAll READ saveAll NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool saveAllEnabled READ saveAllEnabled NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsFollowupToggle READ showsFollowupToggle NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsFollowupPanel READ showsFollowupPanel NOTIFY viewChanged FINAL)
public:
    enum class SaveAll { None, Badge, Chip };
    Q_ENUM(SaveAll)

    struct State {
        bool showsActions = false;
        QVariantList switches;
        bool showsSaveChips = false;
        AskSaveChip saveChip;
        AskSaveChip quickSaveChip;
        SaveAll saveAll = SaveAll::None;
        bool saveAllEnabled = false;
        bool showsFollowupToggle = false;
        bool showsFollowupPanel = false;

        bool operator==(const State&) const = default;
    };

    explicit AskCardActionsRow(QObject* parent);

    // Announces viewChanged when the state differs from the one shown.
    void setState(State state);

    bool showsActions() const { return m_state.showsActions; }
    QVariantList switches() const { return m_state.switches; }
    bool showsSaveChips() const { return m_state.showsSaveChips; }
    AskSaveChip saveChip() const { return m_state.saveChip; }
    AskSaveChip quickSaveChip() const { return m_state.quickSaveChip; }
    SaveAll saveAll() const { return m_state.saveAll; }
    bool saveAllEnabled() const { return m_state.saveAllEnabled; }
    bool showsFollowupToggle() const { return m_state.showsFollowupToggle; }
    bool showsFollowupPanel() const { return m_state.showsFollowupPanel; }

Q_SIGNALS:
    void viewChanged();

private:
    State m_state;
};

} // namespace vantrop
