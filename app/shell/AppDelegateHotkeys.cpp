// The application delegate's hot keys: which are registered, what a press does, how a refusal is told, and the
// grammar key lent to the pasteboard watcher.
#include "app/desktop/HotkeySettings.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/DesktopIntegration.h"

#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

// Ctrl+G, lent to the watcher for the grammar check after a copy.
const HotkeyGesture borrowedGesture(HotkeyModifiers::command, 5);

// Gives the fixed, untranslated names used in the conflict log lines; featureName gives the
// localised text for the same kinds. A value outside the listed cases yields a null string.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::screenshot:
        return QStringLiteral("screenshot");
    case Kind::clipboard:
        return QStringLiteral("clipboard");
    case Kind::writeBox:
        return QStringLiteral("writeBox");
    case Kind::quickTranslate:
        return QStringLiteral("quickTranslate");
    }
    return {};
}

// The poster and the observer both take the name from here, so the two cannot drift apart. The
// string is built on the first call and then shared by reference.
const QString& quickTranslateHotkeyDidChange()
{
    static const QString name = QStringLiteral("VantropQuickTranslateHotkeyDidChange");
    return name;
}

} // namespace

// Sets up the key centre, its borrowed-key callback and the settings observer, then makes the
// first registration. The centre has to exist before that last step, because registerHotkeys
// returns at once while m_hotkeys is null.
void AppDelegate::startHotkeys()
{
    // The callbacks below may be called after the delegate is gone. A QPointer turns null when its
    // object is destroyed, so each callback checks it before use.
    QPointer<AppDelegate> weak(this);
    m_hotkeys = std::make_unique<platform::HotkeyCenter>(
        [weak](Kind kind) {
            if (weak)
                weak->onHotkey(kind);
        },
        m_options.capture.hotkeys);
    m_hotkeys->setOnBorrowedPress([weak] {
        if (weak)
            weak->borrowedKeyPressed();
    });
    m_quickTranslateObserver = NotificationCenter::defaultCenter().addObserver(
        quickTranslateHotkeyDidChange(), NotificationCenter::Queue::main, [weak](const Notification&) {
            // Passes false because setQuickTranslateHotkey already returns its refusal to the
            // caller; a tray notice would tell the user twice.
            if (weak)
                weak->registerHotkeys(false);
        });
    // The first registration is the one that tells the user about refused keys, since no caller is
    // waiting for an answer.
    registerHotkeys(true);
}

QString AppDelegate::featureName(Kind kind)
{
    switch (kind) {
    case Kind::screenshot:
        return L::text(QStringLiteral("feature.screenshot"));
    case Kind::clipboard:
        return L::text(QStringLiteral("feature.clipboard"));
    case Kind::writeBox:
        return L::text(QStringLiteral("feature.writeBox"));
    case Kind::quickTranslate:
        return L::text(QStringLiteral("feature.quickTranslate"));
    }
    return {};
}

// Returns a checker that maps a gesture to the readable name of the system shortcut it collides
// with, or to nullopt when it is free. A function supplied in m_options replaces the desktop
// lookup entirely.
std::function<std::optional<QString>(const HotkeyGesture&)> AppDelegate::shortcutClashes() const
{
    if (m_options.systemShortcutName)
        return m_options.systemShortcutName;
    // The desktop's tables are read once for all the checks of one call.
    auto shortcuts = std::make_shared<SystemShortcutMap>(systemShortcutMap(*platform::makeDesktopShortcuts()));
    // The lambda owns a share of the table, so the table outlives this call and copies of the
    // returned function do not duplicate it.
    return [shortcuts](const HotkeyGesture& gesture) -> std::optional<QString> {
        const std::optional<ShortcutName> name = gesture.clashName(*shortcuts);
        if (!name)
            return std::nullopt;
        return localisedShortcutName(*name);
    };
}

// Runs the feature behind a pressed key. The clipboard case starts captureSelection as a task on
// the main thread, so this method returns without waiting for its result.
void AppDelegate::onHotkey(Kind kind)
{
    switch (kind) {
    case Kind::screenshot:
        startScreenshot(0, nullptr);
        break;
    case Kind::writeBox:
        openWriteBox(false);
        break;
    case Kind::clipboard:
        spawnOnMain(this, [this] { return captureSelection(); });
        break;
    case Kind::quickTranslate:
        quickTranslate();
        break;
    }
}

