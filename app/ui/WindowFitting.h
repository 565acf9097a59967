// The plain windows of the application (sign-in, onboarding, settings, help): titled, closable, sized to their
// content.
#pragma once

#include <QQuickView>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;

namespace vantrop {

// A top-level window (titled, closable, neither resizable nor minimisable) showing the QML file with the given
// initial properties; its root item follows the window's size. QML errors are logged by count only.
std::unique_ptr<QQuickView> makeDialogWindow(QQmlEngine& engine, const QUrl& source, const QVariantMap& properties);

// Fixes the window's size to its root item's implicit size; with `centre`, centres it on its screen's available
// area.
void fitWindowToRoot(QQuickView& window, bool centre);

// Runs `closed` after each close event the window accepts (its close button, Alt+F4, QWindow::close()), while
// `context` lives.
void whenClosed(QWindow& window, QObject* context, std::function<void()> closed);

} // namespace vantrop
