#include "platform/x11/ScreenCapture.h"

#include "platform/x11/DesktopWindows.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace vantrop::platform {

namespace {

using namespace std::chrono_literals;

// The window manager unmaps a frame soon after its client; never wait longer than this for it.
constexpr auto unmapBound = 1000ms;
// Nor longer than this for the focus to come back to the window that had it.
constexpr auto refocusBound = 2000ms;
// After the focus is back the window manager may still move it about for a moment (its own focus of a window mapped
// again, then ours): a loss of focus this soon after is the capture's too.
constexpr auto settleBound = 150ms;

// The windows a capture has unmapped, until they are mapped again, the focus is back and has settled (main thread).
struct CaptureState {
    QSet<const QWindow*> hidden;
    quint64 generation = 0; // advanced by each capture; a settle timer clears only its own capture's set
};
CaptureState capture;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

template <typename T> using Reply = x11::XcbReply<T>;

// Our own connection for the worker threads (xcb connections may be shared between threads); Qt's belongs to the
// main thread.
Connection openConnection()
{
    Connection c(xcb_connect(nullptr, nullptr));
    if (!c || xcb_connection_has_error(c.get()) != 0) {
        return nullptr;
    }
    return c;
}

QThreadPool& capturePool()
{
    static QThreadPool pool;
    return pool;
}

// True when neither the window nor, once reparented by the window manager, its frame is viewable.
bool unmapped(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    for (int depth = 0; depth < 8 && window != XCB_NONE && window != root; ++depth) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            return false;
        }
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) {
            return true; // gone
        }
        window = tree->parent;
    }
    return true;
}

void waitUntilUnmapped(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, xcb_window_t root)
{
    QElapsedTimer timer;
    timer.start();
    for (xcb_window_t window : windows) {
        while (!unmapped(c, window, root) && std::chrono::milliseconds(timer.elapsed()) < unmapBound) {
            std::this_thread::sleep_for(2ms);
        }
    }
}

struct Grab {
    QImage image;
    QString error;
};

// The root window's pixels in the rectangle, as 32-bit RGB.
Grab grab(xcb_connection_t* c, xcb_window_t root, QRect rect)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(rect.x()), std::int16_t(rect.y()),
                      std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u),
        &error));
    const Reply<xcb_generic_error_t> failed(error);
    if (!reply) {
        const int code = failed ? failed->error_code : 0;
        return {{},
                QStringLiteral("GetImage failed with X error %1 (connection error %2)")
                    .arg(code)
                    .arg(xcb_connection_has_error(c))};
    }
    const int length = xcb_get_image_data_length(reply.get());
    const qsizetype rowBytes = qsizetype(rect.width()) * 4;
    if ((reply->depth != 24 && reply->depth != 32) || length < rowBytes * rect.height()) {
        return {{}, QStringLiteral("unsupported screen depth %1").arg(reply->depth)};
    }
    QImage image(rect.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < rect.height(); ++y) {
        std::memcpy(image.scanLine(y), data + rowBytes * y, std::size_t(rowBytes));
    }
    return {std::move(image), {}};
}

// The screen in the X server's pixels.
QRect nativeRect(const QScreen& screen)
{
    const QRect g = screen.geometry();
    const qreal ratio = screen.devicePixelRatio();
    return QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), int(g.width() * ratio), int(g.height() * ratio));
}

} // namespace

QCoro::Task<std::vector<ScreenFrame>> captureScreens()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    xcb_connection_t* qt = x11::connection();
    if (qt == nullptr) {
        throw ScreenCaptureError("screen capture needs an X11 display");
    }
    const xcb_window_t root = x11::rootWindow();

    std::vector<ScreenFrame> frames;
    std::vector<QRect> rects;
    for (QScreen* screen : QGuiApplication::screens()) {
        frames.push_back({screen, {}, screen->devicePixelRatio()});
        rects.push_back(nativeRect(*screen));
    }

    // Hide our windows and let the server take the unmaps before another connection looks.
    std::vector<QPointer<QWindow>> hidden;
    std::vector<xcb_window_t> ids;
    const QPointer<QWindow> focused = QGuiApplication::focusWindow();
    const quint64 generation = ++capture.generation;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->handle() != nullptr) {
            hidden.emplace_back(window);
            ids.push_back(xcb_window_t(window->winId()));
            capture.hidden.insert(window);
            window->hide();
        }
    }
    x11::discardReply(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr)); // a round trip: unmaps sent

    std::shared_ptr<xcb_connection_t> c(openConnection().release(), ConnectionDeleter());
    std::optional<QString> failure;
    if (!c) {
        failure = QStringLiteral("cannot open a second connection to the X server");
    } else {
        capturePool().setMaxThreadCount(std::max(2, int(rects.size())));
        // Futures are locals, never temporaries inside co_await (g++ 12 ends such temporaries too early).
        QFuture<void> waiting =
            QtConcurrent::run(&capturePool(), [c, ids, root] { waitUntilUnmapped(c.get(), ids, root); });
        co_await waiting;
        std::vector<QFuture<Grab>> grabs;
        for (const QRect& rect : rects) {
            grabs.push_back(QtConcurrent::run(&capturePool(), [c, root, rect] { return grab(c.get(), root, rect); }));
        }
        for (std::size_t i = 0; i < grabs.size(); ++i) {
            QFuture<Grab> pending = grabs[i];
            Grab result = co_await pending;
            if (!result.error.isEmpty()) {
                failure = result.error;
            }
            frames[i].image = std::move(result.image);
        }
    }

    for (const QPointer<QWindow>& window : hidden) {
        if (window) {
            window->show();
        }
    }
    // The window that had the focus takes it back, once the window manager has mapped it again, asked as a pager
    // asks (no focus-stealing check: the user gave it the focus). Until it has, its loss of focus is the capture's.
    if (focused && focused->isVisible()) {
        QDeadlineTimer bound(unmapBound + refocusBound);
        while (focused && !focused->isExposed() && !bound.hasExpired()) {
            co_await QCoro::sleepFor(10ms);
        }
        if (focused) {
            makeX11DesktopWindows()->activate(quint32(focused->winId()));
        }
        while (focused && !focused->isActive() && !bound.hasExpired()) {
            co_await QCoro::sleepFor(10ms);
        }
    }
    QTimer::singleShot(settleBound, QCoreApplication::instance(), [generation] {
        if (capture.generation == generation) {
            capture.hidden.clear();
        }
    });
    if (failure) {
        throw ScreenCaptureError(failure->toStdString());
    }
    co_return frames;
}

bool hiddenForCapture(const QWindow* window)
{
    return window && capture.hidden.contains(window);
}

} // namespace vantrop::platform
