// The window of the saved toast: placed next to the text that was saved, faded in, held for 5 s in line mode while
// the pointer is outside, faded out, and placed again whenever its content changes size.
#pragma once

#include "app/cards/SavedToastModel.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <functional>
#include <memory>

class QPropertyAnimation;
class QQmlEngine;

namespace vantrop {

class FloatingPanel;

// Main thread only. The shell holds at most one; it closes the toast (close()) before it makes the next. Every
// callback the controller installs checks that the controller still exists.
class SavedToastController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds holdTime{5000};
    static constexpr std::chrono::milliseconds fadeInTime{140};
    static constexpr std::chrono::milliseconds fadeOutTime{220};
    static constexpr qreal gap = 8;

    // Runs `work` after `delay` on the main thread, unless `context` is gone by then.
    using Schedule = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)>;

    struct Hooks {
        Schedule schedule;                  // default: a single-shot timer
        std::function<bool()> reduceMotion; // default: the desktop's setting
    };

    // Builds the model, the panel and its view (the Vantrop.Cards module on `engine`); shows nothing. `source` is
    // the rectangle of the saved text in global logical coordinates. The host must outlive the controller.
    SavedToastController(const SavedEntry& entry, const QRectF& source, CategoryHost& host, QQmlEngine& engine,
                         Hooks hooks = {});
    ~SavedToastController() override;

    SavedToastModel& model() { return *m_model; }
    FloatingPanel* panel() const { return m_panel.get(); }
    bool fading() const { return m_fading; }
    bool holding() const { return m_holding; }

    // Called once when the toast closes.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // Places the toast, fades it in and starts the hold.
    void show();
    // Hides the toast at once; the first call runs onClose.
    void close();
    // The pointer entered (true) or left the toast.
    void hoverChanged(bool inside);

    // The panel's frame of `size` against `source` on the usable area: 8 below the source, else 8 above it (never
    // closer than 8 to the area's top), centred on it and kept 8 inside the area (the right margin wins).
    static QRectF place(QSizeF size, const QRectF& source, const QRectF& usable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void position();
    void scheduleHide();
    void cancelHold();
    void holdExpired();
    void fadeOut();
    void cancelFade();
    void modeChanged(SavedToastModel::Mode mode);
    void scheduleResize();
    void resize();
    void animateOpacity(qreal to, std::chrono::milliseconds duration, std::function<void()> done = {});
    bool reduceMotion() const;

    std::unique_ptr<SavedToastModel> m_model;
    std::unique_ptr<FloatingPanel> m_panel;
    QRectF m_source;
    Hooks m_hooks;
    quint64 m_holdNumber = 0; // a scheduled hold runs only while this is unchanged
    bool m_holding = false;
    bool m_fading = false;
    bool m_hovering = false;
    bool m_resizePending = false;
    bool m_closed = false;
    QPointer<QPropertyAnimation> m_animation;
    std::function<void()> m_onClose;
};

} // namespace vantrop
