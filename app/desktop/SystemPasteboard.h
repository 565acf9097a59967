// The desktop clipboard as the clipboard capture reads it.
#pragma once

#include "capture/PasteboardSource.h"
#include "platform/clipboard/Clipboard.h"

namespace vantrop {

// Reads lazily through the platform clipboard: types first, content only when asked. Main thread only.
class SystemPasteboard final : public PasteboardSource {
public:
    explicit SystemPasteboard(platform::Clipboard& clipboard) : m_clipboard(clipboard) {}

    QStringList types() override { return m_clipboard.types(); }
    std::optional<QString> string() override { return m_clipboard.text(); }
    std::optional<QString> sourceURL() override;
    std::optional<QByteArray> data(const QString& type) override { return m_clipboard.data(type); }

    // The desktop never refuses the clipboard to an application.
    static constexpr bool isAccessDenied = false;

private:
    platform::Clipboard& m_clipboard;
};

} // namespace vantrop
