/*
 * Drives the sign-out box from a step to one ending. Syncing first asks the host again and either
 * shows the new step or signs out; the other two gestures end the box directly. `m_syncing` blocks
 * the gestures while a sync runs, and `m_finished` blocks them after the end. Host calls and
 * callbacks may destroy the model, so a QPointer is checked before members are used again.
 */
#include "app/signin/SignOutModel.h"

#include "app/ui/LanguageWatch.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"

#include <QPointer>

namespace vantrop {

std::unique_ptr<SignOutModel> SignOutModel::make(const SignOut::Step& step, SignOutHost& host)
{
    if (step.kind == SignOut::Step::Kind::signOut)
        return nullptr;
    return std::unique_ptr<SignOutModel>(new SignOutModel(step, host));
}

SignOutModel::SignOutModel(const SignOut::Step& step, SignOutHost& host) : m_host(host)
{
    apply(step);
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &SignOutModel::textsChanged);
}

void SignOutModel::apply(const SignOut::Step& step)
{
    // A note other than offline counts as failed, and a primary other than stay as sync first.
    const Note note = !step.note ? Note::None : *step.note == SignOut::Note::offline ? Note::Offline : Note::Failed;
    const Primary primary = step.primary == SignOut::Primary::stay ? Primary::Stay : Primary::SyncFirst;
    // A sync that leaves the same count, note and default button emits nothing, so bindings are
    // not evaluated again.
    if (step.count == m_count && note == m_note && primary == m_primary)
        return;
    m_count = step.count;
    m_note = note;
    m_primary = primary;
    Q_EMIT stepChanged();
    Q_EMIT textsChanged();
}

QString SignOutModel::titleText() const
{
    return L::text(QStringLiteral("signout.unsynced.title"), {{QStringLiteral("count"), QString::number(m_count)}});
}

QString SignOutModel::keepText() const
{
    return L::text(QStringLiteral("signout.unsynced.keep"), {{QStringLiteral("count"), QString::number(m_count)}});
}

QString SignOutModel::noteText() const
{
    switch (m_note) {
    case Note::Failed:
        return L::text(QStringLiteral("signout.unsynced.failed"));
    case Note::Offline:
        return L::text(QStringLiteral("signout.unsynced.offline"),
                       {{QStringLiteral("count"), QString::number(m_count)}});
    case Note::None:
        break;
    }
    return {};
}

void SignOutModel::end(bool signedOut)
{
    // Set before the callback, so a gesture made from inside it returns at once and the box cannot
    // end twice.
    m_finished = true;
    QPointer<SignOutModel> self(this);
    if (m_onDone)
        m_onDone(signedOut);
    if (self)
        Q_EMIT ended(signedOut);
}

void SignOutModel::syncFirst()
{
    if (m_syncing || m_finished)
        return;
    // Set before the coroutine is started, so a second click cannot start another sync.
    m_syncing = true;
    Q_EMIT syncingChanged();
    spawnOnMain(runSync());
}

QCoro::Task<> SignOutModel::runSync()
{
    QPointer<SignOutModel> self(this);
    const SignOut::Step step = co_await m_host.syncBeforeSignOut(true);
    // The model may have been destroyed during the wait; from here on members may be touched only
    // if it still exists.
    if (!self)
        co_return;
    m_syncing = false;
    Q_EMIT syncingChanged();
    // The box was closed during the sync: the user is not signed out, whatever the step says.
    if (m_finished)
        co_return;
    if (step.kind == SignOut::Step::Kind::unsynced) {
        apply(step);
        co_return;
    }
    m_host.signOut();
    // Signing out may close the window showing the box, which ends it.
    if (self && !m_finished)
        end(true);
}

void SignOutModel::signOutAnyway()
{
    if (m_syncing || m_finished)
        return;
    QPointer<SignOutModel> self(this);
    m_host.signOut();
    // If signing out closed the window, markFinished() has already run and onDone stays uncalled.
    if (self && !m_finished)
        end(true);
}

void SignOutModel::stay()
{
    if (m_syncing || m_finished)
        return;
    end(false);
}

} // namespace vantrop
