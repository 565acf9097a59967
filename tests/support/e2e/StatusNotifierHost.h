// The StatusNotifierItem host of the desktop session (tests/support/sni, run by scripts/with-desktop.sh with
// VANTROP_TRAY=sni): the items registered with its watcher, an item's properties, its menu as the host reads it
// (com.canonical.dbusmenu, after AboutToShow on the root) and menu events sent as a host sends them.
//
//     test::StatusNotifierHost host;
//     const auto item = host.waitForItem(app.pid(), 5s);
//     ASSERT_TRUE(item);
//     const test::StatusNotifierHost::MenuEntry menu = host.menu(*item);
//     const auto* quit = menu.find(u"Quit"_s);
//     ASSERT_TRUE(quit && quit->enabled);
//     host.click(*item, *quit);
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace vantrop::test {

class StatusNotifierHost {
public:
    struct Item {
        QString id; // service + object path, as the watcher lists it
        QString service;
        QString path;
        qint64 pid = 0;
    };

    struct MenuEntry {
        int id = 0;
        QString label; // as sent, '_' marking the mnemonic
        bool enabled = true;
        bool visible = true;
        QString type;           // "standard" or "separator"
        QString toggleType;     // "", "checkmark" or "radio"
        int toggleState = -1;   // 0 off, 1 on, -1 none
        QJsonObject properties; // every property sent
        QList<MenuEntry> children;

        // The label without mnemonic marks.
        QString text() const;
        // Depth first, this entry included, by text().
        const MenuEntry* find(const QString& text) const;
        // The texts of the visible children, separators as "-".
        QStringList texts() const;
    };

    // Whether the session's host answers.
    static bool available();

    QList<Item> items();
    std::optional<Item> waitForItem(qint64 pid, std::chrono::milliseconds timeout);
    // The item's org.kde.StatusNotifierItem properties; empty when it does not answer.
    QJsonObject properties(const Item& item);
    // The whole menu; a root without children when the item has none or does not answer.
    MenuEntry menu(const Item& item);
    // Event "clicked" on the entry; false when it was not delivered.
    bool click(const Item& item, const MenuEntry& entry);
    bool activate(const Item& item, int x = 0, int y = 0);
    bool contextMenu(const Item& item, int x = 0, int y = 0);
};

} // namespace vantrop::test