// Brings the registered keys in line with the stored settings, one kind at a time, so a refused
// key does not stop the rest. The notify flag governs only the tray notice; refusals are logged
// either way.
void AppDelegate::registerHotkeys(bool notify)
{
    if (!m_hotkeys)
        return;
    const AppSettings settings = m_settings->settings();
    const auto clashes = shortcutClashes();
    for (const Kind kind : platform::HotkeyCenter::allKinds) {
        const QString stored = storedHotkey(settings, kind);
        // An empty or blank quick translate setting means the key is switched off, so it is
        // released rather than reported as invalid. The other kinds have no such off state here
        // and go on to parsing.
        if (kind == Kind::quickTranslate && stored.trimmed().isEmpty()) {
            m_hotkeys->unregisterKey(kind);
            continue;
        }
        const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
        // Unreadable text is only logged, even when notify is true, and whatever the centre holds
        // for this kind is left as it was.
        if (!gesture) {
            Log::warn(QStringLiteral("hotkey.invalid"), featureName(kind));
            continue;
        }
        const std::optional<QString> shortcut = clashes(*gesture);
        // The clash test comes first, so a key the system uses is never handed to registerKey.
        // Getting past this line means either a named system clash or a refusal by the centre, and
        // shortcut tells which.
        if (!shortcut && m_hotkeys->registerKey(kind, gesture->keyCode, gesture->modifiers.rawValue))
            continue;
        Log::warn(QStringLiteral("hotkey.conflict"), kindName(kind) + QLatin1Char(' ') + gesture->description());
        if (!notify)
            continue;
        L::Args args{{QStringLiteral("feature"), featureName(kind)}, {QStringLiteral("hotkey"), gesture->label()}};
        if (shortcut) {
            args.insert(QStringLiteral("shortcut"), *shortcut);
            // The bool parameter hides the method of the same name, hence the explicit this.
            this->notify(L::text(QStringLiteral("tray.hotkeySystem"), args));
        } else {
            this->notify(L::text(QStringLiteral("tray.hotkeyTaken"), args));
        }
    }
}

// Borrowing and giving back pass the same key code and modifiers, with on choosing the direction.
// Before startHotkeys has run there is no centre, and the answer is false.
bool AppDelegate::borrowKey(bool on)
{
    if (!m_hotkeys)
        return false;
    return m_hotkeys->borrowKey(on, borrowedGesture.keyCode, borrowedGesture.modifiers.rawValue);
}

void AppDelegate::borrowedKeyPressed()
{
    if (!m_watcher)
        return;
    // useGrammarKey is asked even when no onGrammar hook is set, because it stands first in the
    // condition. The hook runs only if the press was accepted at this moment.
    if (m_watcher->gestures().useGrammarKey(std::chrono::steady_clock::now()) && m_watcher->hooks().onGrammar)
        m_watcher->hooks().onGrammar();
    // These two steps follow every press that reaches a watcher, accepted or not, so the key's
    // state is brought up to date and the next poll is set at the fast interval.
    m_watcher->updateGrammarKey();
    m_watcher->schedulePoll(PasteboardWatcher::fastInterval);
}

// Has three answers: nullopt means there is no key centre yet, which callers must not read as a
// failed registration.
std::optional<bool> AppDelegate::isQuickTranslateRegistered() const
{
    if (!m_hotkeys)
        return std::nullopt;
    return holdsHotkey(Kind::quickTranslate);
}

bool AppDelegate::holdsHotkey(Kind kind) const
{
    if (!m_hotkeys)
        return false;
    // While m_pausedHotkeys is set, that set decides and the centre is not asked, so a key in it
    // still counts as held during the pause.
    return m_pausedHotkeys ? m_pausedHotkeys->contains(kind) : m_hotkeys->isRegistered(kind);
}

// Returns nullopt on success, otherwise the text to show. Without a gesture the key is turned off:
// the checks are skipped, an empty value is stored, and the posted change makes registerHotkeys
// release the key.
std::optional<QString> AppDelegate::setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture)
{
    if (gesture) {
        if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
            return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
        if (!m_hotkeys)
            return L::text(QStringLiteral("settings.hotkey.unavailable"));
        // Registered before it is stored: a key another client holds must not replace the working one.
        if (!m_hotkeys->registerKey(Kind::quickTranslate, gesture->keyCode, gesture->modifiers.rawValue)) {
            Log::warn(QStringLiteral("hotkey.conflict"),
                      kindName(Kind::quickTranslate) + QLatin1Char(' ') + gesture->description());
            // Nothing has been stored yet, so this pass still reads the former setting.
            registerHotkeys(false); // the previous key comes back
            return L::text(QStringLiteral("settings.hotkey.takenNamed"),
                           {{QStringLiteral("hotkey"), gesture->label()}});
        }
    }
    const QString stored = gesture ? gesture->description() : QString();
    m_settings->update([&](AppSettings& settings) { settings.quickTranslateHotkey = stored; });
    m_settings->save();
    Log::info(QStringLiteral("hotkey.set"),
              QStringLiteral("quickTranslate ") + (gesture ? stored : QStringLiteral("off")));
    // Posted after the update, because the observer registers from the stored settings and would
    // otherwise pick up the old key.
    NotificationCenter::defaultCenter().post(quickTranslateHotkeyDidChange());
    spawnOnMain(this, [this] { return refreshStatus(); });
    return std::nullopt;
}

// Works out the current problem from the stored setting without changing anything. The tests run
// from unreadable text, through a system clash, to a key that is not held.
std::optional<QString> AppDelegate::quickTranslateHotkeyProblem()
{
    const QString stored = m_settings->settings().quickTranslateHotkey;
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    if (!gesture)
        return L::text(QStringLiteral("settings.hotkey.bad"));
    if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    const std::optional<bool> registered = isQuickTranslateRegistered();
    // Only a definite false is reported as taken. With no key centre the value is nullopt, and no
    // problem is claimed.
    if (!registered || *registered)
        return std::nullopt;
    return L::text(QStringLiteral("settings.hotkey.taken"));
}

} // namespace vantrop
