#include "app/settings/HotkeyRecorder.h"

#include "capture/HotkeyModifiers.h"
#include "platform/x11/PressedKey.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace vantrop {

HotkeyRecorder::HotkeyRecorder(Press press, QWindow* window) : m_press(std::move(press)), m_window(window)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (m_window)
        m_grabbed = m_window->setKeyboardGrabEnabled(true);
}

HotkeyRecorder::~HotkeyRecorder()
{
    if (m_window && m_grabbed)
        m_window->setKeyboardGrabEnabled(false);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

std::pair<std::optional<quint32>, quint64> HotkeyRecorder::decode(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    quint64 flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= HotkeyModifiers::commandFlag;
    if (modifiers & Qt::ShiftModifier)
        flags |= HotkeyModifiers::shiftFlag;
    if (modifiers & Qt::AltModifier)
        flags |= HotkeyModifiers::optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= HotkeyModifiers::controlFlag;
    std::optional<quint32> keyCode;
    if (event.nativeScanCode() != 0)
        keyCode = platform::keyCodeOfPress(event.nativeScanCode(), event.nativeModifiers());
    if (!keyCode && event.nativeVirtualKey() != 0)
        keyCode = platform::keyCodeForKeysym(event.nativeVirtualKey());
    return {keyCode, flags};
}

bool HotkeyRecorder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Consumed so that no shortcut fires; the press itself follows.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Modifier keys alone are part of the gesture being held, not a press of their own.
        switch (key->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            break;
        }
        // The application object sees the event for every receiver on its way; it is taken at the window.
        if (!watched->isWindowType())
            return true;
        const auto [code, flags] = decode(*key);
        const Press press = m_press; // the press may end the recording and destroy this filter
        press(code, flags);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vantrop
