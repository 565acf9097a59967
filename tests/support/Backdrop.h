#pragma once
// A plain window of one colour to show a panel over, and the screen's pixels of a rectangle, for tests that read back
// what the X server shows.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>

namespace vantrop::test {

class Backdrop : public QRasterWindow {
public:
    explicit Backdrop(QColor colour) : m_colour(colour)
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setProperty("_q_showWithoutActivating", true);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), m_colour); }

private:
    QColor m_colour;
};

inline QImage screenPixels(QRect rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

} // namespace vantrop::test
