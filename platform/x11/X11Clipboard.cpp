/*
 * Serves the clipboard through Qt, but reads other clients' larger contents over a second X
 * connection that can stop at a byte limit. Writes go through one helper that advances the change
 * count, forgets earlier content requests and notes the new owner window. XFIXES owner
 * notifications then advance the count for changes made elsewhere, while the echoes of our own
 * writes are taken out. Selection requests addressed to the noted owner are recorded, so a caller
 * can tell whether a client has fetched the content since the last write.
 */
#include "platform/x11/X11Clipboard.h"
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
#include <memory>
#include <poll.h>

namespace vantrop::platform {

namespace {

// What a bounded read of one clipboard target gave.
struct BoundedRead {
    // Stays false when the owner refuses the target or does not answer in time; an empty value
    // that was delivered still counts as offered.
    bool offered = false;
    QByteArray bytes;       // at most the limit
    bool truncated = false; // the owner had more
};

// xcb allocates replies and events with malloc, so they must go back through free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Reads targets of the CLIPBOARD selection over a connection of its own, so that a transfer can stop after as many
// bytes as the caller keeps: a plain property is read only that far, an incremental (INCR) transfer is abandoned
// by destroying the window it is written to. Blocks for at most `timeout` per read, as Qt's own reads do.
class BoundedSelectionReader {
public:
    static constexpr int timeoutMs = 5000;

    BoundedSelectionReader() : m_connection(xcb_connect(nullptr, nullptr))
    {
        // xcb_connect returns an object even on failure, and that object needs disconnecting too.
        // The null pointer left behind marks the reader as unusable.
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_clipboard = intern("CLIPBOARD");
        m_property = intern("VANTROP_CLIPBOARD_READ");
        m_incr = intern("INCR");
    }
    ~BoundedSelectionReader()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    BoundedSelectionReader(const BoundedSelectionReader&) = delete;
    BoundedSelectionReader& operator=(const BoundedSelectionReader&) = delete;

    bool usable() const { return m_connection != nullptr; }

    xcb_atom_t intern(const char* name)
    {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The target's bytes, at most `limit` of them.
    BoundedRead read(const char* targetName, qsizetype limit)
    {
        BoundedRead result;
        if (!m_connection)
            return result;
        const xcb_atom_t target = intern(targetName);
        // Each read has a window of its own, so a late answer to an earlier read is not taken for
        // this one's.
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The window is never mapped; it only receives the property. Its mask has to select
        // property changes from the start, since incremental chunks are announced that way.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_convert_selection(m_connection, window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        // One deadline covers the conversion and all chunks together, so a slow incremental
        // transfer does not get fresh time for each chunk.
        const QDeadlineTimer deadline(timeoutMs);

        const auto notified = waitFor(deadline, [&](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            return notify->requestor == window;
        });
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(notified.get());
        // A property of NONE means that the conversion was refused or that nobody owns the
        // clipboard.
        if (notify && notify->property != XCB_ATOM_NONE) {
            // The property is left in place here because deleting it is the signal that starts an
            // incremental transfer.
            XcbReply<xcb_get_property_reply_t> reply = property(window, limit, false);
            if (reply && reply->type == m_incr) {
                result.offered = true;
                readIncrementally(window, limit, deadline, result);
            } else if (reply && reply->type != XCB_ATOM_NONE) {
                result.offered = true;
                append(*reply, limit, result);
                result.truncated = reply->bytes_after > 0;
            }
        }
        // Destroying the window ends an incremental transfer that is still under way.
        xcb_destroy_window(m_connection, window);
        xcb_flush(m_connection);
        return result;
    }

private:
    // For a limit of 10 this asks for 10 / 4 + 1 = 3 units, that is 12 bytes, so the reply may
    // hold slightly more than the limit and append has to cut it.
    XcbReply<xcb_get_property_reply_t> property(xcb_window_t window, qsizetype limit, bool remove)
    {
        // Lengths are in 32-bit units; one more unit tells whether the owner had more than the limit.
        const uint32_t units = uint32_t(std::min<qsizetype>(limit / 4 + 1, 0x7fffffff));
        return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, remove ? 1 : 0, window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
            nullptr));
    }

    static void append(const xcb_get_property_reply_t& reply, qsizetype limit, BoundedRead& result)
    {
        const int length = xcb_get_property_value_length(&reply);
        const auto* value = static_cast<const char*>(xcb_get_property_value(&reply));
        // The room shrinks as chunks add up: with a limit of 10 and 8 bytes held, a chunk of 4
        // adds 2 and sets truncated.
        const qsizetype room = limit - result.bytes.size();
        result.bytes.append(value, std::min<qsizetype>(length, room));
        if (length > room)
            result.truncated = true;
    }

