// The current follow-up thread as the follow-up view shows it: its turns, the question awaiting its answer, the
// status line and the offers.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vantrop {

class FollowupModel;

// Main thread only; made by its follow-up model, which calls refresh() after every change. The values are taken
// from the model when read; viewChanged is announced only when one of them really changed.
class FollowupThreadState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a follow-up model")
    Q_PROPERTY(bool hasThread READ hasThread NOTIFY viewChanged FINAL)
    Q_PROPERTY(QVariantList turns READ turnItems NOTIFY viewChanged FINAL)
    Q_PROPERTY(int turnCount READ turnCount NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString pending READ pendingText NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool pendingFromMain READ pendingFromMain NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool limitReached READ limitReached NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString suggestion READ suggestionText NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool canSend READ canSend NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool canReplace READ canReplace NOTIFY viewChanged FINAL)
    // The organize row: an organize action, nothing pending, an answer that is not empty, canOrganize().
    Q_PROPERTY(bool showsOrganize READ showsOrganize NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsStandalone READ showsStandalone NOTIFY viewChanged FINAL)
public:
    // The model must outlive it (it is the parent).
    explicit FollowupThreadState(FollowupModel& model);
    ~FollowupThreadState() override;

    bool hasThread() const;
    QVariantList turnItems() const;
    int turnCount() const;
    bool hasPending() const;
    QString pendingText() const;
    bool pendingFromMain() const;
    bool limitReached() const;
    QString suggestionText() const;
    bool canSend() const;
    bool hasStatus() const;
    QString statusText() const;
    bool statusIsError() const;
    bool canReplace() const;
    bool showsOrganize() const;
    bool showsStandalone() const;

    // Takes the values from the model again and announces viewChanged when they differ from the last announced.
    void refresh();

Q_SIGNALS:
    void viewChanged();

private:
    struct Snapshot;

    Snapshot snapshot() const;

    const FollowupModel& m_model;
    std::unique_ptr<Snapshot> m_shown; // as last announced
};

} // namespace vantrop
