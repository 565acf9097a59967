// The sign-out box shown while saves still wait to be sent: sync first, sign out anyway, or stay signed in.
#pragma once

#include "app/signin/SignOutHost.h"
#include "core/library/SignOut.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace vantrop {

// Main thread only. The box ends once (`onDone` with true when the user was signed out, false when staying);
// a sync result that arrives after the end is dropped.
class SignOutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made from a sign-out step")
    Q_PROPERTY(int count READ count NOTIFY stepChanged FINAL)
    Q_PROPERTY(Note note READ note NOTIFY stepChanged FINAL)
    Q_PROPERTY(Primary primary READ primary NOTIFY stepChanged FINAL)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged FINAL)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString keepText READ keepText NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString noteText READ noteText NOTIFY textsChanged FINAL)
public:
    enum class Note { None, Offline, Failed };
    Q_ENUM(Note)
    enum class Primary { SyncFirst, Stay };
    Q_ENUM(Primary)

    // No model for the signOut step (the caller signs out at once); else one with the step's count, note and
    // default button. The host must outlive the model.
    static std::unique_ptr<SignOutModel> make(const SignOut::Step& step, SignOutHost& host);

    int count() const { return m_count; }
    Note note() const { return m_note; }
    Primary primary() const { return m_primary; }
    bool syncing() const { return m_syncing; }
    bool finished() const { return m_finished; }

    QString titleText() const;
    QString keepText() const;
    // Empty without a note.
    QString noteText() const;

    // Told once how the box ended.
    void setOnDone(std::function<void(bool)> onDone) { m_onDone = std::move(onDone); }
    const std::function<void(bool)>& onDone() const { return m_onDone; }
    // The window showing the box closed: the box has ended, without onDone.
    void markFinished() { m_finished = true; }

    // ---- gestures ----
    Q_INVOKABLE void syncFirst();
    Q_INVOKABLE void signOutAnyway();
    Q_INVOKABLE void stay();

Q_SIGNALS:
    void stepChanged();
    void syncingChanged();
    void textsChanged();
    // The box ended (after onDone).
    void ended(bool signedOut);

private:
    SignOutModel(const SignOut::Step& step, SignOutHost& host);

    QCoro::Task<> runSync();
    void apply(const SignOut::Step& step);
    void end(bool signedOut);

    SignOutHost& m_host;
    int m_count = 0;
    Note m_note = Note::None;
    Primary m_primary = Primary::SyncFirst;
    bool m_syncing = false;
    bool m_finished = false;
    std::function<void(bool)> m_onDone;
};

} // namespace vantrop
