/*
 * Drives the AT-SPI bus through libatspi and turns its C objects, strings and errors into Qt
 * values and shared handles. An AccessibleObject is a counted reference to one remote object, and
 * its getters are calls to the application that owns it. AccessibleTree finds an application below
 * the desktop by process id, after ensureBus() has set the bus up. AccessibleEvents collects event
 * sources through a listener and searches below them with the same findAll() walk. The waiting
 * methods repeat those lookups under spinUntil(), clearing libatspi's cache so that each try sees
 * the present tree.
 */
#include "support/e2e/AccessibleTree.h"

#include "support/Spin.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <atspi/atspi.h>

namespace vantrop::test {
namespace {

constexpr int callTimeoutMs = 3000;
// Bounds the walks of findAll() and dump(). It counts objects taken from the stack, hidden ones
// included, so a tree that keeps growing still comes to an end.
constexpr int maxObjects = 5000;

struct Error {
    GError* error = nullptr;
    ~Error()
    {
        if (error)
            g_error_free(error);
    }
    // GLib wants a null error pointer on entry, so an earlier error is freed and reset first. That
    // lets one Error serve several calls in a row; afterwards it tells about the last call only.
    GError** out()
    {
        if (error)
            g_error_free(error);
        error = nullptr;
        return &error;
    }
    explicit operator bool() const { return error != nullptr; }
};

// Takes over the caller's reference and drops it with the last copy of the pointer. Null gives an
// empty pointer, which callers test before they build an AccessibleObject.
std::shared_ptr<void> hold(AtspiAccessible* object)
{
    if (!object)
        return nullptr;
    return std::shared_ptr<void>(object, [](void* p) { g_object_unref(p); });
}

// Owns the reference that the atspi_accessible_get_..._iface calls return. The pointer is null
// when the object lacks the interface, and callers check that before use.
template <typename T> std::unique_ptr<T, void (*)(gpointer)> iface(T* p)
{
    return std::unique_ptr<T, void (*)(gpointer)>(p, [](gpointer o) {
        if (o)
            g_object_unref(o);
    });
}

// Copies and then frees a string the caller owns. Null, which libatspi returns on an error,
// becomes an empty string, so name() and its like report a failed call as empty.
QString take(gchar* text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

// The work runs once per process, at the first call, and later calls get the same answer, a
// failure too. Only atspi_init() decides it; the reply to the Set call is not looked at.
bool ensureBus()
{
    static const bool ready = [] {
        // Assistive technologies on: toolkits that wait for it put their objects on the bus.
        QDBusMessage set =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
            << QVariant::fromValue(QDBusVariant(true));
        QDBusConnection::sessionBus().call(set, QDBus::Block, callTimeoutMs);
        const int init = atspi_init(); // 1: someone else in this process did it, also fine
        atspi_set_timeout(callTimeoutMs, callTimeoutMs);
        return init >= 0;
    }();
    return ready;
}

// libatspi's call timeout is one setting of the whole process, and a field reader of the application under test in
// this process sets its own, much shorter one: each call made here applies ours first.
AtspiAccessible* raw(const std::shared_ptr<void>& object)
{
    atspi_set_timeout(callTimeoutMs, callTimeoutMs);
    return static_cast<AtspiAccessible*>(object.get());
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (!states)
        return false;
    const bool result = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return result;
}

} // namespace

QString AccessibleObject::name() const
{
    Error error;
    return take(atspi_accessible_get_name(raw(m_object), error.out()));
}

QString AccessibleObject::role() const
{
    Error error;
    return take(atspi_accessible_get_role_name(raw(m_object), error.out()));
}

QString AccessibleObject::description() const
{
    Error error;
    return take(atspi_accessible_get_description(raw(m_object), error.out()));
}

QString AccessibleObject::text() const
{
    auto text = iface(atspi_accessible_get_text_iface(raw(m_object)));
    if (!text)
        return {};
    Error error;
    // The count serves as the end offset below, which is exclusive: 5 characters are read as 0 to
    // 5.
    const gint count = atspi_text_get_character_count(text.get(), error.out());
    if (error || count <= 0)
        return {};
    return take(atspi_text_get_text(text.get(), 0, count, error.out()));
}

bool AccessibleObject::showing() const
{
    return hasState(raw(m_object), ATSPI_STATE_SHOWING);
}
bool AccessibleObject::enabled() const
{
    return hasState(raw(m_object), ATSPI_STATE_ENABLED);
}
bool AccessibleObject::focused() const
{
    return hasState(raw(m_object), ATSPI_STATE_FOCUSED);
}
bool AccessibleObject::checked() const
{
    return hasState(raw(m_object), ATSPI_STATE_CHECKED);
}

QRect AccessibleObject::extents() const
{
    auto component = iface(atspi_accessible_get_component_iface(raw(m_object)));
    if (!component)
        return {};
    Error error;
    AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, error.out());
    // The rectangle is allocated by libatspi and owned here, so both ways out free it.
    if (error || !rect) {
        g_free(rect);
        return {};
    }
    const QRect result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

qint64 AccessibleObject::processId() const
{
    Error error;
    return atspi_accessible_get_process_id(raw(m_object), error.out());
}

std::vector<AccessibleObject> AccessibleObject::children() const
{
    std::vector<AccessibleObject> list;
    Error error;
    const gint count = atspi_accessible_get_child_count(raw(m_object), error.out());
    // A failed count is negative and skips the loop. A failed child ends it, and the children read
    // so far are returned. A null child is left out, so positions in the list can differ from
    // indexes on the bus.
    for (gint i = 0; i < count && !error; ++i) {
        if (std::shared_ptr<void> child = hold(atspi_accessible_get_child_at_index(raw(m_object), i, error.out())))
            list.push_back(AccessibleObject(std::move(child)));
    }
    return list;
}

// Walks with an explicit stack instead of recursion. A match does not end the descent: objects
// below a matching one are tested too.
std::vector<AccessibleObject> AccessibleObject::findAll(const Query& query) const
{
    std::vector<AccessibleObject> found;
    std::vector<AccessibleObject> pending{*this};
    int visited = 0;
    while (!pending.empty() && visited++ < maxObjects) {
        const AccessibleObject object = pending.back();
        pending.pop_back();
        // An application object is let through without the showing state, since a search that
        // starts at the application would otherwise end at its root. For other objects the
        // continue below also drops everything beneath them.
        const bool isApplication = object.role() == QLatin1String("application");
        if (query.showingOnly && !isApplication && !object.showing())
            continue;
        const QString name = object.name();
        const bool nameMatches =
            query.name.isEmpty() ||
            (query.match == Query::Name::contains ? name.contains(query.name) : name == query.name);
        if (nameMatches && (query.role.isEmpty() || object.role() == query.role))
            found.push_back(object);
        std::vector<AccessibleObject> below = object.children();
        // Children go on the stack last to first, so the first is popped next. With children A and
        // B, and A1 below A, the order of visits is this object, A, A1, B.
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()), std::make_move_iterator(below.rend()));
    }
    return found;
}

