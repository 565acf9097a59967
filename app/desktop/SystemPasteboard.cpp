#include "app/desktop/SystemPasteboard.h"

namespace vantrop {

std::optional<QString> SystemPasteboard::sourceURL()
{
    const QStringList offered = m_clipboard.types();
    for (const QString& type : sourceURLTypes()) {
        if (!offered.contains(type))
            continue;
        const std::optional<QByteArray> bytes = m_clipboard.data(type);
        if (!bytes)
            continue;
        // Firefox's private type holds the address, a line break and the page title.
        // Mozilla's types are UTF-16 (little-endian on the desktop), the others UTF-8.
        const bool utf16 = bytes->size() % 2 == 0 && bytes->contains('\0');
        const QString decoded =
            utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes->constData()), bytes->size() / 2)
                  : QString::fromUtf8(*bytes);
        const QString text = decoded.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

} // namespace vantrop
