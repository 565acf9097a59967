// The bare tray application the start-up benchmark and the desktop tests compare against: a QApplication with a
// QSystemTrayIcon and a menu of a few actions, nothing else. "Quit" ends it; the other actions print their name.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x2f, 0x6f, 0xd6));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(2, 2, 28, 28);
    }

    QMenu menu;
    for (const char* name : {"Open", "Preferences", "About"}) {
        QObject::connect(menu.addAction(QString::fromLatin1(name)), &QAction::triggered, [name] {
            std::printf("triggered %s\n", name);
            std::fflush(stdout);
        });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("Quit")), &QAction::triggered, &app, &QApplication::quit);

    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(QStringLiteral("Bare tray"));
    tray.setContextMenu(&menu);
    QObject::connect(&tray, &QSystemTrayIcon::activated, [](QSystemTrayIcon::ActivationReason reason) {
        std::printf("activated %d\n", int(reason));
        std::fflush(stdout);
    });
    tray.show();
    return app.exec();
}
