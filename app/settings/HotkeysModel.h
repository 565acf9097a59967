// The hot-key section of the settings window: the stored keys as shown, the recording of a field and the status
// line under each field.
#pragma once

#include "app/settings/FormWords.h"
#include "app/settings/SettingsHost.h"
#include "core/foundation/AppSettings.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vantrop {

class HotkeyRecorder;

// Main thread only. Fields are the hot-key centre's kinds (their raw values in QML: 1 screenshot, 2 clipboard,
// 3 writeBox, 4 quickTranslate; 0 is none).
class HotkeysModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings model")
    // Hot keys as a Linux user reads them ("Ctrl+Shift+1"); a stored text that does not parse is shown unchanged.
    Q_PROPERTY(QString screenshotHotkey READ screenshotHotkey NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString clipboardHotkey READ clipboardHotkey NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString writeBoxHotkey READ writeBoxHotkey NOTIFY hotkeysChanged FINAL)
    // Empty when switched off.
    Q_PROPERTY(QString quickTranslateHotkey READ quickTranslateHotkey NOTIFY hotkeysChanged FINAL)
    // The field being recorded (a kind's raw value), 0 when idle.
    Q_PROPERTY(int recording READ recording NOTIFY recordingChanged FINAL)
    // Changes whenever a hot-key status line may read differently (hotkeyStatus()).
    Q_PROPERTY(int hotkeyRevision READ hotkeyRevision NOTIFY hotkeyStatusChanged FINAL)
public:
    // A status line's kind: a neutral note, a problem, a success.
    enum class Status { Note, Problem, Ok };
    Q_ENUM(Status)

    using Kind = platform::HotkeyCenter::Kind;
    // Installs the key filter of a recording.
    using MakeRecorder = std::function<std::unique_ptr<HotkeyRecorder>()>;

    // makeRecorder empty: the application-wide filter of HotkeyRecorder; refresh reads the settings again after a
    // change. The host must outlive the section.
    HotkeysModel(SettingsHost& host, MakeRecorder makeRecorder, std::function<void()> refresh, QObject* parent);
    ~HotkeysModel() override;

    QString screenshotHotkey() const { return m_screenshotHotkey; }
    QString clipboardHotkey() const { return m_clipboardHotkey; }
    QString writeBoxHotkey() const { return m_writeBoxHotkey; }
    QString quickTranslateHotkey() const { return m_quickTranslateHotkey; }
    int recording() const { return m_recording ? static_cast<int>(*m_recording) : 0; }
    std::optional<Kind> recordingKind() const { return m_recording; }
    int hotkeyRevision() const { return m_hotkeyRevision; }

    // Mirrors the stored keys; the host's view of them may have changed with them.
    void update(const AppSettings& s);

    Q_INVOKABLE void startRecording(int kind);
    Q_INVOKABLE void endRecording();
    // The status line under a field: {text, status (Status)}; an empty map shows no line.
    Q_INVOKABLE QVariantMap hotkeyStatus(int kind) const;
    // One key press while recording: a design key code and event flags (HotkeyModifiers' flag bits); std::nullopt
    // keyCode for a key with no place in the key table.
    void recordKey(std::optional<quint32> keyCode, quint64 flags);

Q_SIGNALS:
    void hotkeysChanged();
    void recordingChanged();
    void hotkeyStatusChanged();

private:
    void setProblem(Kind kind, settings::Words problem);

    SettingsHost& m_host;
    MakeRecorder m_makeRecorder;
    std::function<void()> m_refresh;
    QString m_screenshotHotkey;
    QString m_clipboardHotkey;
    QString m_writeBoxHotkey;
    QString m_quickTranslateHotkey;
    std::map<Kind, settings::Words> m_hotkeyProblem;
    std::optional<Kind> m_recording;
    std::unique_ptr<HotkeyRecorder> m_recorder;
    int m_hotkeyRevision = 0;
};

} // namespace vantrop
