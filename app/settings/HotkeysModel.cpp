/*
 * Records hot keys for the settings window and words the status line under each field. Starting a
 * recording pauses the global keys and installs a key filter, which hands each press to
 * recordKey(). That ends the recording first, then rejects the press, clears the field or passes
 * the new gesture to the host, and reads the settings again once the host was asked. Problems of
 * the last attempt are kept per field and take precedence over what the host reports. The global
 * keys stay paused exactly as long as a field is being recorded.
 */
#include "app/settings/HotkeysModel.h"

#include "app/desktop/HotkeySettings.h"
#include "app/settings/HotkeyRecorder.h"
#include "core/foundation/Assign.h"
#include "core/foundation/L.h"
#include "core/foundation/SettingsStore.h"

#include <QPointer>

namespace vantrop {

using settings::given;
using settings::Words;

namespace {

QString shownHotkey(const QString& stored)
{
    if (const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored))
        return gesture->label();
    return stored;
}

QVariantMap status(const QString& text, HotkeysModel::Status kind)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("status"), static_cast<int>(kind)}};
}

// Masks out any other bits in the event flags, so a press counts as plain when none of these four
// is held.
constexpr quint64 modifierFlags = HotkeyModifiers::commandFlag | HotkeyModifiers::shiftFlag |
                                  HotkeyModifiers::optionFlag | HotkeyModifiers::controlFlag;
constexpr quint32 escapeKey = 53;
constexpr quint32 deleteKey = 51;
constexpr quint32 forwardDeleteKey = 117;

} // namespace

HotkeysModel::HotkeysModel(SettingsHost& host, MakeRecorder makeRecorder, std::function<void()> refresh,
                           QObject* parent)
    : QObject(parent), m_host(host), m_makeRecorder(std::move(makeRecorder)), m_refresh(std::move(refresh))
{}

// Does the work of endRecording() without its signals, since the object is already being
// destroyed.
HotkeysModel::~HotkeysModel()
{
    // A section that goes away while it records gives the global keys back.
    if (m_recording) {
        m_recording.reset();
        m_recorder.reset();
        m_host.pauseHotkeys(false);
    }
}

void HotkeysModel::update(const AppSettings& s)
{
    // The results are joined with |= rather than ||, which would stop at the first change and
    // leave the later fields stale.
    bool hotkeys = assign(m_screenshotHotkey, shownHotkey(s.screenshotHotkey));
    hotkeys |= assign(m_clipboardHotkey, shownHotkey(s.clipboardHotkey));
    hotkeys |= assign(m_writeBoxHotkey, shownHotkey(s.writeBoxHotkey));
    const QString quick = s.quickTranslateHotkey.trimmed().isEmpty() ? QString() : shownHotkey(s.quickTranslateHotkey);
    hotkeys |= assign(m_quickTranslateHotkey, quick);
    if (hotkeys)
        Q_EMIT hotkeysChanged();
    // Raised even when no shown key changed, because the status lines also depend on the host's
    // registration state.
    ++m_hotkeyRevision;
    Q_EMIT hotkeyStatusChanged();
}

void HotkeysModel::startRecording(int kind)
{
    // A number that is no kind returns before endRecording(), so a recording already running goes
    // on.
    const std::optional<Kind> field = platform::HotkeyCenter::kindFromRaw(static_cast<quint32>(kind));
    if (!field)
        return;
    endRecording();
    m_recording = field;
    setProblem(*field, {});
    m_host.pauseHotkeys(true);
    if (m_makeRecorder) {
        m_recorder = m_makeRecorder();
    } else {
        // The filter's callback can still be on the stack after this model is gone, hence the
        // guarded pointer.
        QPointer<HotkeysModel> self(this);
        m_recorder = std::make_unique<HotkeyRecorder>([self](std::optional<quint32> keyCode, quint64 flags) {
            if (self)
                self->recordKey(keyCode, flags);
        });
    }
    Q_EMIT recordingChanged();
    Q_EMIT hotkeyStatusChanged();
}

void HotkeysModel::endRecording()
{
    if (!m_recording)
        return;
    // m_recording is emptied first, so recording() already reads 0 when the signals go out. When
    // called from a key press, this destroys the filter that is delivering it; the filter calls a
    // copy of its callback for that reason.
    m_recording.reset();
    m_recorder.reset();
    m_host.pauseHotkeys(false);
    Q_EMIT recordingChanged();
    Q_EMIT hotkeyStatusChanged();
}