    void readIncrementally(xcb_window_t window, qsizetype limit, const QDeadlineTimer& deadline, BoundedRead& result)
    {
        // Deleting the INCR property asks for the first chunk; deleting each chunk asks for the next.
        xcb_delete_property(m_connection, window, m_property);
        xcb_flush(m_connection);
        for (;;) {
            // The INCR property's own new-value event comes before the selection notification and
            // was dropped while waiting for that, so the next one belongs to a chunk. The state
            // test skips the events caused by our deletions.
            const auto event = waitFor(deadline, [&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return change->window == window && change->atom == m_property &&
                       change->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!event) {
                result.truncated = true; // the owner stopped answering
                return;
            }
            // The server deletes the property only when the read reached its end. A chunk larger
            // than the room left therefore stays, and the owner is not asked for more.
            const XcbReply<xcb_get_property_reply_t> chunk = property(window, limit - result.bytes.size(), true);
            if (!chunk || xcb_get_property_value_length(chunk.get()) == 0)
                return; // an empty chunk ends the transfer
            // When the limit is reached exactly, the next chunk decides: an empty one ends the
            // transfer as complete, while a single further byte marks it truncated.
            append(*chunk, limit, result);
            if (chunk->bytes_after > 0)
                result.truncated = true;
            if (result.truncated)
                return;
            // The deletion was sent with the read above, so the loop now waits for the owner's
            // next chunk.
            xcb_flush(m_connection);
        }
    }

    // The first event that `wanted` accepts before the deadline; others are dropped.
    template <class Wanted> XcbReply<xcb_generic_event_t> waitFor(const QDeadlineTimer& deadline, const Wanted& wanted)
    {
        for (;;) {
            // Queued events have to be drained before polling: xcb may already have taken them off
            // the socket, and the descriptor would then not become readable for them. An event
            // that has arrived is also accepted after the deadline.
            while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
                XcbReply<xcb_generic_event_t> event(raw);
                if (wanted(event.get()))
                    return event;
            }
            if (xcb_connection_has_error(m_connection) || deadline.hasExpired())
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::min<qint64>(deadline.remainingTime(), timeoutMs)));
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
};

// The first maxTextUnits units of the text, without half of a surrogate pair at the end.
QString firstUnits(const QString& text)
{
    qsizetype n = Clipboard::maxTextUnits;
    if (text.size() <= n)
        return text;
    // With a maximum of 4, "abc" followed by an emoji has 5 units; the cut would fall between its
    // two halves, so n drops to 3 and "abc" remains. Reading text[n] is in range because the text
    // is longer than n.
    if (text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n;
    return text.left(n);
}

bool isTextFormat(const QString& format)
{
    return format.startsWith(QLatin1String("text/"));
}

class X11Clipboard final : public Clipboard {
public:
    X11Clipboard()
    {
        xcb_connection_t* c = x11::connection();
        const int base = x11::extensionEventBase("XFIXES");
        // Without X11 or XFIXES there is no subscription: the change count then moves only with
        // our own writes, and setChangeHandler returns false.
        if (!c || base < 0)
            return;
        m_clipboardAtom = x11::atom("CLIPBOARD");
        // XFIXES expects each client to announce its version before it uses other requests.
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
            // Requests count only while m_ownOwner is set, that is, until another client takes the
            // clipboard. Repeated requests from one window are all kept, so the result counts
            // requests, not windows.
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
        // A missing format gives std::nullopt, whereas one that is present but empty gives an
        // empty array.
        if (!data || !data->hasFormat(type))
            return std::nullopt;
        return data->data(type);
    }

    std::optional<QString> text() override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText())
            return std::nullopt;
        // Content of our own must come from Qt: the reader blocks this thread, which would then be
        // unable to answer the reader's request.
        if (QGuiApplication::clipboard()->ownsClipboard() || !reader().usable())
            return firstUnits(data->text());
        // At most three bytes of UTF-8 per unit, and a few more so that a character cut at the end lies beyond
        // the units kept.
        const qsizetype limit = 3 * (maxTextUnits + 2);
        // If maxTextUnits were 10, the limit would be 36 bytes. One ASCII letter and eleven
        // three-byte characters fill 34 of them, and the character cut after those decodes beyond
        // unit 10, where firstUnits drops it.
        for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
            const BoundedRead read = reader().read(target, limit);
            if (read.offered)
                return firstUnits(QString::fromUtf8(read.bytes));
        }
        // Latin-1 has one byte per unit, so the limit needs no factor.
        const BoundedRead latin = reader().read("STRING", maxTextUnits);
        if (latin.offered)
            return firstUnits(QString::fromLatin1(latin.bytes));
        // Reached when none of the three targets was delivered; Qt then reads the whole text and
        // only the result is cut.
        return firstUnits(data->text());
    }

    ClipboardSnapshot snapshot() override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data)
            return {};
        const bool own = QGuiApplication::clipboard()->ownsClipboard() || !reader().usable();
        ClipboardSnapshot snapshot;
        for (const QString& format : data->formats()) {
            // Text formats, and everything while we own the clipboard, come from Qt and are not
            // held to maxSnapshotFormatBytes. Qt can map a text format to X targets of another
            // name, which a read by format name would miss.
            if (own || isTextFormat(format)) {
                snapshot.formats.append({format, data->data(format)});
                continue;
            }
            const BoundedRead read = reader().read(format.toUtf8().constData(), maxSnapshotFormatBytes);
            // A format marked truncated is left out whole, and one that was not offered is skipped
            // without a message.
            if (read.truncated)
                qWarning("clipboard: a format of more than %lld bytes is too large to keep: %s",
                         static_cast<long long>(maxSnapshotFormatBytes), qPrintable(format));
            else if (read.offered)
                snapshot.formats.append({format, read.bytes});
        }
        return snapshot;
    }

    void restore(const ClipboardSnapshot& snapshot) override
    {
        // An empty snapshot clears the clipboard, and does so through write, so it counts as a
        // change of our own.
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
        // Unlike text, this returns the primary selection uncut.
        return data->text();
    }

    void setSelectionText(const QString& text) override
    {
        // Bypasses write on purpose of scope: the change count and the recorded requests concern
        // the clipboard and stay as they are.
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    }

    void clearSelection() override { QGuiApplication::clipboard()->clear(QClipboard::Selection); }

    int contentRequestsSinceWrite(quint32 clientWindow) override
    {
        if (clientWindow == 0)
            return int(m_requestors.size());
        // Every client's windows share the bits outside the server's resource-id mask.
        xcb_connection_t* c = x11::connection();
        // With a mask of 0x1fffff, windows 0x3a00007 and 0x3a00012 both reduce to 0x3a00000 and so
        // belong to one client, even if the requestor is not the window the caller knows.
        const quint32 base = c ? ~xcb_get_setup(c)->resource_id_mask : 0;
        return int(std::count_if(m_requestors.begin(), m_requestors.end(),
                                 [&](quint32 requestor) { return (requestor & base) == (clientWindow & base); }));
    }

    bool setChangeHandler(std::function<void()> handler) override
    {
        m_onChange = std::move(handler);
        // The handler is told of changes made elsewhere, not of the echoes of our own writes.
        return m_ownerChange.active();
    }

