// The key filter of a hot-key recording: while it lives, every key press of the application goes to the model
// being recorded for, as the design's key code and modifier flags, and reaches no view.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtGlobal>

#include <functional>
#include <optional>

class QKeyEvent;

namespace vantrop {

class HotkeyRecorder : public QObject {
public:
    // A press: the design key code of the key's level-0 symbol in the current layout (std::nullopt for a key
    // outside the key table), and HotkeyModifiers' event flags of Ctrl (command), Shift, Alt (option) and
    // Super (control).
    using Press = std::function<void(std::optional<quint32> keyCode, quint64 flags)>;

    // Installs itself on the application object. With a window, also grabs the keyboard for it while it lives, so
    // that a key another client holds as its hot key still reaches the recording.
    explicit HotkeyRecorder(Press press, QWindow* window = nullptr);
    ~HotkeyRecorder() override;
    HotkeyRecorder(const HotkeyRecorder&) = delete;
    HotkeyRecorder& operator=(const HotkeyRecorder&) = delete;

    // The key code and flags of one key event, as a press would report them.
    static std::pair<std::optional<quint32>, quint64> decode(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Press m_press;
    QPointer<QWindow> m_window;
    bool m_grabbed = false;
};

} // namespace vantrop