void HotkeysModel::setProblem(Kind kind, Words problem)
{
    if (problem)
        m_hotkeyProblem[kind] = std::move(problem);
    else
        m_hotkeyProblem.erase(kind);
    ++m_hotkeyRevision;
    Q_EMIT hotkeyStatusChanged();
}

void HotkeysModel::recordKey(std::optional<quint32> keyCode, quint64 flags)
{
    if (!m_recording)
        return;
    // Copied, because endRecording() empties m_recording and the field is still needed afterwards.
    const Kind field = *m_recording;
    const bool plain = (flags & modifierFlags) == 0;
    // Only plain Escape cancels, leaving the stored key as it was; with a modifier held it is
    // treated like other keys.
    if (plain && keyCode == escapeKey) {
        endRecording();
        return;
    }
    // Quick translation is the one field that can be switched off, so plain Delete keys clear it
    // here; in the other fields they go on as an ordinary gesture.
    if (plain && field == Kind::quickTranslate && (keyCode == deleteKey || keyCode == forwardDeleteKey)) {
        endRecording();
        setProblem(field, given(m_host.setQuickTranslateHotkey(std::nullopt)));
        m_refresh();
        return;
    }
    std::optional<HotkeyGesture> gesture;
    // The range check comes before the narrowing cast: 65589 would otherwise be cut to 53 and pass
    // for Escape's code.
    if (keyCode && *keyCode <= 0xffff)
        gesture = HotkeyGesture::fromEvent(static_cast<quint16>(*keyCode), flags);
    endRecording();
    if (!gesture) {
        // Kept as a function rather than a finished text, so the words are looked up when they are
        // needed.
        setProblem(field, [] { return L::text(QStringLiteral("settings.hotkey.invalid")); });
        return;
    }
    const AppSettings s = m_host.settings().settings();
    for (const Kind other : platform::HotkeyCenter::allKinds) {
        if (other == field)
            continue;
        // Gestures are compared, not texts, so two spellings of one key still clash. A stored text
        // that does not parse clashes with nothing. On a clash the host is not called and the old
        // key stays.
        const std::optional<HotkeyGesture> stored = HotkeyGesture::parse(storedHotkey(s, other));
        if (stored && *stored == *gesture) {
            setProblem(field, [] { return L::text(QStringLiteral("settings.hotkey.duplicate")); });
            return;
        }
    }
    const std::optional<QString> problem =
        field == Kind::quickTranslate ? m_host.setQuickTranslateHotkey(*gesture) : m_host.setHotkey(*gesture, field);
    setProblem(field, given(problem));
    m_refresh();
}

QVariantMap HotkeysModel::hotkeyStatus(int kind) const
{
    const std::optional<Kind> field = platform::HotkeyCenter::kindFromRaw(static_cast<quint32>(kind));
    if (!field)
        return {};
    // The stored problem wins until setProblem() clears it, which happens when a new recording
    // starts or a later attempt succeeds.
    if (const auto problem = m_hotkeyProblem.find(*field); problem != m_hotkeyProblem.end())
        return status(problem->second(), Status::Problem);
    if (*field == Kind::quickTranslate) {
        if (m_recording == Kind::quickTranslate)
            return status(L::text(QStringLiteral("settings.hotkey.recording.clear")), Status::Note);
        if (m_quickTranslateHotkey.isEmpty())
            return status(L::text(QStringLiteral("settings.hotkey.off")), Status::Note);
        const HotkeyCheck check = m_host.quickTranslateHotkeyProblem();
        // While the host cannot tell yet, no line is shown rather than a premature success.
        if (!check.known)
            return {};
        if (check.problem)
            return status(*check.problem, Status::Problem);
        return status(L::text(QStringLiteral("settings.hotkey.registered")), Status::Ok);
    }
    if (const std::optional<QString> problem = m_host.hotkeyProblem(*field))
        return status(*problem, Status::Problem);
    return status(L::text(QStringLiteral("settings.hotkey.registered")), Status::Ok);
}
} // namespace vantrop
