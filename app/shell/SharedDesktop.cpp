/*
 * Builds the desktop objects in separate steps and lends them out through the getters. startInput
 * has to run first, because startPasteBack and startWatcher dereference the clipboard and keyboard
 * it sets. startSpeech depends on none of these, but keeps pointers to the settings store and the
 * voice client. The members are declared with each user after what it uses, so destruction in
 * reverse order takes the watcher, the paste-back and the speech object before the things they
 * refer to.
 */
#include "app/shell/SharedDesktop.h"

#include "app/desktop/AppIdentity.h"
#include "app/ui/Speech.h"
#include "capture/CopyGestures.h"
#include "core/foundation/SettingsStore.h"
#include "core/language/TtsClient.h"
#include "platform/atspi/FieldReader.h"
#include "platform/speech/AudioOutput.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Clipboard.h"

#include <chrono>

namespace vantrop {

namespace {

// The X server's default auto-repeat delay, for a keyboard whose own cannot be read. A second copy press shorter
// than the delay cannot be a held key.
constexpr std::chrono::milliseconds defaultKeyRepeatDelay{660};

} // namespace

SharedDesktop::SharedDesktop() = default;

// Defined here and not in the header, because the unique_ptr members need the complete types that
// the header only declares.
SharedDesktop::~SharedDesktop() = default;

void SharedDesktop::startInput(std::shared_ptr<platform::Clipboard> clipboard,
                               std::shared_ptr<platform::Keyboard> keyboard,
                               std::shared_ptr<platform::DesktopWindows> windows,
                               std::shared_ptr<platform::FieldReader> fields, std::shared_ptr<AppIdentities> identities)
{
    m_clipboard = clipboard ? clipboard : std::shared_ptr<platform::Clipboard>(platform::makeX11Clipboard());
    m_keyboard = keyboard ? keyboard : std::shared_ptr<platform::Keyboard>(platform::makeX11Keyboard());
    m_desktopWindows = windows ? windows : std::shared_ptr<platform::DesktopWindows>(platform::makeX11DesktopWindows());
    m_fields = fields ? fields : std::shared_ptr<platform::FieldReader>(platform::makeAtspiFieldReader());
    m_identities = identities;
    if (!m_identities) {
        AppIdentities::Hooks identityHooks;
        // Needs m_desktopWindows, so the windows are set above. Identities handed in by the caller
        // keep their own hooks and get none of these.
        identityHooks.windowAlive = AppIdentities::windowsAliveIn(m_desktopWindows);
        identityHooks.versionsInBackground = true;
        m_identities = std::make_shared<AppIdentities>(std::move(identityHooks));
    }
}

void SharedDesktop::startPasteBack(PasteBack::Hooks hooks)
{
    m_pasteBack =
        std::make_unique<PasteBack>(*m_clipboard, *m_keyboard, *m_desktopWindows, *m_fields, std::move(hooks));
}

void SharedDesktop::startSpeech(ApiClient& api, SettingsStore& settings,
                                std::function<void(QString reason)> cloudFailed)
{
    m_synthesizer = platform::makeEspeakSynthesizer();
    m_audio = platform::makeQtAudioOutput();
    m_tts = std::make_unique<TtsClient>(api);
    m_speech = std::make_unique<Speech>(m_synthesizer.get(), m_audio.get());
    SettingsStore* store = &settings;
    TtsClient* tts = m_tts.get();
    // The voice is looked up at each call, so a changed setting takes effect without building the
    // speech object again.
    m_speech->voice = [store] { return store->settings().speechVoice; };
    m_speech->synthesize = [tts](QString text, QString voice) {
        return tts->synthesize(std::move(text), std::move(voice));
    };
    m_speech->cloudFailed = std::move(cloudFailed);
}

void SharedDesktop::startWatcher(PasteboardWatcher::Hooks hooks)
{
    // A keyboard that reports 500 ms is timed by 500 ms; one that reports nothing gets 660 ms. The
    // gestures are made before the watcher, which is given a reference to them.
    m_copyGestures = std::make_unique<CopyGestures>(DoubleCopyDetector(), GrammarKeyLoan(),
                                                    m_keyboard->repeatDelay().value_or(defaultKeyRepeatDelay));
    m_watcher = std::make_unique<PasteboardWatcher>(*m_clipboard, *m_keyboard, *m_copyGestures, std::move(hooks));
}

} // namespace vantrop
