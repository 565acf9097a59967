#include "support/QuickViews.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace vantrop;

namespace {

QStringList* g_messages = nullptr;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_messages)
        g_messages->append(message);
}

// The kit's singletons load without a warning in a fresh engine, whichever one a view names first: two singletons of
// one module that each import that module wait on each other, and the engine then leaves one of them half loaded.
TEST(KitModule, ItsSingletonsLoadWithoutACycle)
{
    for (const char* first : {"Metrics.unit", "L.language", "Metrics.fontSize + Ui.L.language.length"}) {
        SCOPED_TRACE(first);
        QStringList messages;
        g_messages = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        {
            QQmlEngine engine;
            prepareEngine(engine);
            QQmlComponent component(&engine);
            component.setData(
                QStringLiteral("import QtQml\nimport Vantrop.Ui as Ui\nQtObject { property var value: Ui.%1 }\n")
                    .arg(QLatin1String(first))
                    .toUtf8(),
                QUrl(QStringLiteral("qrc:/KitModuleTest.qml")));
            const std::unique_ptr<QObject> object(component.create());
            EXPECT_TRUE(object) << component.errorString().toStdString();
            if (object) {
                EXPECT_TRUE(object->property("value").isValid());
            }
        }
        qInstallMessageHandler(previous);
        g_messages = nullptr;
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    }
}

} // namespace
