// A clipboard in memory with the desktop's change count: writes by "another application" (give) and our own
// (restore, setText) both count once; reads of formats and contents are recorded.
//
//     FakeClipboard clipboard;
//     clipboard.give({{"text/plain", "old"}, {"text/html", "<b>old</b>"}});   // the user copied
//     clipboard.requests = 1;                                               // the target read our write
#pragma once

#include "platform/clipboard/Clipboard.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace vantrop::test {

class FakeClipboard final : public platform::Clipboard {
public:
    platform::ClipboardSnapshot content;
    qint64 count = 0;
    int requests = 0;                    // contentRequestsSinceWrite() of any client
    QList<quint32> requestors;           // requestor windows counted by contentRequestsSinceWrite(window)
    QStringList dataReads;               // formats whose content was read, in order
    int ownWrites = 0;                   // restore() and setText() calls
    bool notifies = false;               // whether setChangeHandler() promises notifications
    std::function<void()> changeHandler; // called by give()
    std::optional<QString> primary;      // the PRIMARY selection

    // Another application takes the clipboard.
    void give(const QList<std::pair<QString, QByteArray>>& formats)
    {
        content.formats = formats;
        ++count;
        requests = 0;
        requestors.clear();
        if (changeHandler)
            changeHandler();
    }

    qint64 changeCount() override { return count; }
    QStringList types() override
    {
        QStringList list;
        for (const auto& [type, bytes] : content.formats)
            list.append(type);
        return list;
    }
    std::optional<QByteArray> data(const QString& type) override
    {
        dataReads.append(type);
        for (const auto& [t, bytes] : content.formats) {
            if (t == type)
                return bytes;
        }
        return std::nullopt;
    }
    std::optional<QString> text() override
    {
        const auto bytes = data(QStringLiteral("text/plain"));
        return bytes ? std::optional<QString>(QString::fromUtf8(*bytes)) : std::nullopt;
    }
    platform::ClipboardSnapshot snapshot() override
    {
        for (const auto& [type, bytes] : content.formats)
            dataReads.append(type);
        return content;
    }
    void restore(const platform::ClipboardSnapshot& snapshot) override
    {
        content = snapshot;
        ownWrite();
    }
    void setText(const QString& text) override
    {
        content.formats = {{QStringLiteral("text/plain"), text.toUtf8()}};
        ownWrite();
    }
    // Clients by the X resource-id base of their windows (the mask of the usual server).
    int contentRequestsSinceWrite(quint32 clientWindow) override
    {
        if (clientWindow == 0)
            return requests + int(requestors.size());
        return int(std::count_if(requestors.begin(), requestors.end(), [&](quint32 requestor) {
            return (requestor & ~resourceIdMask) == (clientWindow & ~resourceIdMask);
        }));
    }
    static constexpr quint32 resourceIdMask = 0x001fffff;
    std::optional<QString> selectionText() override { return primary; }
    void setSelectionText(const QString& text) override { primary = text; }
    void clearSelection() override { primary.reset(); }
    bool setChangeHandler(std::function<void()> handler) override
    {
        changeHandler = std::move(handler);
        return notifies;
    }

private:
    void ownWrite()
    {
        ++count;
        ++ownWrites;
        requests = 0;
        requestors.clear();
    }
};

} // namespace vantrop::test
