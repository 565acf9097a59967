// A StatusNotifierItem watcher and host for the desktop session (scripts/with-desktop.sh with VANTROP_TRAY=sni):
// owns org.kde.StatusNotifierWatcher, records the items that register, and lets tests read an item's properties
// and its com.canonical.dbusmenu layout and send menu events, through app.vantrop.test.StatusNotifierHost on
// /StatusNotifierHost (answers are JSON texts):
//
//   Items() -> [{"id", "service", "path", "pid"}]     the items registered now, in registration order
//   Properties(id) -> {"Id", "Title", "Status", ...}  the item's org.kde.StatusNotifierItem properties
//   Menu(id) -> {"id", "label", "enabled", ...}        the layout after AboutToShow on the root, as a host does
//   Event(id, entry, event) -> true when delivered     e.g. Event(item, 7, "clicked")
//   Activate(id, x, y), SecondaryActivate(id, x, y), ContextMenu(id, x, y)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Applies to each call to an item separately; reading a menu makes up to three of them in a row.
constexpr int callTimeoutMs = 5000;
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// The id is the key by which callers name an item, and the registered list holds each id once.
struct Item {
    QString id; // service + path
    QString service;
    QString path;
    qint64 pid = 0;
};

// Declared ahead because toJson() and argumentToJson() call each other for nested values.
QJsonValue toJson(const QVariant& value);

// The argument is a cursor over the message: reading a value moves it on. Each branch must consume
// exactly one value and close every container it opened, or the values after it are read wrongly.
QJsonValue argumentToJson(const QDBusArgument& argument)
{
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        // asVariant() also moves the cursor on. A nested variant is unwrapped by toJson().
        return toJson(argument.asVariant());
    case QDBusArgument::ArrayType: {
        QJsonArray array;
        argument.beginArray();
        while (!argument.atEnd())
            array.append(argumentToJson(argument));
        argument.endArray();
        return array;
    }
    // D-Bus structures have no field names, so the fields become an array in their order and look
    // the same in JSON as a list.
    case QDBusArgument::StructureType: {
        QJsonArray fields;
        argument.beginStructure();
        while (!argument.atEnd())
            fields.append(argumentToJson(argument));
        argument.endStructure();
        return fields;
    }
    case QDBusArgument::MapType: {
        QJsonObject map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // The key has to be read before the value, as they follow each other in the message.
            // JSON allows only text keys, so a numeric key 5 becomes "5".
            const QJsonValue key = argumentToJson(argument);
            map.insert(key.toVariant().toString(), argumentToJson(argument));
            argument.endMapEntry();
        }
        argument.endMap();
        return map;
    }
    default:
        return QJsonValue();
    }
}

// The D-Bus wrapper types are unpacked first, since the general conversion at the end knows no
// JSON form for them. Arguments that Qt has not decoded go to argumentToJson().
QJsonValue toJson(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>() && value.userType() == qMetaTypeId<QDBusArgument>())
        return argumentToJson(value.value<QDBusArgument>());
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return toJson(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    // JSON text cannot hold raw bytes, so they are sent as base64: the bytes 1, 2, 3 become
    // "AQID".
    if (value.userType() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toBase64());
    return QJsonValue::fromVariant(value);
}

