// The application's snack as the user sees it: the text of the pill window on screen.
#pragma once

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QWindow>

#include <optional>

namespace vantrop::test {

// The text of the snack pill that shows now; none while no snack shows.
inline std::optional<QString> snackText()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* view = qobject_cast<QQuickView*>(window);
        if (view && view->isVisible() && (view->flags() & Qt::WindowType_Mask) == Qt::ToolTip && view->rootObject())
            return view->rootObject()->property("text").toString();
    }
    return std::nullopt;
}

} // namespace vantrop::test
