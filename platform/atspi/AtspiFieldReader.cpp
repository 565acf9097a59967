#include "platform/atspi/FieldReader.h"
#include "platform/atspi/TextOffsets.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>

#include <qcorotimer.h>

#include <atspi/atspi.h>

#include <chrono>
#include <vector>

namespace vantrop::platform {
// AtspiLibrary.cpp: releases an object of libatspi.
void atspiObjectUnref(void* object);

namespace {

using namespace std::chrono_literals;

struct GObjectDeleter {
    void operator()(void* object) const { atspiObjectUnref(object); }
};
template <typename T> using Ref = std::unique_ptr<T, GObjectDeleter>;

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { clear(); }
    GError** out()
    {
        clear();
        return &error;
    }
    void clear()
    {
        if (error)
            g_error_free(error);
        error = nullptr;
    }
    explicit operator bool() const { return error != nullptr; }
};

class AtspiElement final : public FieldReader::Element {
public:
    explicit AtspiElement(AtspiAccessible* accessible) : accessible(accessible) {}
    ~AtspiElement() override { atspiObjectUnref(accessible); }
    // The library keeps one proxy per remote object; two proxies of one object name the same bus and path.
    bool sameAs(const FieldReader::Element& other) const override
    {
        const auto* element = dynamic_cast<const AtspiElement*>(&other);
        if (!element)
            return false;
        if (element->accessible == accessible)
            return true;
        const AtspiObject& a = accessible->parent;
        const AtspiObject& b = element->accessible->parent;
        return a.app && b.app && a.path && b.path && g_strcmp0(a.app->bus_name, b.app->bus_name) == 0 &&
               g_strcmp0(a.path, b.path) == 0;
    }
    AtspiAccessible* accessible;
};

// The text of a text interface with the way it counts offsets: in characters, as the bus specifies, or, as some
// toolkits do, in UTF-16 units. A text without surrogate pairs counts the same either way.
struct TextContent {
    QString text;
    bool countsUtf16 = false;

    qsizetype toUtf16(qsizetype offset) const
    {
        return countsUtf16 ? std::clamp<qsizetype>(offset, 0, text.size()) : utf16FromCharacterOffset(text, offset);
    }
    int toOffset(qsizetype index) const
    {
        return static_cast<int>(countsUtf16 ? std::clamp<qsizetype>(index, 0, text.size())
                                            : characterOffsetFromUtf16(text, index));
    }
};

std::optional<TextContent> readText(AtspiText* text)
{
    ErrorHolder error;
    const gint count = atspi_text_get_character_count(text, error.out());
    if (error || count < 0)
        return std::nullopt;
    gchar* utf8 = atspi_text_get_text(text, 0, count, error.out());
    if (error || !utf8)
        return std::nullopt;
    TextContent content{QString::fromUtf8(utf8), false};
    g_free(utf8);
    const auto characters = characterOffsetFromUtf16(content.text, content.text.size());
    content.countsUtf16 = characters != content.text.size() && count == content.text.size();
    return content;
}

std::optional<FieldReader::Range> readSelection(AtspiText* text, const TextContent& content)
{
    ErrorHolder error;
    const gint selections = atspi_text_get_n_selections(text, error.out());
    if (!error && selections > 0) {
        AtspiRange* range = atspi_text_get_selection(text, 0, error.out());
        if (!error && range) {
            const qsizetype start = content.toUtf16(std::min(range->start_offset, range->end_offset));
            const qsizetype end = content.toUtf16(std::max(range->start_offset, range->end_offset));
            g_free(range);
            return FieldReader::Range{start, end - start};
        }
        g_free(range);
    }
    const gint caret = atspi_text_get_caret_offset(text, error.out());
    if (error || caret < 0)
        return std::nullopt;
    return FieldReader::Range{content.toUtf16(caret), 0};
}

// Screen pixels of the bus to Qt's global logical coordinates.
QRect toLogical(const AtspiRect& rect)
{
    const QRect native(rect.x, rect.y, rect.width, rect.height);
    qreal ratio = 1;
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const qreal r = screen->devicePixelRatio();
        const QRect nativeGeometry(screen->geometry().topLeft() * r, screen->geometry().size() * r);
        if (nativeGeometry.contains(native.topLeft())) {
            ratio = r;
            break;
        }
    }
    if (ratio == 1)
        return native;
    return QRect(QPoint(qRound(native.x() / ratio), qRound(native.y() / ratio)),
                 QSize(qRound(native.width() / ratio), qRound(native.height() / ratio)));
}

QString describe(const std::optional<FieldReader::Range>& range)
{
    if (!range)
        return QStringLiteral("none");
    return QStringLiteral("{%1, %2}").arg(range->location).arg(range->length);
}

class AtspiFieldReader final : public FieldReader {
public:
    explicit AtspiFieldReader(std::function<void(const QString&, const QString&)> info) : m_info(std::move(info)) {}

