/*
 * Asks the test session's StatusNotifier host about tray items and menus over D-Bus. Each query or
 * action becomes one blocking call on the session bus through call(), and json() or succeeded()
 * reduces the reply to a document or a bool, so errors and timeouts surface as empty results or
 * false. A menu arrives as nested JSON that entryFrom() turns into a tree of entries, which can
 * then be searched without further calls. The class keeps no state, so items and menus are
 * snapshots of the moment they were read.
 */
#include "support/e2e/StatusNotifierHost.h"

#include "support/Spin.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>

namespace vantrop::test {
namespace {

// Twice the 5000 ms the host allows for one call to an item, so when such a call times out there,
// the host's error still arrives before this wait ends.
constexpr int callTimeoutMs = 10000;

QDBusMessage call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierHost"),
        QStringLiteral("app.vantrop.test.StatusNotifierHost"), method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, callTimeoutMs);
}

// An error reply, a reply without arguments and text that is not JSON all give a null document,
// whose object() and array() are empty, so callers need no check of their own.
QJsonDocument json(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return QJsonDocument::fromJson(reply.arguments().constFirst().toString().toUtf8());
}

bool succeeded(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

// Recurses through the children. An empty object, as a failed call gives, becomes an enabled,
// visible "standard" entry with id 0 and no children.
StatusNotifierHost::MenuEntry entryFrom(const QJsonObject& object)
{
    StatusNotifierHost::MenuEntry entry;
    entry.id = object.value(QStringLiteral("id")).toInt();
    entry.label = object.value(QStringLiteral("label")).toString();
    entry.enabled = object.value(QStringLiteral("enabled")).toBool(true);
    entry.visible = object.value(QStringLiteral("visible")).toBool(true);
    entry.type = object.value(QStringLiteral("type")).toString(QStringLiteral("standard"));
    entry.toggleType = object.value(QStringLiteral("toggle-type")).toString();
    // The -1 keeps an entry without a toggle state apart from one that is switched off, which
    // sends 0.
    entry.toggleState = object.value(QStringLiteral("toggle-state")).toInt(-1);
    entry.properties = object;
    // The children are parsed into their own list below; left in here, every level would carry its
    // whole subtree a second time.
    entry.properties.remove(QStringLiteral("children"));
    for (const QJsonValue& child : object.value(QStringLiteral("children")).toArray())
        entry.children.append(entryFrom(child.toObject()));
    return entry;
}

} // namespace

QString StatusNotifierHost::MenuEntry::text() const
{
    // "__" is a literal underscore, a single '_' marks the mnemonic.
    QString text;
    // "_Save__as" becomes "Save_as": the first mark is dropped, and the pair adds one underscore
    // while ++i skips its second half. A single '_' at the very end is dropped too.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('_') && i + 1 < label.size() && label[i + 1] == QLatin1Char('_'))
            text += label[++i];
        else if (label[i] != QLatin1Char('_'))
            text += label[i];
    }
    return text;
}

// The result points into this tree, so it is valid only while the entry that find() was called on
// lives unchanged. Hidden and disabled entries match as well, and the first match wins.
const StatusNotifierHost::MenuEntry* StatusNotifierHost::MenuEntry::find(const QString& wanted) const
{
    if (text() == wanted)
        return this;
    for (const MenuEntry& child : children) {
        if (const MenuEntry* found = child.find(wanted))
            return found;
    }
    return nullptr;
}

// Covers one level only; for a submenu, call it on that entry.
QStringList StatusNotifierHost::MenuEntry::texts() const
{
    QStringList list;
    for (const MenuEntry& child : children) {
        if (child.visible)
            list.append(child.type == QLatin1String("separator") ? QStringLiteral("-") : child.text());
    }
    return list;
}

// Only the reply type counts, so a host with no items registered is still available.
bool StatusNotifierHost::available()
{
    return call(QStringLiteral("Items"), {}).type() == QDBusMessage::ReplyMessage;
}

QList<StatusNotifierHost::Item> StatusNotifierHost::items()
{
    QList<Item> list;
    for (const QJsonValue& value : json(call(QStringLiteral("Items"), {})).array()) {
        const QJsonObject object = value.toObject();
        list.append({object.value(QStringLiteral("id")).toString(), object.value(QStringLiteral("service")).toString(),
                     object.value(QStringLiteral("path")).toString(), object.value(QStringLiteral("pid")).toInteger()});
    }
    return list;
}

// The predicate asks the host again on every round. When a process registered several items, the
// last one in registration order is returned, because the loop does not stop at the first match.
std::optional<StatusNotifierHost::Item> StatusNotifierHost::waitForItem(qint64 pid, std::chrono::milliseconds timeout)
{
    std::optional<Item> found;
    spinUntil(
        [&] {
            for (const Item& item : items()) {
                if (item.pid == pid)
                    found = item;
            }
            return found.has_value();
        },
        timeout);
    return found;
}

QJsonObject StatusNotifierHost::properties(const Item& item)
{
    return json(call(QStringLiteral("Properties"), {item.id})).object();
}

StatusNotifierHost::MenuEntry StatusNotifierHost::menu(const Item& item)
{
    return entryFrom(json(call(QStringLiteral("Menu"), {item.id})).object());
}

// The id comes from the menu read earlier, so the entry should be taken from a recent menu() of
// the same item.
bool StatusNotifierHost::click(const Item& item, const MenuEntry& entry)
{
    return succeeded(call(QStringLiteral("Event"), {item.id, entry.id, QStringLiteral("clicked")}));
}

bool StatusNotifierHost::activate(const Item& item, int x, int y)
{
    return succeeded(call(QStringLiteral("Activate"), {item.id, x, y}));
}

bool StatusNotifierHost::contextMenu(const Item& item, int x, int y)
{
    return succeeded(call(QStringLiteral("ContextMenu"), {item.id, x, y}));
}

} // namespace vantrop::test
