#include "platform/x11/Clipboard.h"
#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>

namespace vantrop::platform {

namespace {

class X11Clipboard final : public Clipboard {
public:
    X11Clipboard()
    {
        xcb_connection_t* c = x11::connection();
        const int base = x11::extensionEventBase("XFIXES");
        if (!c || base < 0)
            return;
        m_clipboardAtom = x11::atom("CLIPBOARD");
        x11::discardReply(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(c, x11::rootWindow(), m_clipboardAtom,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
        m_ownerChange = x11::EventSubscription(
            static_cast<std::uint8_t>(base + XCB_XFIXES_SELECTION_NOTIFY), [this](const void* e) {
                const auto& event = *static_cast<const xcb_xfixes_selection_notify_event_t*>(e);
                if (event.selection == m_clipboardAtom && event.window == x11::rootWindow())
                    ownerChanged(event.owner);
                return false;
            });
        m_request = x11::EventSubscription(XCB_SELECTION_REQUEST, [this](const void* e) {
            const auto& event = *static_cast<const xcb_selection_request_event_t*>(e);
            if ((event.selection == m_clipboardAtom || event.selection == XCB_ATOM_PRIMARY) && m_ownOwner &&
                event.owner == m_ownOwner && !isMetaTarget(event.target))
                m_requestors.append(event.requestor);
            return false;
        });
    }

    qint64 changeCount() override { return m_count; }

    QStringList types() override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->formats() : QStringList();
    }

    std::optional<QByteArray> data(const QString& type) override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasFormat(type))
            return std::nullopt;
        return data->data(type);
    }

    std::optional<QString> text() override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    }

    ClipboardSnapshot snapshot() override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data)
            return {};
        ClipboardSnapshot snapshot;
        for (const QString& format : data->formats())
            snapshot.formats.append({format, data->data(format)});
        return snapshot;
    }

    void restore(const ClipboardSnapshot& snapshot) override
    {
        if (snapshot.formats.isEmpty()) {
            write(nullptr);
            return;
        }
        auto* data = new QMimeData;
        for (const auto& [format, bytes] : snapshot.formats)
            data->setData(format, bytes);
        write(data);
    }

    void setText(const QString& text) override
    {
        auto* data = new QMimeData;
        data->setText(text);
        write(data);
    }

    std::optional<QString> selectionText() override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    }

    void setSelectionText(const QString& text) override
    {
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    }

    int contentRequestsSinceWrite(quint32 clientWindow) override
    {
        if (clientWindow == 0)
            return int(m_requestors.size());
        // Every client's windows share the bits outside the server's resource-id mask.
        xcb_connection_t* c = x11::connection();
        const quint32 base = c ? ~xcb_get_setup(c)->resource_id_mask : 0;
        return int(std::count_if(m_requestors.begin(), m_requestors.end(),
                                 [&](quint32 requestor) { return (requestor & base) == (clientWindow & base); }));
    }

    bool setChangeHandler(std::function<void()> handler) override
    {
        m_onChange = std::move(handler);
        return m_ownerChange.active();
    }

private:
    qint64 m_count = 0;
    QList<quint32> m_requestors; // the requestor window of each content request since our last write
    quint32 m_clipboardAtom = 0;
    quint32 m_ownOwner = 0;        // the window that owns the clipboard for our last write
    int m_echoes = 0;              // owner notifications still to come for our own writes
    QDeadlineTimer m_echoDeadline; // they come within a moment or not at all
    x11::EventSubscription m_ownerChange;
    x11::EventSubscription m_request;
    std::function<void()> m_onChange;

    static bool isMetaTarget(quint32 target)
    {
        return target == x11::atom("TARGETS") || target == x11::atom("TIMESTAMP") || target == x11::atom("MULTIPLE") ||
               target == x11::atom("SAVE_TARGETS");
    }

    void write(QMimeData* data)
    {
        ++m_count;
        m_requestors.clear();
        if (data)
            QGuiApplication::clipboard()->setMimeData(data);
        else
            QGuiApplication::clipboard()->clear();
        m_ownOwner = currentOwner();
        ++m_echoes;
        m_echoDeadline.setRemainingTime(1000);
    }

    quint32 currentOwner() const
    {
        xcb_connection_t* c = x11::connection();
        if (!c)
            return 0;
        const x11::XcbReply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_clipboardAtom), nullptr));
        return reply ? reply->owner : 0;
    }

    void ownerChanged(quint32 owner)
    {
        if (m_echoes > 0 && m_echoDeadline.hasExpired())
            m_echoes = 0;
        if (m_echoes > 0 && owner == m_ownOwner) {
            --m_echoes; // counted when we wrote
            return;
        }
        if (owner != m_ownOwner) {
            m_ownOwner = 0; // another client's content now
            m_requestors.clear();
        }
        ++m_count;
        if (m_onChange)
            m_onChange();
    }
};

} // namespace

std::unique_ptr<Clipboard> makeX11Clipboard()
{
    return std::make_unique<X11Clipboard>();
}

} // namespace vantrop::platform
