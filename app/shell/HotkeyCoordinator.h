// The hot keys: the four feature keys, the grammar key lent to the copy watcher, the recording pause, and the checks
// the settings window shows under each key. The delegate owns it.
#pragma once

#include "capture/HotkeyGesture.h"
#include "platform/x11/HotkeyCenter.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vantrop {

class AppDelegate;

class HotkeyCoordinator : public QObject {
    Q_OBJECT
public:
    explicit HotkeyCoordinator(AppDelegate& app);
    ~HotkeyCoordinator() override;

    // Makes the hot-key centre and registers the keys.
    void startHotkeys();
    // Stops following changes of the quick-translate key.
    void stopHotkeys();
    // The hot-key centre's press handler.
    void onHotkey(platform::HotkeyCenter::Kind kind);
    // (Re)registers the four hot keys; notify: failures also post a notification.
    void registerHotkeys(bool notify);
    // The lent grammar key was pressed.
    void borrowedKeyPressed();
    // The watcher's loan of the grammar key: grabs (on) or releases it; whether it is held (released: true).
    bool borrowKey(bool on);
    // Sets the quick-translate hot key (nullopt: off); nullopt on success, else the text to show. The key is
    // registered before it is stored: a key that cannot be had leaves the previous one in place.
    std::optional<QString> setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture);
    // The text shown under the quick-translate field, or nullopt.
    std::optional<QString> quickTranslateHotkeyProblem();
    // Whether the centre holds the quick-translate key; nullopt without a centre.
    std::optional<bool> isQuickTranslateRegistered() const;
    // Whether the kind's key is ours: registered, or registered when a recording paused the keys.
    bool holdsHotkey(platform::HotkeyCenter::Kind kind) const;
    // The stored text of a kind's hot key.
    QString hotkeyString(platform::HotkeyCenter::Kind kind);
    // Why a kind's stored hot key does not work ("settings.hotkey.bad", ".system", ".taken"); nullopt while registered.
    std::optional<QString> hotkeyProblem(platform::HotkeyCenter::Kind kind);
    // Registers and stores a recorded hot key; nullopt on success, else the text to show (the previous key stays).
    std::optional<QString> setHotkey(const HotkeyGesture& gesture, platform::HotkeyCenter::Kind kind);
    // While a key is recorded (true) no key of ours is grabbed: the four hot keys and the lent grammar key.
    void pauseHotkeys(bool paused);

private:
    std::function<std::optional<QString>(const HotkeyGesture&)> shortcutClashes() const;
    static QString featureName(platform::HotkeyCenter::Kind kind);

    AppDelegate& m_app;
    std::unique_ptr<platform::HotkeyCenter> m_hotkeys;
    // While a key is recorded (every key released): the kinds that were registered when the pause began.
    std::optional<std::set<platform::HotkeyCenter::Kind>> m_pausedHotkeys;
    quint64 m_quickTranslateObserver = 0;
};

} // namespace vantrop
