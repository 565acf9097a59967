/*
 * Carries out the help window's actions: mailing support, copying the address and opening the
 * support page. mailSupport() builds the link on the main thread and runs the mail hook on a
 * worker thread; the watcher brings the outcome back to mailOpened(), which clears the note on
 * success, or else copies the address and shows a note. The note's key is kept beside its text, so
 * that a language change can build the text again.
 */
#include "app/settings/HelpModel.h"

#include "app/ui/LanguageWatch.h"
#include "core/account/SignInRules.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <QFutureWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrop {

HelpModel::HelpModel(HelpHost& host, HelpHooks hooks, QObject* parent)
    : QObject(parent), m_host(host), m_hooks(std::move(hooks))
{
    // The hook runs on a worker thread, so a replacement must not touch main-thread objects; the
    // default one can block for several seconds.
    if (!m_hooks.openMail)
        m_hooks.openMail = openMailLink;
    m_copiedReset.setSingleShot(true);
    connect(&m_copiedReset, &QTimer::timeout, this, [this] {
        if (m_copied) {
            m_copied = false;
            Q_EMIT copiedChanged();
        }
    });
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, [this] { setNote(m_noteKey); });
}

QString HelpModel::supportAddress() const
{
    return FeedbackMail::supportAddress();
}

void HelpModel::mailSupport()
{
    // One mail attempt at a time: further calls are dropped until mailOpened() clears the flag.
    if (m_mailing)
        return;
    m_mailing = true;
    const QUrl link = FeedbackMail::url(m_host.diagnostics(), L::text(QStringLiteral("help.mailHint")));
    // The watcher goes with the model: a model destroyed meanwhile never hears the outcome. The hook and the link are
    // copied into the task.
    auto* watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so that a task which ends at once is still heard.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        mailOpened(watcher->future().result());
    });
    watcher->setFuture(QtConcurrent::run(m_hooks.openMail, link));
}

void HelpModel::mailOpened(bool opened)
{
    m_mailing = false;
    if (opened) {
        setNote(std::nullopt);
        return;
    }
    Log::warn(QStringLiteral("help.noMailApp"));
    copy(); // the note says so; no snack over it
    setNote(QStringLiteral("help.noMailApp"));
}

void HelpModel::copyAddress()
{
    copy();
    m_host.showSnack(L::text(QStringLiteral("snack.copiedAddress")), m_frame ? m_frame() : QRectF());
}

void HelpModel::copy()
{
    m_host.copyText(FeedbackMail::supportAddress());
    if (!m_copied) {
        m_copied = true;
        Q_EMIT copiedChanged();
    }
    // Starting a running timer restarts it, so a second copy gets the full time again without a
    // second signal.
    m_copiedReset.start(m_hooks.copiedFor);
}

void HelpModel::openFAQ()
{
    m_host.openUrl(SignInRules::legalLink(QStringLiteral("support"), L::language()));
}

void HelpModel::close()
{
    if (m_onClose)
        m_onClose();
}

void HelpModel::setNote(std::optional<QString> key)
{
    std::optional<QString> note = key ? std::optional<QString>(L::text(*key)) : std::nullopt;
    // Moved only after the text was built from it, and stored even when the text turns out the
    // same; the window is resized only for a different text.
    m_noteKey = std::move(key);
    if (note == m_note)
        return;
    m_note = std::move(note);
    Q_EMIT noteChanged();
    if (m_onResize)
        m_onResize();
}

// Blocks while it waits for the helper programs, so it belongs off the main thread. The link is
// handed over as one argument without a shell, so its "&" and "%" need no quoting.
bool openMailLink(const QUrl& link)
{
    const QString text = link.toString(QUrl::FullyEncoded);
    // GIO finds the desktop's mailto handler and fails when there is none; it returns once the handler started.
    QProcess gio;
    gio.start(QStringLiteral("gio"), {QStringLiteral("open"), text});
    if (gio.waitForStarted(3000)) {
        // A helper still running after five seconds is killed and counts as a failure. The second
        // way below is taken only when gio could not be started.
        if (!gio.waitForFinished(5000)) {
            gio.kill();
            gio.waitForFinished(500);
            return false;
        }
        return gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0;
    }
    // Without GIO: the handler xdg-mime names, when its entry exists, through xdg-open.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // The entry must be a plain file name found among the installed applications; an empty answer
    // means that no mail handler is set.
    if (entry.isEmpty() || entry.contains(QLatin1Char('/')) ||
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry).isEmpty())
        return false;
    // True here says only that xdg-open was started, not that a mail window opened.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {text});
}

} // namespace vantrop
