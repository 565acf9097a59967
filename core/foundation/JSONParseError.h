#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vantrop {

// The one failure of JSONParser::parse: the byte offset (counted after a removed byte-order mark) and the reason.
class JSONParseError : public std::exception {
public:
    JSONParseError(qsizetype offset, QString reason);

    // "Invalid JSON at byte <offset>: <reason>".
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

    bool operator==(const JSONParseError& other) const { return offset == other.offset && reason == other.reason; }

    qsizetype offset;
    QString reason;

private:
    QByteArray m_what;
};

inline JSONParseError::JSONParseError(qsizetype offset, QString reason)
    : offset(offset), reason(std::move(reason)), m_what(description().toUtf8())
{}

inline QString JSONParseError::description() const
{
    return QStringLiteral("Invalid JSON at byte %1: %2").arg(offset).arg(reason);
}

} // namespace vantrop
