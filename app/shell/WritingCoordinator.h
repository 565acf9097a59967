// The writing flow: the writing box, made on first use with the shell's closures, and the auto pop-up with its
// one-time consent, its per-application entries and the status menu's part. The delegate owns it.
#pragma once

#include "app/shell/StatusCommand.h"
#include "app/shell/StatusMenuState.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxController.h"
#include "core/foundation/AppSettings.h"
#include "platform/x11/DesktopWindows.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>
#include <optional>

namespace vantrop {

class AppDelegate;
class AutoPopConsent;

class WritingCoordinator : public QObject {
    Q_OBJECT
public:
    explicit WritingCoordinator(AppDelegate& app);
    ~WritingCoordinator() override;

    // The writing box, made on first use; over the front application unless withoutTarget, at the pointer.
    WriteBoxController& writeBoxController();
    void openWriteBox(bool withoutTarget);
    // The auto pop-up's expand: the text as the box's draft, the box (re)opened for that application at the point.
    void expandIntoWriteBox(const QString& text, const platform::RunningApplication& app, QPointF at);
    bool writeBoxIsOpen() const;
    WriteBoxController* writeBox() const; // null before first use (tests)
    // Puts the text on the clipboard as this application's own write.
    void copyOwnText(const QString& text);

    // The auto pop-up controller, made at start-up where there is a GUI.
    void startAutoPop();
    AutoPopController* autoPop() const;
    // Sets the auto pop-up mode, asking for the one-time consent first (a modal box of ours, the application
    // brought forward); true when the auto pop-up is on afterwards. A refused consent changes nothing.
    QCoro::Task<bool> confirmAutoPop(AutoPopMode mode);
    // One settings update of an application's auto pop-up entry (made with `name` when missing; a kept entry keeps
    // its name); nullopt leaves that switch as it is. Not saved.
    void updateAutoPopApp(const QString& id, const QString& name, std::optional<bool> enabled,
                          std::optional<bool> nativeToo);
    // One application's auto pop-up switches, saved and applied.
    void setAutoPopApp(const QString& id, const QString& name, bool enabled, bool nativeToo);
    // Which kinds of text start the auto pop-up, written together and saved.
    void setAutoPopKinds(bool native, bool mixed, bool english);
    void refreshAutoPop(); // the controller reads the mode again
    void runAutoPopCommand(const StatusCommand& command);
    // The status menu's auto pop-up part.
    AutoPopMenu autoPopMenu() const;
    // The consent window while it is open (tests).
    AutoPopConsent* autoPopConsent() const;
    // The name of another application as its .desktop file gives it, else its WM_CLASS.
    QString displayName(const platform::RunningApplication& app) const;
    // The consent window, the auto pop-up and the writing box go (before the engine that draws them).
    void stop();

private:
    // The closures the writing box and the auto pop-up share.
    WriteBoxServices writeServices();
    QCoro::Task<bool> askAutoPopConsent();
    QCoro::Task<> switchAutoPopApp(QString id, QString name, bool on);
    std::optional<AutoPopMenu::App> frontAutoPopApp() const;

    AppDelegate& m_app;
    std::unique_ptr<WriteBoxController> m_writeBox;
    std::unique_ptr<AutoPopController> m_autoPop;
    QPointer<AutoPopConsent> m_autoPopConsent; // the open consent window
};

} // namespace vantrop
