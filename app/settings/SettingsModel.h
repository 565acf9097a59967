// What the settings window shows and changes: every user setting, the hot-key recording and the account's
// deletion box. Changes go through the host, which stores, saves and applies them.
#pragma once

#include "app/settings/SettingsHost.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

namespace vantrop {

class HotkeyRecorder;
class SettingsModel;

// The settings model's collaborators besides its host.
struct SettingsModelHooks {
    // The wall clock of the code's resend wait.
    WallClock clock = systemWallClock();
    // The browser confirmation's end brings the window forward.
    std::function<void()> bringForward;
    // The interface language changed (after the change notice).
    std::function<void()> onLanguageChange;
    // Installs the key filter of a recording; empty: the application-wide filter of HotkeyRecorder.
    std::function<std::unique_ptr<HotkeyRecorder>(SettingsModel&)> makeRecorder;
};

// Main thread only. Hot-key fields are the hot-key centre's kinds (their raw values in QML: 1 screenshot,
// 2 clipboard, 3 writeBox, 4 quickTranslate; 0 is none). Enumerations reach QML as ints in their declared order.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    // The account; empty when signed out.
    Q_PROPERTY(QString email READ email NOTIFY emailChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY emailChanged FINAL)
    // Hot keys as a Linux user reads them ("Ctrl+Shift+1"); a stored text that does not parse is shown unchanged.
    Q_PROPERTY(QString screenshotHotkey READ screenshotHotkey NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString clipboardHotkey READ clipboardHotkey NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString writeBoxHotkey READ writeBoxHotkey NOTIFY hotkeysChanged FINAL)
    // Empty when switched off.
    Q_PROPERTY(QString quickTranslateHotkey READ quickTranslateHotkey NOTIFY hotkeysChanged FINAL)
    // "learning" or "work".
    Q_PROPERTY(QString usageMode READ usageMode NOTIFY usageModeChanged FINAL)
    Q_PROPERTY(bool writingStats READ writingStats NOTIFY writingStatsChanged FINAL)
    Q_PROPERTY(bool usageNotSynced READ usageNotSynced NOTIFY usageModeChanged FINAL)
    // "auto" follows the system.
    Q_PROPERTY(QString uiLanguage READ uiLanguage NOTIFY languagesChanged FINAL)
    Q_PROPERTY(QString nativeLanguage READ nativeLanguage NOTIFY languagesChanged FINAL)
    // Interface languages: [{tag, name}], "auto" first.
    Q_PROPERTY(QVariantList uiLanguages READ uiLanguages NOTIFY languagesChanged FINAL)
    // The server's languages: [{tag, name}].
    Q_PROPERTY(QVariantList natives READ natives NOTIFY languagesChanged FINAL)
    // What the native-language picker offers: the stored language first when the server's list lacks it.
    Q_PROPERTY(QVariantList nativeChoices READ nativeChoices NOTIFY languagesChanged FINAL)
    // The confirmation after a native-language change; empty before.
    Q_PROPERTY(QString nativeChanged READ nativeChanged NOTIFY languagesChanged FINAL)
    Q_PROPERTY(QString speechVoice READ speechVoice NOTIFY speechVoiceChanged FINAL)
    // [{id, label}] in the order offered.
    Q_PROPERTY(QVariantList voices READ voices CONSTANT FINAL)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged FINAL)
    // The auto pop-up: mode (AutoPop), the kinds of text and the application rows [{id, name, on, nativeToo,
    // readable (null while not known)}].
    Q_PROPERTY(int autoPop READ autoPop NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(bool autoNative READ autoNative NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(bool autoMixed READ autoMixed NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(bool autoEnglish READ autoEnglish NOTIFY autoPopChanged FINAL)
    Q_PROPERTY(QVariantList autoApps READ autoApps NOTIFY autoAppsChanged FINAL)
    Q_PROPERTY(int autoFound READ autoFound NOTIFY autoAppsChanged FINAL)
    Q_PROPERTY(int autoOn READ autoOn NOTIFY autoAppsChanged FINAL)
    Q_PROPERTY(QString autoAppSearch READ autoAppSearch WRITE setAutoAppSearch NOTIFY autoAppsChanged FINAL)
    // The note under the list; empty for none.
    Q_PROPERTY(QString autoAppsNote READ autoAppsNote NOTIFY autoAppsChanged FINAL)
    // Permissions.
    Q_PROPERTY(bool accessibility READ accessibility NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool screenRecording READ screenRecording NOTIFY permissionsChanged FINAL)
    Q_PROPERTY(bool notifications READ notifications NOTIFY permissionsChanged FINAL)
    // The desktop's notification settings can be opened from here.
    Q_PROPERTY(bool notificationSettings READ notificationSettings NOTIFY permissionsChanged FINAL)
    // The field being recorded (a kind's raw value), 0 when idle.
    Q_PROPERTY(int recording READ recording NOTIFY recordingChanged FINAL)
    // Changes whenever a hot-key status line may read differently (hotkeyStatus()).
    Q_PROPERTY(int hotkeyRevision READ hotkeyRevision NOTIFY hotkeyStatusChanged FINAL)
    Q_PROPERTY(bool copyCopy READ copyCopy NOTIFY switchesChanged FINAL)
    // "low", "medium" or "high" (as stored).
    Q_PROPERTY(QString detail READ detail NOTIFY explanationChanged FINAL)
    // The visible dimensions; "meaning" always among them.
    Q_PROPERTY(QStringList dimensions READ dimensions NOTIFY explanationChanged FINAL)
    // [{key, label}] in display order.
    Q_PROPERTY(QVariantList explainDimensions READ explainDimensions NOTIFY languagesChanged FINAL)
    // The explanation options' push state; empty before the first change.
    Q_PROPERTY(QString syncNote READ syncNote NOTIFY explanationChanged FINAL)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY switchesChanged FINAL)
    // The last start-at-login change failed: the text saying so; empty otherwise.
    Q_PROPERTY(QString launchAtLoginProblem READ launchAtLoginProblem NOTIFY switchesChanged FINAL)
    Q_PROPERTY(bool sidebarOnTop READ sidebarOnTop NOTIFY switchesChanged FINAL)
    // Theme: 0 system, 1 light, 2 dark.
    Q_PROPERTY(int theme READ theme NOTIFY switchesChanged FINAL)
    // The deletion box.
    Q_PROPERTY(bool deleteOpen READ deleteOpen NOTIFY deleteChanged FINAL)
    Q_PROPERTY(DeleteWay deleteWay READ deleteWay NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QStringList deleteProviders READ deleteProviders NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QString deleteCodeLabel READ deleteCodeLabel NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QString deletePassword READ deletePassword WRITE setDeletePassword NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QString deleteCode READ deleteCode WRITE setDeleteCode NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY deleteChanged FINAL)
    Q_PROPERTY(QDateTime codeResendAt READ codeResendAt NOTIFY deleteChanged FINAL)
    // Empty for none.
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY deleteChanged FINAL)
    Q_PROPERTY(bool canConfirmDelete READ canConfirmDelete NOTIFY deleteChanged FINAL)
    // The send-code button, read again every second while a wait runs.
    Q_PROPERTY(QString sendCodeLabel READ sendCodeLabel NOTIFY sendCodeChanged FINAL)
    Q_PROPERTY(bool sendCodeEnabled READ sendCodeEnabled NOTIFY sendCodeChanged FINAL)
    // Cancel of the box: disabled while deleting, except while the browser is awaited.
    Q_PROPERTY(bool cancelDeleteEnabled READ cancelDeleteEnabled NOTIFY deleteChanged FINAL)
    // The section the window was last asked to show (Section), -1 for none; the view scrolls to it.
    Q_PROPERTY(int section READ section NOTIFY sectionChanged FINAL)
public:
    // The form's sections in their order.
    enum class Section { Language, Usage, Account, Hotkeys, WriteBox, Explanation, Permissions, General };
    Q_ENUM(Section)
    enum class DeleteWay { None, Password, Provider, Code };
    Q_ENUM(DeleteWay)
    enum class AutoPop { Off, All, Chosen };
    Q_ENUM(AutoPop)
    enum class Theme { System, Light, Dark };
    Q_ENUM(Theme)
    // A status line's kind: a neutral note, a problem, a success.
    enum class Status { Note, Problem, Ok };
    Q_ENUM(Status)

    using Kind = platform::HotkeyCenter::Kind;

    using Hooks = SettingsModelHooks;

    // Refreshes at once, then loads the server's languages. The host must outlive the model.
    explicit SettingsModel(SettingsHost& host, Hooks hooks = {}, QObject* parent = nullptr);
    ~SettingsModel() override;

    QString email() const { return m_email.value_or(QString()); }
    bool signedIn() const { return m_email.has_value(); }
    QString screenshotHotkey() const { return m_screenshotHotkey; }
    QString clipboardHotkey() const { return m_clipboardHotkey; }
    QString writeBoxHotkey() const { return m_writeBoxHotkey; }
    QString quickTranslateHotkey() const { return m_quickTranslateHotkey; }
    QString usageMode() const { return m_usageMode; }
    bool writingStats() const { return m_writingStats; }
    bool usageNotSynced() const { return m_usageNotSynced; }
    QString uiLanguage() const { return m_uiLanguage; }
    QString nativeLanguage() const { return m_nativeLanguage; }
    QVariantList uiLanguages() const;
    QVariantList natives() const;
    QVariantList nativeChoices() const;
    QString nativeChanged() const { return told(m_nativeChanged); }
    QString speechVoice() const { return m_speechVoice; }
    QVariantList voices() const;
    bool signingOut() const { return m_signingOut; }
    int autoPop() const { return static_cast<int>(m_autoPop); }
    bool autoNative() const { return m_autoNative; }
    bool autoMixed() const { return m_autoMixed; }
    bool autoEnglish() const { return m_autoEnglish; }
    QVariantList autoApps() const;
    int autoFound() const { return m_autoFound; }
    int autoOn() const { return m_autoOn; }
    QString autoAppSearch() const { return m_autoAppSearch; }
    void setAutoAppSearch(const QString& search);
    QString autoAppsNote() const;
    bool accessibility() const { return m_accessibility; }
    bool screenRecording() const { return m_screenRecording; }
    bool notifications() const { return m_notifications; }
    bool notificationSettings() const { return m_notificationSettings; }
    int recording() const { return m_recording ? static_cast<int>(*m_recording) : 0; }
    std::optional<Kind> recordingKind() const { return m_recording; }
    int hotkeyRevision() const { return m_hotkeyRevision; }
    bool copyCopy() const { return m_copyCopy; }
    QString detail() const { return m_detail; }
    QStringList dimensions() const;
    QVariantList explainDimensions() const;
    QString syncNote() const { return told(m_syncNote); }
    bool launchAtLogin() const { return m_launchAtLogin; }
    QString launchAtLoginProblem() const { return told(m_launchAtLoginProblem); }
    bool sidebarOnTop() const { return m_sidebarOnTop; }
    int theme() const { return static_cast<int>(m_theme); }

    bool deleteOpen() const { return m_deleteOpen; }
    DeleteWay deleteWay() const { return m_deleteWay; }
    QStringList deleteProviders() const { return m_deleteProviders; }
    QString deleteCodeLabel() const { return told(m_deleteCodeLabel); }
    QString deletePassword() const { return m_deletePassword; }
    void setDeletePassword(const QString& password);
    QString deleteCode() const { return m_deleteCode; }
    void setDeleteCode(const QString& code);
    bool deleting() const { return m_deleting; }
    bool sendingCode() const { return m_sendingCode; }
    bool codeSent() const { return m_codeSent; }
    QDateTime codeResendAt() const { return m_codeResendAt; }
    QString deleteError() const { return told(m_deleteError); }
    bool waitingForBrowser() const { return m_waitingForBrowser; }
    bool canConfirmDelete() const;
    QString sendCodeLabel() const;
    bool sendCodeEnabled() const;
    bool cancelDeleteEnabled() const { return !m_deleting || m_waitingForBrowser; }
    int section() const { return m_section; }
    void showSection(std::optional<Section> section);

    // The explanation dimensions' keys in display order.
    static const QStringList& dimensionKeys();

    // ---- gestures and the window's calls ----
    // Reads every mirrored property again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setUsageMode(const QString& mode);
    Q_INVOKABLE void setWritingStats(bool on);
    Q_INVOKABLE void setUILanguage(const QString& tag);
    Q_INVOKABLE void setNativeLanguage(const QString& tag);
    Q_INVOKABLE void setSpeechVoice(const QString& voice);
    // The detail level or one dimension changed: stores both and pushes them.
    Q_INVOKABLE void setDetail(const QString& level);
    Q_INVOKABLE void setDimension(const QString& key, bool on);
    Q_INVOKABLE void setCopyCopy(bool on);
    Q_INVOKABLE void setLaunchAtLogin(bool on);
    Q_INVOKABLE void setSidebarOnTop(bool on);
    Q_INVOKABLE void setTheme(int theme);
    Q_INVOKABLE void setAutoPop(int mode);
    Q_INVOKABLE void setAutoPopKinds(bool native, bool mixed, bool english);
    Q_INVOKABLE void setAutoPopApp(const QString& id, bool enabled, bool nativeToo);
    Q_INVOKABLE void enableAccessibility();
    Q_INVOKABLE void showPermissionGuide();
    Q_INVOKABLE void openNotificationSettings();
    // The account button: the sign-out check while signed in, the sign-in window otherwise.
    Q_INVOKABLE void accountAction();
    Q_INVOKABLE void signOut();

    // Hot-key recording.
    Q_INVOKABLE void startRecording(int kind);
    Q_INVOKABLE void endRecording();
    // The status line under a field: {text, status (Status)}; an empty map shows no line.
    Q_INVOKABLE QVariantMap hotkeyStatus(int kind) const;
    // One key press while recording: a design key code and event flags (HotkeyModifiers' flag bits); std::nullopt
    // keyCode for a key with no place in the key table.
    void recordKey(std::optional<quint32> keyCode, quint64 flags);

    // The deletion box.
    Q_INVOKABLE void openDeleteBox();
    Q_INVOKABLE void resetDeleteBox();
    Q_INVOKABLE void sendDeleteCode();
    Q_INVOKABLE bool confirmDelete();
    Q_INVOKABLE void deleteWithProvider(const QString& provider);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void forgotPassword();

Q_SIGNALS:
    void emailChanged();
    void hotkeysChanged();
    void usageModeChanged();
    void writingStatsChanged();
    void languagesChanged();
    void speechVoiceChanged();
    void signingOutChanged();
    void autoPopChanged();
    void autoAppsChanged();
    void permissionsChanged();
    void recordingChanged();
    void hotkeyStatusChanged();
    void switchesChanged();
    void explanationChanged();
    void deleteChanged();
    void sendCodeChanged();
    void sectionChanged();

private:
    // A text of the form, built again in the interface language each time it is read; empty: none.
    using Words = std::function<QString()>;
    static QString told(const Words& words) { return words ? words() : QString(); }
    static Words given(std::optional<QString> text); // a text as it came (the host's), or none

    struct LanguageOptionRow {
        QString tag;
        QString name;
    };

    QCoro::Task<> loadLanguages();
    QCoro::Task<> runUsageMode(QString mode);
    QCoro::Task<> runNative(QString tag);
    QCoro::Task<> runUILanguage(QString tag);
    QCoro::Task<> runExplanation();
    QCoro::Task<> runSignOut();
    QCoro::Task<> runNotifications();
    QCoro::Task<> runOpenDelete(int opening);
    QCoro::Task<> runDelete(AccountDeletion deletion);
    QCoro::Task<> runProvider(QString provider, std::stop_token stop);
    QCoro::Task<> runSendCode();
    void saveExplanation();
    void updateAutoApps();
    void setProblem(Kind kind, Words problem);
    void codeEdited();
    void languageDidChange();
    void updateSendCodeTimer();
    std::chrono::system_clock::time_point now() const { return m_hooks.clock(); }

    SettingsHost& m_host;
    Hooks m_hooks;
    std::optional<QString> m_email;
    QString m_screenshotHotkey;
    QString m_clipboardHotkey;
    QString m_writeBoxHotkey;
    QString m_quickTranslateHotkey;
    QString m_usageMode = UsageModes::learning;
    bool m_writingStats = true;
    bool m_usageNotSynced = false;
    QString m_uiLanguage = QStringLiteral("auto");
    QString m_nativeLanguage;
    QList<LanguageOptionRow> m_natives;
    Words m_nativeChanged;
    QString m_speechVoice = QStringLiteral("female-us-ava");
    bool m_signingOut = false;
    AutoPopMode m_autoPop = AutoPopMode::off;
    bool m_autoNative = false;
    bool m_autoMixed = true;
    bool m_autoEnglish = true;
    QStringList m_autoAppRows;
    QVariantList m_autoApps;
    int m_autoFound = 0;
    int m_autoOn = 0;
    QString m_autoAppSearch;
    AppSettings m_autoSettings;
    std::optional<std::pair<QString, AutoPopMode>> m_autoAppsFor;
    bool m_accessibility = false;
    std::map<Kind, Words> m_hotkeyProblem;
    std::optional<Kind> m_recording;
    std::unique_ptr<HotkeyRecorder> m_recorder;
    int m_hotkeyRevision = 0;
    bool m_copyCopy = true;
    QString m_detail = QStringLiteral("medium");
    QStringList m_dimensions;
    Words m_syncNote;
    bool m_screenRecording = false;
    bool m_notifications = false;
    bool m_notificationSettings = false;
    bool m_launchAtLogin = false;
    Words m_launchAtLoginProblem;
    bool m_sidebarOnTop = false;
    ThemeChoice m_theme = ThemeChoice::system;

    bool m_deleteOpen = false;
    DeleteWay m_deleteWay = DeleteWay::None;
    QStringList m_deleteProviders;
    Words m_deleteCodeLabel;
    QString m_deletePassword;
    QString m_deleteCode;
    bool m_deleting = false;
    bool m_sendingCode = false;
    bool m_codeSent = false;
    QDateTime m_codeResendAt; // invalid: the distant past
    Words m_deleteError;
    bool m_waitingForBrowser = false;
    int m_deleteOpening = 0;
    std::unique_ptr<std::stop_source> m_browser; // the running provider confirmation
    QTimer m_sendCodeTick;
    quint64 m_languageObserver = 0;
    int m_section = -1;
};

} // namespace vantrop
