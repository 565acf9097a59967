// The one-time consent to the auto pop-up, asked in a window of the application's own look.
#pragma once

#include <QObject>
#include <QQuickView>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;

namespace vantrop {

// Titled "writeBox.auto.title", as high as its content, centred; nothing is shown until present(). "Turn on" has the
// focus first; Cancel, Escape and closing the window decline. `answered` comes once; the window is closed
// when it comes. Main thread only.
class AutoPopConsent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    explicit AutoPopConsent(QQmlEngine& engine, QObject* parent = nullptr);
    ~AutoPopConsent() override;

    QQuickView& window() { return *m_window; }
    // Shows the window and brings it forward (registered with DockPolicy).
    void present();

    Q_INVOKABLE void agree();
    Q_INVOKABLE void decline();

Q_SIGNALS:
    void answered(bool agreed);

private:
    void answer(bool agreed);

    std::unique_ptr<QQuickView> m_window;
    bool m_answered = false;
};

} // namespace vantrop
