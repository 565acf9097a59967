// The readable side of a pasteboard, as the clipboard capture sees it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop {

// A pasteboard that can be read. Implementations read lazily: the clipboard capture asks only for what it needs,
// so content behind a concealed marker is never fetched.
class PasteboardSource {
public:
    virtual ~PasteboardSource() = default;

    // The type identifiers (MIME types on Linux) the pasteboard offers now, in the order the system reports them.
    virtual QStringList types() = 0;
    // The plain-text content; std::nullopt when there is none.
    virtual std::optional<QString> string() = 0;
    // The address of the web page the content was copied from: the first non-empty text of sourceURLTypes(), in
    // that order; std::nullopt when none gives one.
    virtual std::optional<QString> sourceURL() = 0;
    // The raw bytes of one type; std::nullopt when it is not offered. The capture reads only marker types through
    // it (the value of "x-kde-passwordManagerHint"), never content.
    virtual std::optional<QByteArray> data(const QString& type) = 0;
};

// The types that carry a page address, in the order sourceURL() tries them.
inline const QStringList& sourceURLTypes()
{
    static const QStringList types{QStringLiteral("org.chromium.source-url"), QStringLiteral("public.url"),
                                   QStringLiteral("text/x-moz-url-priv")};
    return types;
}

} // namespace vantrop
