// Views of QML snippets for view tests: the Vantrop.Ui module on one engine, the software renderer, no display
// needed beyond the offscreen platform.
//
//   test::QuickViews views;
//   auto view = views.show(u"import Vantrop.Ui as Ui\nUi.VanButton { text: \"Save\" }"_qs);
//   QObject* button = view->rootObject();
//   QImage picture = view->grabWindow();
#pragma once

#include "app/ui/UiModule.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace vantrop::test {

class QuickViews {
public:
    QuickViews()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        prepareEngine(m_engine);
        // Drawn in an interface face with a real semibold, as desktops have, when installed (fonts-inter).
        if (QFontDatabase::hasFamily(QStringLiteral("Inter"))) {
            QFont font(QStringLiteral("Inter"));
            font.setPointSizeF(QGuiApplication::font().pointSizeF());
            QGuiApplication::setFont(font);
        }
    }

    QQmlEngine& engine() { return m_engine; }

    // A shown view whose root is the snippet's root item, sized to it; null (and a failed test) on QML errors.
    std::unique_ptr<QQuickView> show(const QString& qml, const QVariantMap& properties = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("View%1.qml").arg(++m_count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(qml.toUtf8());
        file.close();
        auto view = std::make_unique<QQuickView>(&m_engine, nullptr);
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->setInitialProperties(properties);
        view->setSource(QUrl::fromLocalFile(path));
        if (view->status() != QQuickView::Ready || !view->rootObject()) {
            for (const QQmlError& error : view->errors())
                ADD_FAILURE() << error.toString().toStdString();
            return nullptr;
        }
        view->show();
        return view;
    }

    // A shown view and the objects its properties point at, which live as long as the view and go after it.
    struct Kept {
        std::shared_ptr<void> objects;
        std::unique_ptr<QQuickView> view;
    };
    // show() over `objects`, kept with the view; the view is null (and the test failed) on QML errors.
    std::shared_ptr<Kept> showOver(std::shared_ptr<void> objects, const QString& qml,
                                   const QVariantMap& properties = {})
    {
        auto kept = std::make_shared<Kept>();
        kept->objects = std::move(objects);
        kept->view = show(qml, properties);
        return kept;
    }

private:
    QQmlEngine m_engine;
    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace vantrop::test