    Outcome read(const RunningApplication& app) override
    {
        enableOnce();
        if (!ensureInit())
            return {Kind::failed, std::nullopt};
        Ref<AtspiAccessible> application = findApplication(app.pid);
        if (!application)
            return {Kind::failed, std::nullopt};
        Ref<AtspiAccessible> focused = findFocused(application.get());
        if (!focused)
            return {Kind::none, std::nullopt};

        ErrorHolder error;
        const AtspiRole role = atspi_accessible_get_role(focused.get(), error.out());
        if (error)
            return {Kind::failed, std::nullopt};
        if (role == ATSPI_ROLE_PASSWORD_TEXT)
            return {Kind::secure, std::nullopt};
        Ref<AtspiStateSet> states(atspi_accessible_get_state_set(focused.get()));
        Ref<AtspiEditableText> editableText(atspi_accessible_get_editable_text_iface(focused.get()));
        const bool editableRole = role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_COMBO_BOX;
        const bool editable =
            editableRole || editableText || (states && atspi_state_set_contains(states.get(), ATSPI_STATE_EDITABLE));
        if (!editable)
            return {Kind::none, std::nullopt};
        Ref<AtspiText> text(atspi_accessible_get_text_iface(focused.get()));
        if (!text)
            return {Kind::none, std::nullopt};
        const std::optional<TextContent> content = readText(text.get());
        if (!content)
            return {Kind::none, std::nullopt};
        Field field;
        field.text = content->text;
        field.selection = readSelection(text.get(), *content);
        field.element = std::make_shared<AtspiElement>(focused.release());
        return {Kind::field, std::move(field)};
    }

    std::optional<QRect> caretRect(const Field& field) override
    {
        const auto* element = dynamic_cast<const AtspiElement*>(field.element.get());
        if (!element)
            return std::nullopt;
        ErrorHolder error;
        if (field.selection) {
            const qsizetype location = field.selection->location;
            qsizetype index = location > 0 ? location - 1 : 0;
            // the character before the caret: step back over a whole surrogate pair
            if (index > 0 && index < field.text.size() && field.text[index].isLowSurrogate() &&
                field.text[index - 1].isHighSurrogate())
                --index;
            Ref<AtspiText> text(atspi_accessible_get_text_iface(element->accessible));
            if (text && index < field.text.size()) {
                const std::optional<TextContent> content = readText(text.get());
                const TextContent counting = content ? *content : TextContent{field.text, false};
                AtspiRect* rect = atspi_text_get_character_extents(text.get(), counting.toOffset(index),
                                                                   ATSPI_COORD_TYPE_SCREEN, error.out());
                if (!error && rect && rect->width >= 0 && rect->height > 0) {
                    const QRect result = toLogical(*rect);
                    g_free(rect);
                    return result;
                }
                g_free(rect);
            }
        }
        Ref<AtspiComponent> component(atspi_accessible_get_component_iface(element->accessible));
        if (!component)
            return std::nullopt;
        AtspiRect* frame = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, error.out());
        if (error || !frame) {
            g_free(frame);
            return std::nullopt;
        }
        const QRect result = toLogical(*frame);
        g_free(frame);
        return result;
    }

    std::optional<QRect> selectionRect(const Field& field) override
    {
        const auto* element = dynamic_cast<const AtspiElement*>(field.element.get());
        if (element && field.selection && field.selection->length > 0) {
            Ref<AtspiText> text(atspi_accessible_get_text_iface(element->accessible));
            const std::optional<TextContent> content = text ? readText(text.get()) : std::nullopt;
            const Range range = *field.selection;
            if (content && range.location + range.length <= content->text.size()) {
                ErrorHolder error;
                AtspiRect* rect = atspi_text_get_range_extents(text.get(), content->toOffset(range.location),
                                                               content->toOffset(range.location + range.length),
                                                               ATSPI_COORD_TYPE_SCREEN, error.out());
                if (!error && rect && rect->width > 0 && rect->height > 0) {
                    const QRect result = toLogical(*rect);
                    g_free(rect);
                    return result;
                }
                g_free(rect);
            }
        }
        return caretRect(field);
    }

    QCoro::Task<bool> select(Range range, Field field) override
    {
        const auto* element = dynamic_cast<const AtspiElement*>(field.element.get());
        if (!element)
            co_return false;
        const std::shared_ptr<Element> keepAlive = field.element;
        const auto info = m_info;
        if (const std::optional<int> failure = setSelection(element->accessible, range)) {
            if (info)
                info(QStringLiteral("autopop.select"), QStringLiteral("set ") + QString::number(*failure));
            co_return false;
        }
        std::optional<Range> got = currentSelection(element->accessible);
        for (int attempt = 0; attempt < 6 && got != range; ++attempt) {
            co_await QCoro::sleepFor(25ms);
            got = currentSelection(element->accessible);
        }
        if (got == range)
            co_return true;
        if (info)
            info(QStringLiteral("autopop.select"),
                 QStringLiteral("wanted ") + describe(range) + QStringLiteral(" got ") + describe(got));
        co_return false;
    }

    bool isAccessibilityEnabled() override
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
        const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get, QDBus::Block, callTimeoutMs);
        return reply.isValid() && reply.value().variant().toBool();
    }