private:
    qint64 m_count = 0;
    QList<quint32> m_requestors; // the requestor window of each content request since our last write
    quint32 m_clipboardAtom = 0;
    // Zero while another client owns the clipboard, which also stops the recording of requests.
    quint32 m_ownOwner = 0;        // the window that owns the clipboard for our last write
    int m_echoes = 0;              // owner notifications still to come for our own writes
    QDeadlineTimer m_echoDeadline; // they come within a moment or not at all
    x11::EventSubscription m_ownerChange;
    x11::EventSubscription m_request;
    std::function<void()> m_onChange;
    std::unique_ptr<BoundedSelectionReader> m_reader;

    BoundedSelectionReader& reader()
    {
        // Created at the first read that needs it and kept from then on. If its connection fails,
        // the unusable reader stays and callers keep falling back to Qt.
        if (!m_reader)
            m_reader = std::make_unique<BoundedSelectionReader>();
        return *m_reader;
    }

    static bool isMetaTarget(quint32 target)
    {
        // These targets ask about formats or the handover rather than the content, so listing the
        // formats does not look like a paste.
        return target == x11::atom("TARGETS") || target == x11::atom("TIMESTAMP") || target == x11::atom("MULTIPLE") ||
               target == x11::atom("SAVE_TARGETS");
    }

    void write(QMimeData* data)
    {
        // The count advances at once, so a caller sees its own write in changeCount without
        // waiting for the server's notification.
        ++m_count;
        m_requestors.clear();
        if (data)
            QGuiApplication::clipboard()->setMimeData(data);
        else
            QGuiApplication::clipboard()->clear();
        // Must follow the change above. The query uses the same connection, so the server has
        // handled Qt's claim or release before it answers.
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
        // An echo that did not come in time is given up; otherwise it would swallow a later, real
        // change by the same owner.
        if (m_echoes > 0 && m_echoDeadline.hasExpired())
            m_echoes = 0;
        // Two quick writes leave two echoes pending, and each notification naming our owner window
        // removes one.
        if (m_echoes > 0 && owner == m_ownOwner) {
            --m_echoes; // counted when we wrote
            return;
        }
        if (owner != m_ownOwner) {
            m_ownOwner = 0; // another client's content now
            m_requestors.clear();
        }
        // If our write took the count from 5 to 6, its echo leaves it at 6, and a copy in another
        // application then makes it 7.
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
