// Looking at views in tests: contact sheets of rendered shots, the controls Tab reaches, controls found and pressed
// by their accessible names as an assistive technology would, and the texts they show.
//
//   QList<test::Shot> shots{{u"login"_qs, view->grabWindow()}};
//   test::sheet(shots, Qt::white, Qt::black, 4).save(folder + u"/signin-light.png"_qs);
//   test::expectTabReachesEveryControl(*view, "login");
//   test::press(view->rootObject(), L::text(u"common.login"_qs));
#pragma once

#include "support/AsyncTestHelpers.h"

#include <QAccessible>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrop::test {

struct Shot {
    QString caption;
    QImage picture;
};

// The shots side by side in rows of `columns` under their captions, on a shade of the appearance's window colour.
inline QImage sheet(const QList<Shot>& shots, const QColor& background, const QColor& ink, int columns)
{
    const int gap = 24;
    const int caption = 22;
    QList<int> rowHeights;
    int width = gap;
    for (int i = 0; i < shots.size(); i += columns) {
        int height = 0;
        int rowWidth = gap;
        for (int k = i; k < std::min<int>(i + columns, shots.size()); ++k) {
            height = std::max(height, shots[k].picture.height());
            rowWidth += shots[k].picture.width() + gap;
        }
        rowHeights.append(height);
        width = std::max(width, rowWidth);
    }
    int total = gap;
    for (const int h : rowHeights)
        total += caption + h + gap;
    QImage result(width, total, QImage::Format_ARGB32_Premultiplied);
    result.fill(background.darker(115));
    QPainter painter(&result);
    painter.setPen(ink);
    int y = gap;
    for (int row = 0; row < rowHeights.size(); ++row) {
        int x = gap;
        for (int k = row * columns; k < std::min<int>((row + 1) * columns, shots.size()); ++k) {
            painter.drawText(QRect(x, y, shots[k].picture.width(), caption - 4), Qt::AlignLeft | Qt::AlignBottom,
                             shots[k].caption);
            painter.drawImage(x, y + caption, shots[k].picture);
            x += shots[k].picture.width() + gap;
        }
        y += caption + rowHeights[row] + gap;
    }
    return result;
}

// The items a Tab press should reach: visible, enabled, taking focus on Tab.
inline QList<QQuickItem*> tabStops(QQuickItem* item)
{
    QList<QQuickItem*> stops;
    if (!item->isVisible() || !item->isEnabled())
        return stops;
    if (item->activeFocusOnTab())
        stops.append(item);
    for (QQuickItem* child : item->childItems())
        stops += tabStops(child);
    return stops;
}

inline QString accessibleName(QQuickItem* item)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The visible control that Tab can reach with the accessible name; null when there is none.
inline QQuickItem* control(QQuickItem* item, const QString& name)
{
    if (!item->isVisible())
        return nullptr;
    if (accessibleName(item) == name && item->activeFocusOnTab())
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = control(child, name))
            return found;
    }
    return nullptr;
}

// Presses the control the way an assistive technology does.
inline bool press(QQuickItem* root, const QString& name)
{
    QQuickItem* item = control(root, name);
    QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions)
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Gives the control the keyboard focus, as a Tab press would.
inline bool focusByName(QQuickItem* root, const QString& name)
{
    QQuickItem* item = control(root, name);
    if (item)
        item->forceActiveFocus(Qt::TabFocusReason);
    return item != nullptr;
}

// The text items (QML Text) shown below the item, in tree order: visible and not transparent.
inline QList<QQuickItem*> shownTexts(QQuickItem* item)
{
    QList<QQuickItem*> found;
    if (!item->isVisible() || item->opacity() <= 0)
        return found;
    if (item->inherits("QQuickText"))
        found.append(item);
    for (QQuickItem* child : item->childItems())
        found += shownTexts(child);
    return found;
}

// The shown text item that shows exactly `text`; null when there is none.
inline QQuickItem* shownText(QQuickItem* root, const QString& text)
{
    for (QQuickItem* item : shownTexts(root))
        if (item->property("text").toString() == text)
            return item;
    return nullptr;
}

// Whether the text item does not show its whole text within its own box: elided, stopped at its line limit, or
// running over its width or height.
inline bool isCut(const QQuickItem* text)
{
    const qreal slack = 0.5;
    return text->property("truncated").toBool() || text->property("contentWidth").toReal() > text->width() + slack ||
           text->property("contentHeight").toReal() > text->height() + slack;
}

// Tabs through the view until the focus comes back; every stop must be reached, carry an accessible name and be
// the item with the focus.
inline void expectTabReachesEveryControl(QQuickView& view, const char* name)
{
    SCOPED_TRACE(name);
    view.requestActivate();
    drainEvents();
    const QList<QQuickItem*> stops = tabStops(view.rootObject());
    if (stops.isEmpty())
        return; // everything is disabled while a request runs
    QSet<QQuickItem*> reached;
    QQuickItem* first = nullptr;
    for (int press = 0; press < 3 * stops.size() + 2; ++press) {
        QTest::keyClick(&view, Qt::Key_Tab);
        QQuickItem* focused = view.activeFocusItem();
        // A text field's focus lands on the field itself.
        if (!focused)
            break;
        if (focused == first)
            break;
        if (!first)
            first = focused;
        reached.insert(focused);
    }
    for (QQuickItem* stop : stops) {
        EXPECT_TRUE(reached.contains(stop))
            << "not reached: " << accessibleName(stop).toStdString() << " (" << stop->metaObject()->className() << ")";
        EXPECT_FALSE(accessibleName(stop).isEmpty()) << stop->metaObject()->className();
    }
}

} // namespace vantrop::test
