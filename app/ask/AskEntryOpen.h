// What the user opened on an ask entry's card: its source row and its follow-up box.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only; owned by its entry. Every property has its NOTIFY signal, and each change also emits changed()
// once.
class AskEntryOpen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask entry")
    Q_PROPERTY(bool sourceOpen READ sourceOpen WRITE setSourceOpen NOTIFY sourceOpenChanged FINAL)
    Q_PROPERTY(bool followupOpen READ followupOpen WRITE setFollowupOpen NOTIFY followupOpenChanged FINAL)
public:
    explicit AskEntryOpen(QObject* parent);

    bool sourceOpen() const { return m_sourceOpen; }
    void setSourceOpen(bool open);
    bool followupOpen() const { return m_followupOpen; }
    void setFollowupOpen(bool open);

Q_SIGNALS:
    // Once for every change of either state.
    void changed();
    void sourceOpenChanged();
    void followupOpenChanged();

private:
    void publish(bool& field, bool value, void (AskEntryOpen::*signal)());

    bool m_sourceOpen = false;
    bool m_followupOpen = false;
};

} // namespace vantrop