// One entry of a GetLayout answer, (ia{sv}av), with the defaults of the menu protocol filled in.
QJsonObject readLayout(const QDBusArgument& argument)
{
    int id = 0;
    QVariantMap properties;
    // The reads must follow the signature exactly: the id, the property map, then the array of
    // children.
    argument.beginStructure();
    argument >> id >> properties;
    QJsonArray children;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Each child is wrapped in a variant that holds another structure of the same shape, so
        // the function calls itself for it.
        children.append(readLayout(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();

    // A menu may leave out properties that have their default value. The defaults go in first and
    // the properties sent then replace them: an entry that sends only a label comes out enabled,
    // visible and of type "standard".
    QJsonObject entry{{QStringLiteral("id"), id},
                      {QStringLiteral("label"), QString()},
                      {QStringLiteral("enabled"), true},
                      {QStringLiteral("visible"), true},
                      {QStringLiteral("type"), QStringLiteral("standard")}};
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        entry.insert(it.key(), toJson(it.value()));
    // Inserted after the properties, so the key holds the parsed children even if a property has
    // the same name.
    entry.insert(QStringLiteral("children"), children);
    return entry;
}

QString compact(const QJsonDocument& document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// Keeps the list of registered items and serves it as the standard watcher interface. Slots,
// signals and properties are exported under their C++ names, so renaming one changes the D-Bus
// interface that tray programs call.
class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit Watcher(QDBusConnection connection) : m_connection(connection)
    {
        m_services.setConnection(m_connection);
        // Only services leaving the bus matter here; items announce themselves by registering.
        m_services.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_services, &QDBusServiceWatcher::serviceUnregistered, this, &Watcher::serviceGone);
    }

    // In registration order. Host reads this list directly, while additions and removals happen
    // only in this class.
    QList<Item> items;

    QStringList registeredItems() const
    {
        QStringList ids;
        for (const Item& item : items)
            ids.append(item.id);
        return ids;
    }
    // Host runs in this same process, so programs that ask before showing an icon are told that a
    // host exists.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    // Accepts both forms that programs use. "/Tray" sent by connection :1.42 gives the id
    // ":1.42/Tray"; the name "org.example.App" gives "org.example.App/StatusNotifierItem".
    void RegisterStatusNotifierItem(const QString& serviceOrPath)
    {
        Item item;
        // message() is meaningful only while a D-Bus call is being handled, so this slot cannot be
        // called directly from C++.
        const QString sender = message().service();
        if (serviceOrPath.startsWith(QLatin1Char('/'))) {
            item.service = sender;
            item.path = serviceOrPath;
        } else {
            item.service = serviceOrPath;
            item.path = QStringLiteral("/StatusNotifierItem");
        }
        item.id = item.service + item.path;
        // Taken from the connection that sent the call, also when the item was registered under
        // another service name.
        item.pid = m_connection.interface()->servicePid(sender).value();
        // Registering the same item again changes nothing and sends no second signal.
        for (const Item& known : items) {
            if (known.id == item.id)
                return;
        }
        items.append(item);
        // From here on serviceGone() is called when the service leaves the bus, which is the only
        // way an item is removed.
        m_services.addWatchedService(item.service);
        std::printf("sni: registered %s pid %lld\n", qPrintable(item.id), static_cast<long long>(item.pid));
        std::fflush(stdout);
        // Emitted after the item was added, so a listener that reads the list in response finds it
        // there.
        Q_EMIT StatusNotifierItemRegistered(item.id);
    }
    // Other hosts can register without getting an error, but nothing is recorded, since the host
    // property is true regardless.
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& id);
    void StatusNotifierItemUnregistered(const QString& id);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QDBusConnection m_connection;
    QDBusServiceWatcher m_services;

    // One service may have registered several paths, and all of them go. The walk runs backwards
    // because removeAt() shifts the entries behind it, and the id is copied first because the
    // signal is sent after the removal.
    void serviceGone(const QString& service)
    {
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (items[i].service == service) {
                const QString id = items[i].id;
                items.removeAt(i);
                Q_EMIT StatusNotifierItemUnregistered(id);
            }
        }
        // None of its items are left, so the watch ends; a later registration adds it again.
        m_services.removeWatchedService(service);
    }
};

// Answers the tests by calling the items on their behalf. A slot that fails sends a D-Bus error
// with sendErrorReply(), after which Qt ignores the slot's return value, so the empty text or
// false returned next does not reach the caller.
class Host : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vantrop.test.StatusNotifierHost")
public:
    // Keeps a reference, so the watcher must outlive the host; main() creates it first and so
    // destroys it last.
    Host(QDBusConnection connection, Watcher& watcher) : m_connection(connection), m_watcher(watcher) {}