// Gives the first match in the order of findAll(), so an outer object wins over a match nested in
// it. The whole subtree is walked even when the first object matches.
std::optional<AccessibleObject> AccessibleObject::find(const Query& query) const
{
    std::vector<AccessibleObject> found = findAll(query);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::optional<AccessibleObject> AccessibleObject::waitFor(const Query& query, std::chrono::milliseconds timeout) const
{
    std::optional<AccessibleObject> found;
    spinUntil(
        [&] {
            // Without this, libatspi could answer from what it cached in an earlier try, and a
            // change in the application would go unseen.
            atspi_accessible_clear_cache(raw(m_object));
            found = find(query);
            return found.has_value();
        },
        timeout);
    return found;
}

bool AccessibleObject::doDefaultAction() const
{
    auto action = iface(atspi_accessible_get_action_iface(raw(m_object)));
    if (!action)
        return false;
    Error error;
    // The count is asked first and the error read after it, so the order of the two operands
    // matters. Action 0 exists only when the count is at least 1.
    if (atspi_action_get_n_actions(action.get(), error.out()) <= 0 || error)
        return false;
    const gboolean done = atspi_action_do_action(action.get(), 0, error.out());
    return done && !error;
}

QString AccessibleObject::defaultActionName() const
{
    auto action = iface(atspi_accessible_get_action_iface(raw(m_object)));
    if (!action)
        return {};
    Error error;
    if (atspi_action_get_n_actions(action.get(), error.out()) <= 0 || error)
        return {};
    return take(atspi_action_get_action_name(action.get(), 0, error.out()));
}

bool AccessibleObject::grabFocus() const
{
    auto component = iface(atspi_accessible_get_component_iface(raw(m_object)));
    Error error;
    // The operands run left to right: a missing component ends it before the call, and the error
    // is read only after the call has filled it.
    return component && atspi_component_grab_focus(component.get(), error.out()) && !error;
}

bool AccessibleObject::setText(const QString& text) const
{
    auto editable = iface(atspi_accessible_get_editable_text_iface(raw(m_object)));
    Error error;
    // The temporary UTF-8 array lives until the end of the whole expression, so the pointer stays
    // valid during the call.
    return editable && atspi_editable_text_set_text_contents(editable.get(), text.toUtf8().constData(), error.out()) &&
           !error;
}

// Uses the same stack walk as findAll(), but lists hidden objects too. The indent is two spaces
// per level, so an object at depth 3 starts after 6 spaces.
QString AccessibleObject::dump(int maxDepth) const
{
    QString out;
    struct Entry {
        AccessibleObject object;
        int depth;
    };
    std::vector<Entry> pending{{*this, 0}};
    int visited = 0;
    while (!pending.empty() && visited++ < maxObjects) {
        const Entry entry = pending.back();
        pending.pop_back();
        out += QString(entry.depth * 2, QLatin1Char(' ')) + entry.object.role() + QStringLiteral(" \"") +
               entry.object.name() + QLatin1Char('"');
        if (entry.object.showing())
            out += QStringLiteral(" showing");
        if (!entry.object.enabled())
            out += QStringLiteral(" disabled");
        if (entry.object.focused())
            out += QStringLiteral(" focused");
        out += QLatin1Char('\n');
        // The depth limit is inclusive: dump(0) writes just this object's line, dump(1) adds its
        // children.
        if (entry.depth >= maxDepth)
            continue;
        const std::vector<AccessibleObject> below = entry.object.children();
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            pending.push_back({*it, entry.depth + 1});
    }
    return out;
}

std::optional<AccessibleObject> AccessibleTree::application(qint64 pid)
{
    // An AppProcess reports pid 0 until it is started; such a value is turned away before the bus
    // is touched.
    if (pid <= 0 || !ensureBus())
        return std::nullopt;
    std::shared_ptr<void> desktop = hold(atspi_get_desktop(0));
    if (!desktop)
        return std::nullopt;
    // The list of applications is cached as well, so one that joined the bus since the last call
    // would be missed without this.
    atspi_accessible_clear_cache(raw(desktop));
    for (const AccessibleObject& app : AccessibleObject(desktop).children()) {
        if (app.processId() == pid) {
            atspi_accessible_clear_cache(raw(app.m_object));
            return app;
        }
    }
    return std::nullopt;
}

std::optional<AccessibleObject> AccessibleTree::waitForApplication(qint64 pid, std::chrono::milliseconds timeout)
{
    std::optional<AccessibleObject> found;
    spinUntil(
        [&] {
            found = application(pid);
            return found.has_value();
        },
        timeout);
    return found;
}

// The listener holds a plain pointer to this struct as its user data, so it must stay in place
// until the listener is deregistered. sources and types_ grow together, and entry i of both
// belongs to the same event.
struct AccessibleEvents::Private {
    AtspiEventListener* listener = nullptr;
    std::vector<std::shared_ptr<void>> sources;
    std::vector<QString> types_;

    static constexpr const char* types[] = {"object:state-changed:showing", "object:state-changed:focused",
                                            "window:create", "window:activate", "focus:"};

    // The callback owns the event and must free it. The source gets a reference of its own first,
    // because freeing the event drops the event's reference.
    static void received(AtspiEvent* event, void* data)
    {
        auto* self = static_cast<Private*>(data);
        if (event->source) {
            self->sources.push_back(hold(static_cast<AtspiAccessible*>(g_object_ref(event->source))));
            self->types_.push_back(QString::fromUtf8(event->type) + QLatin1Char(' ') + QString::number(event->detail1));
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }
};

AccessibleEvents::AccessibleEvents() : d(std::make_unique<Private>())
{
    // Without a bus the listener stays null: nothing is recorded, the searches find nothing and
    // the destructor has nothing to undo.
    if (!ensureBus())
        return;
    d->listener = atspi_event_listener_new(&Private::received, d.get(), nullptr);
    for (const char* type : Private::types) {
        Error error;
        atspi_event_listener_register(d->listener, type, error.out());
    }
    // The registry tells the applications; give them a moment to start sending.
    spinFor(std::chrono::milliseconds(100));
}

AccessibleEvents::~AccessibleEvents()
{
    if (!d->listener)
        return;
    // Deregistering comes before d is destroyed, since received() writes into it.
    for (const char* type : Private::types) {
        Error error;
        atspi_event_listener_deregister(d->listener, type, error.out());
    }
    g_object_unref(d->listener);
}

std::optional<AccessibleObject> AccessibleEvents::find(qint64 pid, const AccessibleObject::Query& query) const
{
    // A copy: reading the tree runs D-Bus calls, whose replies may bring new events into the list.
    const std::vector<std::shared_ptr<void>> sources = d->sources;
    // An object is recorded once per event, also when it was hidden again, so the same source may
    // be searched more than once. Whether it still shows is decided by the query, not by the
    // event.
    for (auto it = sources.crbegin(); it != sources.crend(); ++it) {
        const AccessibleObject source(*it);
        if (source.processId() != pid)
            continue;
        atspi_accessible_clear_cache(raw(*it));
        if (std::optional<AccessibleObject> found = source.find(query))
            return found;
    }
    return std::nullopt;
}

QString AccessibleEvents::dump(qint64 pid) const
{
    QString out;
    // No bus call runs between the two copies, so they have the same length and the shared index
    // below holds.
    const std::vector<std::shared_ptr<void>> sources = d->sources;
    const std::vector<QString> types = d->types_;
    for (size_t i = 0; i < sources.size(); ++i) {
        const AccessibleObject source(sources[i]);
        if (source.processId() == pid)
            out += types[i] + QLatin1Char(' ') + source.dump(0);
    }
    return out;
}

std::optional<AccessibleObject> AccessibleEvents::waitFor(qint64 pid, const AccessibleObject::Query& query,
                                                          std::chrono::milliseconds timeout) const
{
    std::optional<AccessibleObject> found;
    spinUntil(
        [&] {
            // Each try searches the whole record, so events from before this call count as well as
            // those that arrive during it.
            found = find(pid, query);
            return found.has_value();
        },
        timeout);
    return found;
}

} // namespace vantrop::test
