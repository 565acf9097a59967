// A running application's accessible objects on the AT-SPI bus, read the way a screen reader reads them: find by
// role and name, read names and texts, states and extents, and do an object's default action. Qt programs put their
// widgets on the bus when QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (AppProcess sets it).
//
//     const auto app = test::AccessibleTree::waitForApplication(process.pid(), 10s);
//     ASSERT_TRUE(app);
//     const auto email = app->waitFor({u"text"_s, u"E-mail"_s}, 5s);
//     const auto quit = app->find({u"menu item"_s, u"Quit"_s});
//     quit->doDefaultAction();
//
// Roles are AT-SPI's role names: "frame", "dialog", "push button", "text", "password text", "label", "menu",
// "popup menu", "menu item", "check box", "window" ...
#pragma once

#include <QRect>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vantrop::test {

class AccessibleObject {
public:
    // An empty role or name matches anything; the name matches exactly, or, with Name::contains, when it contains
    // the text. Objects that are not showing, and what is below them, are left out unless showingOnly is false.
    struct Query {
        enum class Name { exact, contains };
        Query(QString role = {}, QString name = {}, Name match = Name::exact, bool showingOnly = true)
            : role(std::move(role)), name(std::move(name)), match(match), showingOnly(showingOnly)
        {}
        QString role;
        QString name;
        Name match;
        bool showingOnly;
    };

    QString name() const;
    QString role() const;
    QString description() const;
    // The text of the text interface (a field's content, a label's text); empty without one.
    QString text() const;
    bool showing() const;
    bool enabled() const;
    bool focused() const;
    bool checked() const;
    // Screen coordinates (the server's pixels).
    QRect extents() const;
    qint64 processId() const;

    std::vector<AccessibleObject> children() const;
    // Depth first through the subtree, this object included; hidden subtrees are skipped with showingOnly.
    std::optional<AccessibleObject> find(const Query& query) const;
    std::vector<AccessibleObject> findAll(const Query& query) const;
    std::optional<AccessibleObject> waitFor(const Query& query, std::chrono::milliseconds timeout) const;

    // The first action (a button's press, a menu item's click); false when there is none or it failed.
    bool doDefaultAction() const;
    QString defaultActionName() const;
    bool grabFocus() const;
    // Replaces the text of an editable text; false when it is not editable.
    bool setText(const QString& text) const;

    // One line per object, indented by depth: role, name, states; for failure messages.
    QString dump(int maxDepth = 12) const;

private:
    friend class AccessibleTree;
    friend class AccessibleEvents;
    explicit AccessibleObject(std::shared_ptr<void> object) : m_object(std::move(object)) {}
    std::shared_ptr<void> m_object; // AtspiAccessible
};

class AccessibleTree {
public:
    // Turns the bus's IsEnabled on once, then answers the application object of the process, if it is on the bus.
    static std::optional<AccessibleObject> application(qint64 pid);
    static std::optional<AccessibleObject> waitForApplication(qint64 pid, std::chrono::milliseconds timeout);
};

// Records the objects that AT-SPI events name (shown, focused, windows made or activated) from construction on.
// Popups, such as a tray icon's menu, are not among an application's children on the bus; their events are how a
// screen reader, and these tests, find them. Construct it before the program under test shows what is looked for.
//
//     test::AccessibleEvents events;
//     desktop.click(*icon, test::X11Desktop::Button::right);
//     const auto menu = events.waitFor(app.pid(), {u"popup menu"_s}, 5s);
class AccessibleEvents {
public:
    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // An object of the process that matches, among the recorded ones and below them, newest first.
    std::optional<AccessibleObject> find(qint64 pid, const AccessibleObject::Query& query) const;
    std::optional<AccessibleObject> waitFor(qint64 pid, const AccessibleObject::Query& query,
                                            std::chrono::milliseconds timeout) const;
    // The recorded events of the process, one line each (type, role, name, showing); for failure messages.
    QString dump(qint64 pid) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrop::test
