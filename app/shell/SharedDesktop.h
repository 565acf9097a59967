// The desktop objects the capture flow and the writing side share: the clipboard, the keyboard, the desktop's windows,
// the fields of other applications, the paste-back, the copy gestures and their watcher, speech, and the names of
// other applications. Each is null until the capture side starts.
#pragma once

#include "app/desktop/PasteBack.h"
#include "app/desktop/PasteboardWatcher.h"

#include <functional>
#include <memory>

#include <QString>

namespace vantrop {

class ApiClient;
class AppIdentities;
class CopyGestures;
class SettingsStore;
class Speech;
class TtsClient;

namespace platform {
class AudioOutput;
class Clipboard;
class DesktopWindows;
class FieldReader;
class Keyboard;
class SpeechSynthesizer;
} // namespace platform

class SharedDesktop {
public:
    SharedDesktop();
    ~SharedDesktop();
    SharedDesktop(const SharedDesktop&) = delete;
    SharedDesktop& operator=(const SharedDesktop&) = delete;

    // The clipboard, keyboard, windows, fields and identities: the given ones, else the X11 and AT-SPI ones.
    void startInput(std::shared_ptr<platform::Clipboard> clipboard, std::shared_ptr<platform::Keyboard> keyboard,
                    std::shared_ptr<platform::DesktopWindows> windows, std::shared_ptr<platform::FieldReader> fields,
                    std::shared_ptr<AppIdentities> identities);
    void startPasteBack(PasteBack::Hooks hooks);
    // The speech engines and the cloud voice; `cloudFailed` hears why the cloud voice fell back.
    void startSpeech(ApiClient& api, SettingsStore& settings, std::function<void(QString reason)> cloudFailed);
    // The copy gestures, timed by the keyboard's repeat delay, and their watcher.
    void startWatcher(PasteboardWatcher::Hooks hooks);

    const std::shared_ptr<platform::Clipboard>& clipboard() const { return m_clipboard; }
    const std::shared_ptr<platform::Keyboard>& keyboard() const { return m_keyboard; }
    const std::shared_ptr<platform::DesktopWindows>& windows() const { return m_desktopWindows; }
    const std::shared_ptr<platform::FieldReader>& fields() const { return m_fields; }
    PasteBack* pasteBack() const { return m_pasteBack.get(); }
    PasteboardWatcher* watcher() const { return m_watcher.get(); }
    Speech* speech() const { return m_speech.get(); }
    const std::shared_ptr<AppIdentities>& identities() const { return m_identities; }

private:
    std::shared_ptr<platform::Clipboard> m_clipboard;
    std::shared_ptr<platform::Keyboard> m_keyboard;
    std::shared_ptr<platform::DesktopWindows> m_desktopWindows;
    std::shared_ptr<platform::FieldReader> m_fields;
    std::unique_ptr<PasteBack> m_pasteBack;
    std::unique_ptr<CopyGestures> m_copyGestures;
    std::unique_ptr<PasteboardWatcher> m_watcher;
    std::unique_ptr<platform::SpeechSynthesizer> m_synthesizer;
    std::unique_ptr<platform::AudioOutput> m_audio;
    std::unique_ptr<TtsClient> m_tts;
    std::unique_ptr<Speech> m_speech;
    std::shared_ptr<AppIdentities> m_identities; // shared with the auto pop-up
};

} // namespace vantrop
