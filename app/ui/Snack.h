// Short messages in a pill that floats near a place on the screen for 2.6 seconds.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <functional>

class QQmlEngine;

namespace vantrop {

// One per process, owned by the shell, main thread only. The pill never takes focus, never activates the
// application and lets clicks through to the windows below it.
class Snack : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds holdTime{2600};
    static constexpr std::chrono::milliseconds fadeIn{140};
    static constexpr std::chrono::milliseconds fadeOut{220};

    // Runs `work` after `delay` on the main thread, unless `context` is gone by then.
    using Schedule = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)>;

    // Pills are built from the Vantrop.Ui module on `engine`, which prepareEngine() has set up.
    explicit Snack(QQmlEngine& engine, Schedule schedule = {}, QObject* parent = nullptr);
    ~Snack() override;

    // Replaces any pill at once (no fade) with one for `text`, placed by place() near `anchor` (global logical
    // coordinates) on the usable area of the screen under the anchor's bottom centre.
    void show(const QString& text, const QRectF& anchor);
    // Removes the current pill at once and cancels its pending hide.
    void hide();

    // The pill window on screen, or null.
    QQuickView* panel() const { return m_panel; }

    // The pill's frame of `size`: centred 8 below the anchor, above it (8 over its top edge) when it would come
    // closer than 8 to the usable area's bottom, then kept 8 inside the area on every side (when it does not fit,
    // the right edge wins horizontally and the top edge vertically).
    static QRectF place(QSizeF size, const QRectF& anchor, const QRectF& usable);

private:
    void runHide(QPointer<QQuickView> panel, bool reduceMotion);

    QQmlEngine& m_engine;
    Schedule m_schedule;
    QPointer<QQuickView> m_panel;
    quint64 m_shown = 0; // the number of the current pill; a hide scheduled for an older one finds it changed
};

} // namespace vantrop
