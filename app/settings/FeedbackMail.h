// The feedback mail to support: the diagnostics record and the mailto link built from it.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vantrop {

// What the feedback mail says about the running application. Every field is cleaned to one line when it is shown.
struct FeedbackDiagnostics {
    QString appVersion; // "0.0.0" when unknown
    QString build;      // empty when unknown
    QString osVersion;  // osVersionText(): the distribution and its version
    QString uiLanguage; // the interface language tag in effect
    QString explanationLanguage;
    QString usageMode;              // "learning" or "work"
    std::optional<QString> account; // the signed-in e-mail address; none when signed out

    bool operator==(const FeedbackDiagnostics&) const = default;

    // The system line's text from os-release variables: PRETTY_NAME, else NAME and VERSION (or VERSION_ID), else
    // "Linux"; the kernel release in parentheses when given and not blank.
    static QString osVersionText(const QHash<QString, QString>& osRelease, const QString& kernel);
    // The running system's text (/etc/os-release and the kernel release).
    static QString currentOsVersion();
    // Newlines replaced by single spaces; spaces and tabs trimmed at both ends.
    static QString oneLine(const QString& value);
    // The diagnostics text, one entry per line.
    QStringList lines() const;
};

namespace FeedbackMail {

// The support address (a setting of the build).
QString supportAddress();
// A mail link stays below this many characters.
inline constexpr qsizetype maxLength = 1000;

QString subject(const QString& version);
// The trimmed hint (when not empty), three empty lines, "---" and the diagnostics lines, joined with "\n".
QString body(const QString& hint, const QStringList& lines);
QString body(const FeedbackDiagnostics& diagnostics, const QString& hint);
// "mailto:" + address + "?subject=" + … + "&body=" + …: CRLF line ends, everything but the unreserved characters
// percent-encoded (UTF-8, upper-case hexadecimal).
QString link(const QString& subject, const QString& body);
// The link for the record, shortened below maxLength: first without the hint, then without diagnostics lines from
// the end.
QUrl url(const FeedbackDiagnostics& diagnostics, const QString& hint);

} // namespace FeedbackMail

} // namespace vantrop
