// What the settings window shows and changes: the account and the form's own switches, with each section and the
// account's deletion box as a child model of its own. Changes go through the host, which stores, saves and applies
// them.
#pragma once

#include "app/settings/AutoPopModel.h"
#include "app/settings/DeleteAccountModel.h"
#include "app/settings/ExplanationModel.h"
#include "app/settings/GeneralModel.h"
#include "app/settings/HotkeysModel.h"
#include "app/settings/LanguagesModel.h"
#include "app/settings/PermissionsModel.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/UsageModel.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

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

// Main thread only. Enumerations reach QML as ints in their declared order.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    // The account; empty when signed out.
    Q_PROPERTY(QString email READ email NOTIFY emailChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY emailChanged FINAL)
    // The sections and parts with models of their own.
    Q_PROPERTY(vantrop::HotkeysModel* hotkeys READ hotkeys CONSTANT FINAL)
    Q_PROPERTY(vantrop::AutoPopModel* autoPopUp READ autoPopUp CONSTANT FINAL)
    Q_PROPERTY(vantrop::DeleteAccountModel* deletion READ deletion CONSTANT FINAL)
    Q_PROPERTY(vantrop::LanguagesModel* languages READ languages CONSTANT FINAL)
    Q_PROPERTY(vantrop::ExplanationModel* explanation READ explanation CONSTANT FINAL)
    Q_PROPERTY(vantrop::PermissionsModel* permissions READ permissions CONSTANT FINAL)
    Q_PROPERTY(vantrop::UsageModel* usage READ usage CONSTANT FINAL)
    Q_PROPERTY(vantrop::GeneralModel* general READ general CONSTANT FINAL)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged FINAL)
    Q_PROPERTY(bool copyCopy READ copyCopy NOTIFY switchesChanged FINAL)
    // The section the window was last asked to show (Section), -1 for none; the view scrolls to it.
    Q_PROPERTY(int section READ section NOTIFY sectionChanged FINAL)
public:
    // The form's sections in their order.
    enum class Section { Language, Usage, Account, Hotkeys, WriteBox, Explanation, Permissions, General };
    Q_ENUM(Section)

    using Hooks = SettingsModelHooks;

    // Refreshes at once, then loads the server's languages. The host must outlive the model.
    explicit SettingsModel(SettingsHost& host, Hooks hooks = {}, QObject* parent = nullptr);
    ~SettingsModel() override;

    QString email() const { return m_email.value_or(QString()); }
    bool signedIn() const { return m_email.has_value(); }
    bool signingOut() const { return m_signingOut; }
    bool copyCopy() const { return m_copyCopy; }

    HotkeysModel* hotkeys() const { return m_hotkeys; }
    AutoPopModel* autoPopUp() const { return m_autoPopUp; }
    DeleteAccountModel* deletion() const { return m_deletion; }
    LanguagesModel* languages() const { return m_languages; }
    ExplanationModel* explanation() const { return m_explanation; }
    PermissionsModel* permissions() const { return m_permissions; }
    UsageModel* usage() const { return m_usage; }
    GeneralModel* general() const { return m_general; }
    int section() const { return m_section; }
    void showSection(std::optional<Section> section);

    // ---- gestures and the window's calls ----
    // Reads every mirrored property again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setCopyCopy(bool on);
    // The account button: the sign-out check while signed in, the sign-in window otherwise.
    Q_INVOKABLE void accountAction();
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void emailChanged();
    void signingOutChanged();
    void switchesChanged();
    void sectionChanged();

private:
    QCoro::Task<> runSignOut();
    void languageDidChange();

    SettingsHost& m_host;
    Hooks m_hooks;
    HotkeysModel* m_hotkeys = nullptr; // children of the model
    AutoPopModel* m_autoPopUp = nullptr;
    DeleteAccountModel* m_deletion = nullptr;
    LanguagesModel* m_languages = nullptr;
    ExplanationModel* m_explanation = nullptr;
    PermissionsModel* m_permissions = nullptr;
    UsageModel* m_usage = nullptr;
    GeneralModel* m_general = nullptr;
    std::optional<QString> m_email;
    bool m_signingOut = false;
    bool m_copyCopy = true;

    quint64 m_languageObserver = 0;
    int m_section = -1;
};

} // namespace vantrop