private:
    std::function<void(const QString&, const QString&)> m_info;
    bool m_enabledOnce = false;
    int m_init = -1;

    // Assistive technologies on, once per session: applications then put their widgets on the bus.
    void enableOnce()
    {
        if (m_enabledOnce)
            return;
        m_enabledOnce = true;
        QDBusMessage set =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
            << QVariant::fromValue(QDBusVariant(true));
        QDBusConnection::sessionBus().call(set, QDBus::Block, callTimeoutMs);
    }

    bool ensureInit()
    {
        if (m_init < 0) {
            m_init = atspi_init() >= 0 ? 1 : 0; // 1: already initialised by someone else, also fine
            atspi_set_timeout(callTimeoutMs, callTimeoutMs);
        }
        return m_init == 1;
    }

    static Ref<AtspiAccessible> findApplication(qint64 pid)
    {
        if (pid <= 0)
            return nullptr;
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return nullptr;
        ErrorHolder error;
        const gint count = atspi_accessible_get_child_count(desktop.get(), error.out());
        for (gint i = 0; i < count; ++i) {
            Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, error.out()));
            if (error || !app)
                continue;
            const guint appPid = atspi_accessible_get_process_id(app.get(), error.out());
            if (!error && static_cast<qint64>(appPid) == pid)
                return app;
        }
        return nullptr;
    }

    static bool hasState(AtspiAccessible* accessible, AtspiStateType state)
    {
        Ref<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
        return states && atspi_state_set_contains(states.get(), state);
    }

    // The focused object under the application: a depth-first walk through showing objects, bounded in size.
    static Ref<AtspiAccessible> findFocused(AtspiAccessible* application)
    {
        constexpr int maxVisited = 600;
        const QDeadlineTimer budget(4 * callTimeoutMs); // an application that answers slowly is given up on
        int visited = 0;
        std::vector<Ref<AtspiAccessible>> stack;
        ErrorHolder error;
        const gint windows = atspi_accessible_get_child_count(application, error.out());
        // the active window first
        std::vector<Ref<AtspiAccessible>> others;
        for (gint i = 0; i < windows; ++i) {
            Ref<AtspiAccessible> window(atspi_accessible_get_child_at_index(application, i, error.out()));
            if (!window)
                continue;
            if (hasState(window.get(), ATSPI_STATE_ACTIVE))
                stack.push_back(std::move(window));
            else
                others.push_back(std::move(window));
        }
        for (auto& window : others)
            stack.insert(stack.begin(), std::move(window));
        while (!stack.empty() && visited < maxVisited && !budget.hasExpired()) {
            Ref<AtspiAccessible> node = std::move(stack.back());
            stack.pop_back();
            ++visited;
            Ref<AtspiStateSet> states(atspi_accessible_get_state_set(node.get()));
            if (!states)
                continue;
            if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED))
                return node;
            if (!atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING) && visited > windows)
                continue;
            const gint children = atspi_accessible_get_child_count(node.get(), error.out());
            for (gint i = std::min(children, 500) - 1; i >= 0; --i) {
                Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(node.get(), i, error.out()));
                if (child)
                    stack.push_back(std::move(child));
            }
        }
        return nullptr;
    }

    static std::optional<Range> currentSelection(AtspiAccessible* accessible)
    {
        Ref<AtspiText> text(atspi_accessible_get_text_iface(accessible));
        if (!text)
            return std::nullopt;
        const std::optional<TextContent> content = readText(text.get());
        return content ? readSelection(text.get(), *content) : std::nullopt;
    }

    // std::nullopt when the field took the request; else the bus's error code (-1 when it gave none).
    static std::optional<int> setSelection(AtspiAccessible* accessible, Range range)
    {
        Ref<AtspiText> text(atspi_accessible_get_text_iface(accessible));
        if (!text)
            return -1;
        const std::optional<TextContent> content = readText(text.get());
        if (!content || range.location < 0 || range.length < 0 || range.location + range.length > content->text.size())
            return -1;
        const int start = content->toOffset(range.location);
        const int end = content->toOffset(range.location + range.length);
        ErrorHolder error;
        bool ok = false;
        if (start == end) {
            const gint selections = atspi_text_get_n_selections(text.get(), error.out());
            for (gint i = selections - 1; i >= 0; --i)
                atspi_text_remove_selection(text.get(), i, error.out());
            ok = atspi_text_set_caret_offset(text.get(), start, error.out());
        } else {
            const gint selections = atspi_text_get_n_selections(text.get(), error.out());
            ok = selections > 0 ? atspi_text_set_selection(text.get(), 0, start, end, error.out())
                                : atspi_text_add_selection(text.get(), start, end, error.out());
        }
        if (error)
            return error.error->code;
        if (!ok)
            return -1;
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<FieldReader> makeAtspiFieldReader(std::function<void(const QString&, const QString&)> info)
{
    return std::make_unique<AtspiFieldReader>(std::move(info));
}

} // namespace vantrop::platform
