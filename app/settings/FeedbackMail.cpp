/*
 * Builds the diagnostics lines and the mailto link that carries them. Each value passes through
 * oneLine() into lines(), body() puts the hint above them, and link() encodes the result. url()
 * repeats the last two steps with less and less content until the link is short enough.
 */
#include "app/settings/FeedbackMail.h"

#include "platform/desktop/OsRelease.h"

#include <QSysInfo>

namespace vantrop {

namespace {

// Takes in the Unicode space separators such as the no-break space, but no line breaks; oneLine()
// has turned "\n" into a space before it asks.
bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString crlf(QString text)
{
    // CRLF is reduced to LF first; otherwise the second replacement would turn "\r\n" into
    // "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QString encode(const QString& text)
{
    static const QByteArray unreserved =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    QString out;
    for (const char byte : text.toUtf8()) {
        // Works on UTF-8 bytes, not characters: "ä" becomes "%C3%A4". The cast to uchar keeps
        // bytes from 0x80 up from being formatted as negative numbers.
        if (unreserved.contains(byte))
            out += QLatin1Char(byte);
        else
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace

QString FeedbackDiagnostics::osVersionText(const QHash<QString, QString>& osRelease, const QString& kernel)
{
    QString text = oneLine(osRelease.value(QStringLiteral("PRETTY_NAME")));
    // Without PRETTY_NAME the text is put together: NAME "Foo", no VERSION, VERSION_ID "12" and
    // kernel "6.1" give "Foo 12 (6.1)".
    if (text.isEmpty()) {
        const QString name = oneLine(osRelease.value(QStringLiteral("NAME")));
        QString version = oneLine(osRelease.value(QStringLiteral("VERSION")));
        if (version.isEmpty())
            version = oneLine(osRelease.value(QStringLiteral("VERSION_ID")));
        text = (name.isEmpty() ? QStringLiteral("Linux") : name) +
               (version.isEmpty() ? QString() : QStringLiteral(" ") + version);
    }
    const QString release = kernel.trimmed();
    if (!release.isEmpty())
        text += QStringLiteral(" (") + release + QStringLiteral(")");
    return text;
}

QString FeedbackDiagnostics::currentOsVersion()
{
    return osVersionText(platform::readOsRelease(), QSysInfo::kernelVersion());
}

QString FeedbackDiagnostics::oneLine(const QString& value)
{
    QString joined = value.split(QLatin1Char('\n')).join(QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && isSpaceOrTab(joined.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(joined.at(end - 1)))
        --end;
    return joined.mid(begin, end - begin);
}

QStringList FeedbackDiagnostics::lines() const
{
    const QString cleanBuild = oneLine(build);
    QStringList result;
    result << QStringLiteral("Vantrop Linux ") + oneLine(appVersion) +
                  (cleanBuild.isEmpty() ? QString() : QStringLiteral(" (") + cleanBuild + QStringLiteral(")"));
    result << QStringLiteral("System: ") + oneLine(osVersion);
    result << QStringLiteral("UI language: ") + oneLine(uiLanguage) + QStringLiteral(" · Explanations: ") +
                  oneLine(explanationLanguage);
    // Any mode other than "work" is reported as learning.
    result << QStringLiteral("Mode: ") +
                  (usageMode == QLatin1String("work") ? QStringLiteral("everyday") : QStringLiteral("learning"));
    if (account) {
        // The account comes last, so it is the first line url() gives up when the link is too
        // long.
        const QString clean = oneLine(*account);
        if (!clean.isEmpty())
            result << QStringLiteral("Account: ") + clean;
    }
    return result;
}

namespace FeedbackMail {

QString supportAddress()
{
    return QStringLiteral(VANTROP_SUPPORT_EMAIL);
}

QString subject(const QString& version)
{
    return QStringLiteral("Vantrop feedback · Linux ") + version;
}

QString body(const QString& hint, const QStringList& lines)
{
    QStringList parts;
    const QString trimmed = hint.trimmed();
    if (!trimmed.isEmpty())
        parts << trimmed;
    // The empty entries become blank lines in the join: the hint "Hi" gives "Hi\n\n\n\n---", and
    // without a hint the body starts with three line breaks, leaving room to write.
    parts << QString() << QString() << QString() << QStringLiteral("---");
    parts << lines;
    return parts.join(QLatin1Char('\n'));
}

QString body(const FeedbackDiagnostics& diagnostics, const QString& hint)
{
    return body(hint, diagnostics.lines());
}

QString link(const QString& subject, const QString& body)
{
    // Subject and body are encoded separately, so that an "&" or "#" inside them cannot end their
    // field.
    return QStringLiteral("mailto:") + supportAddress() + QStringLiteral("?subject=") + encode(crlf(subject)) +
           QStringLiteral("&body=") + encode(crlf(body));
}

QUrl url(const FeedbackDiagnostics& diagnostics, const QString& hint)
{
    QStringList lines = diagnostics.lines();
    QString currentHint = hint;
    const QString title = subject(diagnostics.appVersion);
    QString text = link(title, body(currentHint, lines));
    // The limit counts encoded characters, so one line break costs six ("%0D%0A"), and 999 is the
    // longest length that passes. Each round clears the hint or drops one line, so the loop ends;
    // with nothing left to drop the link stays as it is, even at or over the limit.
    while (text.size() >= maxLength) {
        if (!currentHint.trimmed().isEmpty())
            currentHint.clear();
        else if (lines.isEmpty())
            break;
        else
            lines.removeLast();
        text = link(title, body(currentHint, lines));
    }
    return QUrl(text, QUrl::StrictMode);
}

} // namespace FeedbackMail

} // namespace vantrop