public Q_SLOTS:
    // Answers from the list alone without calling an item, so an item that hangs does not delay
    // it.
    QString Items()
    {
        QJsonArray list;
        for (const Item& item : m_watcher.items) {
            list.append(QJsonObject{{QStringLiteral("id"), item.id},
                                    {QStringLiteral("service"), item.service},
                                    {QStringLiteral("path"), item.path},
                                    {QStringLiteral("pid"), item.pid}});
        }
        return compact(QJsonDocument(list));
    }

    QString Properties(const QString& id)
    {
        const Item* item = find(id);
        if (!item)
            return {};
        QDBusMessage getAll = QDBusMessage::createMethodCall(
            item->service, item->path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        getAll << itemInterface;
        const QDBusMessage reply = m_connection.call(getAll, QDBus::Block, callTimeoutMs);
        if (!forward(reply) || reply.arguments().isEmpty())
            return {};
        QJsonObject properties;
        // The map arrives undecoded inside the reply, and qdbus_cast reads it into a Qt map whose
        // values toJson() can convert.
        const QVariantMap map = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            properties.insert(it.key(), toJson(it.value()));
        return compact(QJsonDocument(properties));
    }

    // Finds the menu's path, announces that the root is about to be shown, then reads the layout.
    // A failure of the first or last step ends it with an empty text.
    QString Menu(const QString& id)
    {
        const Item* item = find(id);
        if (!item)
            return {};
        const QString path = menuPath(*item);
        if (path.isEmpty())
            return {};
        QDBusMessage aboutToShow =
            QDBusMessage::createMethodCall(item->service, path, menuInterface, QStringLiteral("AboutToShow"));
        aboutToShow << 0;
        // Has to come before GetLayout, because a program may fill its menu only at this point.
        // The reply is ignored, so an item that does not support the call can still give its
        // layout.
        m_connection.call(aboutToShow, QDBus::Block, callTimeoutMs);
        QDBusMessage getLayout =
            QDBusMessage::createMethodCall(item->service, path, menuInterface, QStringLiteral("GetLayout"));
        // Parent 0 is the root, depth -1 means all levels, and the empty list of names asks for
        // every property.
        getLayout << 0 << -1 << QStringList();
        const QDBusMessage reply = m_connection.call(getLayout, QDBus::Block, callTimeoutMs);
        // The answer holds a revision number followed by the layout, so two arguments are needed
        // and the second is read.
        if (!forward(reply) || reply.arguments().size() < 2)
            return {};
        return compact(QJsonDocument(readLayout(reply.arguments().at(1).value<QDBusArgument>())));
    }

    // True means that the item answered the call, not that the entry did anything.
    bool Event(const QString& id, int entry, const QString& event)
    {
        const Item* item = find(id);
        if (!item)
            return false;
        const QString path = menuPath(*item);
        if (path.isEmpty())
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(item->service, path, menuInterface, QStringLiteral("Event"));
        // The protocol's signature is isvu: the data has to be wrapped in a variant and the time
        // must be unsigned, since D-Bus matches argument types exactly.
        call << entry << event << QVariant::fromValue(QDBusVariant(QString()))
             << static_cast<uint>(QDateTime::currentSecsSinceEpoch());
        return forward(m_connection.call(call, QDBus::Block, callTimeoutMs));
    }

    bool Activate(const QString& id, int x, int y) { return callItem(id, QStringLiteral("Activate"), x, y); }
    bool SecondaryActivate(const QString& id, int x, int y)
    {
        return callItem(id, QStringLiteral("SecondaryActivate"), x, y);
    }
    bool ContextMenu(const QString& id, int x, int y) { return callItem(id, QStringLiteral("ContextMenu"), x, y); }

private:
    QDBusConnection m_connection;
    Watcher& m_watcher;

    // Sends the error itself when the id is unknown, so callers just return on null. The pointer
    // leads into the watcher's list and stays valid across the calls to the item, because
    // QDBus::Block waits without running the event loop and no item can be added or removed
    // meanwhile. A wait that handles events would break this.
    const Item* find(const QString& id)
    {
        for (const Item& item : m_watcher.items) {
            if (item.id == id)
                return &item;
        }
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such item"));
        return nullptr;
    }

    // Passes an error of the item on to the caller; true when the call went through.
    bool forward(const QDBusMessage& reply)
    {
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        // An error reply needs a name, so a general one stands in when the failed call has none.
        sendErrorReply(reply.errorName().isEmpty() ? QStringLiteral("org.freedesktop.DBus.Error.Failed")
                                                   : reply.errorName(),
                       reply.errorMessage());
        return false;
    }

    // Asks the item for its Menu property. An empty result tells the callers to stop; the errors
    // sent here are the answer to the test's own call.
    QString menuPath(const Item& item)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            item.service, item.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << itemInterface << QStringLiteral("Menu");
        const QDBusMessage reply = m_connection.call(get, QDBus::Block, callTimeoutMs);
        if (!forward(reply) || reply.arguments().isEmpty())
            return {};
        // A property read through Get is wrapped in a variant, and the object path has to be taken
        // out of it.
        const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
        const QString path = value.value<QDBusObjectPath>().path();
        // The bare "/" is a valid object path but holds no menu, so it is treated like an empty
        // one.
        if (path.isEmpty() || path == QLatin1String("/"))
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("the item has no menu"));
        return path == QLatin1String("/") ? QString() : path;
    }

    // Shared by the three calls that take only a position; they differ in nothing but the method
    // name. The result is true once the item has replied.
    bool callItem(const QString& id, const QString& method, int x, int y)
    {
        const Item* item = find(id);
        if (!item)
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(item->service, item->path, itemInterface, method);
        call << x << y;
        return forward(m_connection.call(call, QDBus::Block, callTimeoutMs));
    }
};

} // namespace

// Exits with 1 when there is no session bus or when an object or name cannot be registered, for
// example because another watcher already owns the name.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "sni: no session bus\n");
        return 1;
    }
    Watcher watcher(bus);
    Host host(bus, watcher);
    const auto exportAll =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    // The order matters: the objects are registered before the names, and the watcher's name comes
    // last. A program that sees the name appear can call at once and find both objects. The first
    // failure skips the rest.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, exportAll) ||
        !bus.registerObject(QStringLiteral("/StatusNotifierHost"), &host, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid())) ||
        !bus.registerService(watcherService)) {
        std::fprintf(stderr, "sni: could not take the watcher's name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // Printed only once everything is registered, and flushed so that a reader of a pipe or log
    // sees it immediately and not when the buffer fills.
    std::printf("sni: ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "StatusNotifierHost.moc"
