// The writing flow: the writing box and the auto pop-up.
#include "app/shell/WritingCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/PasteBackCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/SharedDesktop.h"
#include "app/shell/StatusCoordinator.h"
#include "app/shell/WindowsCoordinator.h"

#include "app/desktop/AppIdentity.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/ui/Screens.h"
#include "app/writebox/AutoPopConsent.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxController.h"
#include "core/foundation/Async.h"
#include "core/foundation/Clock.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/writing/WriteService.h"
#include "platform/atspi/FieldReader.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/session/AccessibilitySwitch.h"
#include "platform/x11/ActiveWindowWatch.h"
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace vantrop {

// Runs two helpers that work over other applications: a writing box made on first need and an auto
// pop-up made at start-up, both built from the closures of writeServices. The pop-up reaches the
// box through closures that expand a text into it or ask whether it is open. A mode change goes
// through confirmAutoPop, which obtains consent, stores and saves the mode, then refreshes the
// controller, the settings window and the status. Per-application changes go through
// updateAutoPopApp, which leaves saving to its caller. The coroutines hold a QPointer to this
// object, since it may be gone when they resume.
WritingCoordinator::WritingCoordinator(AppDelegate& app) : m_app(app) {}

WritingCoordinator::~WritingCoordinator() = default;

// The consent window is deleted at once, not later, and its destroyed signal answers a waiting
// askAutoPopConsent with false. With no window open the pointer is null and the delete does
// nothing. The pop-up goes before the box because its closures lead to the box.
void WritingCoordinator::stop()
{
    delete m_autoPopConsent.data();
    m_autoPop.reset();
    m_writeBox.reset();
}

// Without a clipboard nothing happens, not even the note to the watcher. The note follows setText,
// so it refers to a write that has been made.
void WritingCoordinator::copyOwnText(const QString& text)
{
    if (!m_app.desktop().clipboard())
        return;
    m_app.desktop().clipboard()->setText(text);
    if (m_app.desktop().watcher())
        m_app.desktop().watcher()->noteOwnWrite();
}

// Builds a fresh set on each call. Most closures look their target up through m_app when they run,
// while the writer and the defaults are taken here as plain addresses, so both must already exist
// now and outlive the controller that receives them.
WriteBoxServices WritingCoordinator::writeServices()
{
    // The delegate outlives every controller it hands these to.
    WriteBoxServices services;
    WriteService* writer = &m_app.services().writer();
    services.write = [writer](QString text, WriteMode mode, WriteScene scene) {
        return writer->write(std::move(text), mode, scene);
    };
    services.copyText = [this](const QString& text) { copyOwnText(text); };
    services.snack = [this](const QString& message, const QRectF& near) { m_app.saves().showSnack(message, near); };
    services.announce = [this](const SaveResult& result, const QString& message, const QRectF& near) {
        m_app.saves().announceSave(result, message, near);
    };
    services.login = [this] { m_app.windowsFlow().showLoginWindow(std::nullopt); };
    services.signedIn = [this] { return m_app.stores().api().isSignedIn(); };
    services.noteOwnWrite = [this] {
        if (m_app.desktop().watcher())
            m_app.desktop().watcher()->noteOwnWrite();
    };
    services.grammarNotes = [this] { return &m_app.services().grammarNotes(); };
    services.saveTerm = [this](QString term, QString meaning) {
        return m_app.saves().saveToLibrary(std::move(term), std::move(meaning), std::nullopt);
    };
    services.pasteInto = [this](QString text, platform::RunningApplication target) {
        return m_app.capture().pasteBackFlow().writeInto(std::move(text), std::move(target));
    };
    services.defaults = &m_app.stores().defaults();
    return services;
}

// The reference stays valid only until stop() destroys the box, so callers should ask again and
// not keep it.
WriteBoxController& WritingCoordinator::writeBoxController()
{
    if (!m_writeBox)
        m_writeBox = std::make_unique<WriteBoxController>(writeServices(), m_app.engine());
    return *m_writeBox;
}

// The box may open without a target even when one is wanted, because otherFrontApplication can
// itself return nullopt.
void WritingCoordinator::openWriteBox(bool withoutTarget)
{
    const std::optional<platform::RunningApplication> target =
        withoutTarget ? std::nullopt : m_app.capture().otherFrontApplication();
    writeBoxController().open(target, QCursor::pos());
}

void WritingCoordinator::expandIntoWriteBox(const QString& text, const platform::RunningApplication& app, QPointF at)
{
    // The order matters: an open box is closed first, then the draft is set, then the box opens.
    // Set before the close, the draft would be exposed to whatever closing does with the box's
    // text.
    WriteBoxController& box = writeBoxController();
    if (box.isOpen())
        box.close();
    box.setDraft(WriteBoxController::Draft{text, QDateTime::currentDateTimeUtc()});
    box.open(app, at);
}

// Tests the pointer and does not go through writeBoxController(), so that merely asking does not
// create a box.
bool WritingCoordinator::writeBoxIsOpen() const
{
    return m_writeBox && m_writeBox->isOpen();
}

WriteBoxController* WritingCoordinator::writeBox() const
{
    return m_writeBox.get();
}

void WritingCoordinator::startAutoPop()
{
    // The card is a window: a process without a GUI (tests of the flows) has no auto pop-up.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // The pop-up takes its own services type, so the shared closures are copied over one by one;
    // those that only the pop-up needs are added after them.
    const WriteBoxServices shared = writeServices();
    AutoPopServices services;
    services.settings = &m_app.stores().settings();
    services.write = shared.write;
    services.copyText = shared.copyText;
    services.snack = shared.snack;
    services.announce = shared.announce;
    services.login = shared.login;
    services.signedIn = shared.signedIn;
    services.noteOwnWrite = shared.noteOwnWrite;
    services.grammarNotes = shared.grammarNotes;
    services.saveTerm = shared.saveTerm;
    // The delegate outlives the controller.
    services.expandInto = [this](const QString& text, const platform::RunningApplication& app, QPointF at) {
        expandIntoWriteBox(text, app, at);
    };
    services.analyze = [this](const QString& text, std::optional<QString> app) {
        m_app.capture().analyzeInSidebar(text, app);
    };
    services.quickSave = [this](QString text) { return m_app.saves().quickSave(std::move(text)); };
    services.writeBoxOpen = [this] { return writeBoxIsOpen(); };
    // The desktop's parts are read once, here, so they must be set up before this call.
    services.fields = m_app.desktop().fields();
    services.windows = m_app.desktop().windows();
    services.keyboard = m_app.desktop().keyboard();
    services.hotkeys = m_app.options().capture.hotkeys;
    // A factory given in the options wins; the X11 one is used only when none was given.
    if (!services.hotkeys)
        services.hotkeys = [](platform::GlobalHotkeys::PressHandler handler) {
            return platform::makeX11GlobalHotkeys(std::move(handler));
        };
    services.pasteBack = m_app.desktop().pasteBack();
    // A borrowed pointer: the desktop keeps ownership, so the clipboard must outlive the
    // controller.
    services.clipboard = m_app.desktop().clipboard().get();
    services.identities = m_app.desktop().identities();
    // When the options supply their own windows, the X11 watch is not made, since it would report
    // on the real desktop and not on the supplied windows.
    if (!m_app.options().capture.windows)
        services.activeWindowWatch = platform::makeX11ActiveWindowWatch();
    // The card and the engine come with the first card shown: the start-up makes no window.
    m_autoPop =
        std::make_unique<AutoPopController>(std::move(services), [this]() -> QQmlEngine& { return m_app.engine(); });
    // refreshStatus is a coroutine, so the signal handler starts it through spawnOnMain and does
    // not wait for it.
    connect(m_autoPop.get(), &AutoPopController::problemChanged, this,
            [this] { spawnOnMain(this, [this] { return m_app.status().refreshStatus(); }); });
}

// Suspends until the window is answered or destroyed. Both handlers hold the same answer, so a
// window that goes away unanswered counts as a refusal and does not leave the caller waiting for
// good.
QCoro::Task<bool> WritingCoordinator::askAutoPopConsent()
{
    if (m_autoPopConsent) {
        // One window at a time: a second ask brings the open one forward and counts as not agreed.
        m_autoPopConsent->present();
        co_return false;
    }
    auto* consent = new AutoPopConsent(m_app.engine());
    m_autoPopConsent = consent;
    OneShot<bool> answer;
    connect(consent, &AutoPopConsent::answered, this, [this, answer, consent](bool agreed) mutable {
        // Clearing the pointer now, before the delayed deletion, lets a new ask open a new window
        // at once. The comparison keeps an old window from clearing the pointer to a newer one.
        if (m_autoPopConsent == consent)
            m_autoPopConsent = nullptr; // answered: no longer open
        answer.setValue(agreed);
        // The window is still emitting its signal here, so it must not be deleted directly.
        consent->deleteLater();
    });
    // The context is qApp and not this, so the answer still comes when the coordinator is
    // destroyed first. After a normal answer this also fires, following deleteLater, and its false
    // must not replace the first value.
    connect(consent, &QObject::destroyed, qApp, [answer]() mutable { answer.setValue(false); });
    // The application comes forward with its window, so the answer is given to it and not to the window behind.
    consent->present();
    const bool agreed = co_await answer;
    co_return agreed;
}

// Switching off never asks, and an earlier agreement is not asked for again. The result tells
// whether the mode is on, not whether the accessibility bus could be enabled.
QCoro::Task<bool> WritingCoordinator::confirmAutoPop(AutoPopMode mode)
{
    // The coordinator may be destroyed while the consent is awaited; after that no member may be
    // touched.
    QPointer<WritingCoordinator> self(this);
    if (mode != AutoPopMode::off && !m_app.stores().settings().settings().autoPopAgreed) {
        const bool agreed = co_await askAutoPopConsent();
        if (!self)
            co_return false;
        // A refusal reports the stored mode, not the requested one: with off stored and chosen
        // requested the result is false, but with a mode other than off stored it is true.
        if (!agreed)
            co_return m_app.stores().settings().settings().autoPop != AutoPopMode::off;
        // Recorded only in memory here; the save below writes the agreement and the new mode
        // together.
        m_app.stores().settings().update([](AppSettings& settings) { settings.autoPopAgreed = true; });
    }
    m_app.stores().settings().update([mode](AppSettings& settings) { settings.autoPop = mode; });
    m_app.stores().settings().save();
    Log::info(QStringLiteral("autopop.mode"), rawValue(mode));
    // The fields are read through the accessibility bus: it is turned on each time the auto pop-up is while it is
    // off; the user is told when the bus refuses.
    if (mode != AutoPopMode::off && m_app.desktop().fields() && !m_app.desktop().fields()->isAccessibilityEnabled() &&
        !platform::setAccessibilityEnabled(true))
        m_app.notify(L::text(QStringLiteral("writeBox.auto.accessibilityOff")));
    // Comes after the attempt to enable the bus, so the controller rereads the mode with that
    // attempt already made. A refusal by the bus does not take the stored mode back.
    refreshAutoPop();
    if (m_app.windows().settingsChanged)
        m_app.windows().settingsChanged();
    spawnOnMain(this, [this] { return m_app.status().refreshStatus(); });
    co_return mode != AutoPopMode::off;
}

void WritingCoordinator::updateAutoPopApp(const QString& id, const QString& name, std::optional<bool> enabled,
                                          std::optional<bool> nativeToo)
{
    m_app.stores().settings().update([&](AppSettings& settings) {
        // value() returns a copy, so the changes reach the settings only through the insert below.
        // An entry is therefore created for an unknown id even if both switches are nullopt.
        AutoPopApp entry = settings.autoPopApps.value(id, AutoPopApp{name, std::nullopt, false, std::nullopt, {}});
        if (enabled)
            entry.enabled = *enabled;
        if (nativeToo)
            entry.nativeToo = *nativeToo;
        settings.autoPopApps.insert(id, entry);
    });
}

void WritingCoordinator::setAutoPopKinds(bool native, bool mixed, bool english)
{
    m_app.stores().settings().update([&](AppSettings& settings) {
        settings.autoPopNative = native;
        settings.autoPopMixed = mixed;
        settings.autoPopEnglish = english;
    });
    m_app.stores().settings().save();
}

// Does nothing where startAutoPop made no controller; the settings are still stored by the
// callers.
void WritingCoordinator::refreshAutoPop()
{
    if (m_autoPop)
        m_autoPop->refresh();
}

// The strings are taken by value because the coroutine uses them after it may have been suspended.
// Example: with the mode off, turning an application on first requests the chosen mode; on a
// refusal its entry stays untouched. Turning one off goes straight to the entry.
QCoro::Task<> WritingCoordinator::switchAutoPopApp(QString id, QString name, bool on)
{
    QPointer<WritingCoordinator> self(this);
    // Turning an application on while the auto pop-up is off turns it on for the chosen ones, with consent.
    if (on && m_app.stores().settings().settings().autoPop == AutoPopMode::off) {
        const bool agreed = co_await confirmAutoPop(AutoPopMode::chosen);
        if (!self || !agreed)
            co_return;
    }
    updateAutoPopApp(id, name, on, std::nullopt);
    m_app.stores().settings().save();
    refreshAutoPop();
    if (m_app.windows().settingsChanged)
        m_app.windows().settingsChanged();
    co_await m_app.status().refreshStatus();
}

void WritingCoordinator::runAutoPopCommand(const StatusCommand& command)
{
    switch (command.kind) {
    case StatusCommand::Kind::autoPopMode:
        spawnOnMain(this, [this, mode = command.mode] { return confirmAutoPop(mode); });
        break;
    case StatusCommand::Kind::autoPopApp:
        // The command is captured by copy, as the reference may no longer be valid when the task
        // runs.
        spawnOnMain(this, [this, command] { return switchAutoPopApp(command.appId, command.appName, command.on); });
        break;
    case StatusCommand::Kind::autoPopNativeToo:
        // Passing nullopt for enabled keeps the application's on or off state; only the other
        // switch changes, and no consent is asked.
        updateAutoPopApp(command.appId, command.appName, std::nullopt, command.on);
        m_app.stores().settings().save();
        if (m_app.windows().settingsChanged)
            m_app.windows().settingsChanged();
        spawnOnMain(this, [this] { return m_app.status().refreshStatus(); });
        break;
    default:
        break;
    }
}

AutoPopController* WritingCoordinator::autoPop() const
{
    return m_autoPop.get();
}

AutoPopConsent* WritingCoordinator::autoPopConsent() const
{
    return m_autoPopConsent.data();
}

// Falls back to the window's own name when there is no identity lookup, when it finds nothing, or
// when it finds an empty name. The result can still be empty.
QString WritingCoordinator::displayName(const platform::RunningApplication& app) const
{
    if (!m_app.desktop().identities())
        return app.name;
    m_app.desktop().identities()->prune(); // a process id that comes back belongs to another program
    const std::optional<AppIdentity> identity = m_app.desktop().identities()->identify(app);
    return identity && !identity->name.isEmpty() ? identity->name : app.name;
}

std::optional<AutoPopMenu::App> WritingCoordinator::frontAutoPopApp() const
{
    if (!m_app.desktop().windows())
        return std::nullopt;
    const std::optional<platform::RunningApplication> front = m_app.desktop().windows()->activeApplication();
    // The identity is the key of the settings entry, so an application without one cannot be
    // offered. A pid of 0 is not compared, and this application itself is left out.
    if (!front || front->identity.isEmpty() || (front->pid != 0 && front->pid == QCoreApplication::applicationPid()))
        return std::nullopt;
    // A local copy, so the lookups below and the iterator refer to one unchanging state.
    const AppSettings settings = m_app.stores().settings().settings();
    AutoPopMenu::App app;
    app.id = front->identity;
    app.name = displayName(*front);
    if (app.name.isEmpty())
        app.name = front->identity;
    // Asked of the settings as a whole and not of the entry, so an application without an entry
    // gets an answer too.
    app.on = settings.autoPopEnabled(app.id);
    // Without an entry, both fields keep the defaults of AutoPopMenu::App.
    if (const auto entry = settings.autoPopApps.constFind(app.id); entry != settings.autoPopApps.cend()) {
        app.nativeToo = entry->nativeToo;
        app.readable = entry->readable;
    }
    return app;
}

AutoPopMenu WritingCoordinator::autoPopMenu() const
{
    const AppSettings settings = m_app.stores().settings().settings();
    AutoPopMenu menu;
    menu.mode = settings.autoPop;
    menu.nativeName = nativeLanguageLabel(settings.nativeLanguage);
    // Where no controller was made, no problem is reported, even if the stored mode is on.
    menu.problem = m_autoPop ? m_autoPop->problem() : std::nullopt;
    menu.app = frontAutoPopApp();
    return menu;
}

// Sets both switches outright and leaves the mode alone: unlike switchAutoPopApp, it asks for no
// consent and does not turn the auto pop-up on.
void WritingCoordinator::setAutoPopApp(const QString& id, const QString& name, bool enabled, bool nativeToo)
{
    updateAutoPopApp(id, name, enabled, nativeToo);
    m_app.stores().settings().save();
    refreshAutoPop();
    if (m_app.windows().settingsChanged)
        m_app.windows().settingsChanged();
}
} // namespace vantrop
