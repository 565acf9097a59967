// The hot keys: the four feature keys, the lent grammar key and the checks the settings window shows.
#include "app/shell/HotkeyCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/SharedDesktop.h"
#include "app/shell/StatusCoordinator.h"
#include "app/shell/WritingCoordinator.h"

#include "app/desktop/HotkeySettings.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/shell/DesktopIntegration.h"
#include "app/writebox/AutoPopConsent.h"
#include "capture/CopyGestures.h"
#include "capture/HotkeyGesture.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/RawEnum.h"

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

// Ctrl+G, lent to the watcher for the grammar check after a copy.
const HotkeyGesture borrowedGesture(HotkeyModifiers::command, 5);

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

// The name shared by the poster, setQuickTranslateHotkey, and the observer made in startHotkeys.
// As a local static it is built on first use, whatever the order of static initialisation.
const QString& quickTranslateHotkeyDidChange()
{
    static const QString name = QStringLiteral("VantropQuickTranslateHotkeyDidChange");
    return name;
}

// The log word of each kind.
QString logName(Kind kind)
{
    static const std::array<const char*, 4> names{"screenshot", "clipboard", "writeBox", "quickTranslate"};
    // Counts on the kinds being numbered from 1 in the order of the names: 1 gives index 0,
    // "screenshot", and 4 gives index 3, "quickTranslate". A kind outside that range makes at()
    // throw.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(kind) - 1));
}

} // namespace

HotkeyCoordinator::HotkeyCoordinator(AppDelegate& app) : m_app(app) {}

HotkeyCoordinator::~HotkeyCoordinator() = default;

// Ends the listening for quick-translate changes and leaves m_hotkeys as it is. Setting the token
// to 0 makes a second call do nothing.
void HotkeyCoordinator::stopHotkeys()
{
    if (m_quickTranslateObserver) {
        NotificationCenter::defaultCenter().removeObserver(m_quickTranslateObserver);
        m_quickTranslateObserver = 0;
    }
}

// The center has to exist before registerHotkeys, which returns at once without it. Only this
// first registration tells the user about conflicts; later ones pass false, so a key that stays
// taken is not announced again with each change.
void HotkeyCoordinator::startHotkeys()
{
    // The callbacks hold this guarded pointer instead of a bare this; it turns null when the
    // coordinator is destroyed, and a late press or notification then does nothing.
    QPointer<HotkeyCoordinator> weak(this);
    m_hotkeys = std::make_unique<platform::HotkeyCenter>(
        [weak](Kind kind) {
            if (weak)
                weak->onHotkey(kind);
        },
        m_app.options().capture.hotkeys);
    m_hotkeys->setOnBorrowedPress([weak] {
        if (weak)
            weak->borrowedKeyPressed();
    });
    m_quickTranslateObserver = NotificationCenter::defaultCenter().addObserver(
        quickTranslateHotkeyDidChange(), NotificationCenter::Queue::main, [weak](const Notification&) {
            if (weak)
                weak->registerHotkeys(false);
        });
    registerHotkeys(true);
}

QString HotkeyCoordinator::featureName(Kind kind)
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

// Returns a check to run on one or many gestures. A function given in the options replaces the
// desktop lookup entirely. Otherwise copies of the returned function share one snapshot of the
// desktop's shortcuts, so a shortcut changed later is seen only by a check obtained anew.
std::function<std::optional<QString>(const HotkeyGesture&)> HotkeyCoordinator::shortcutClashes() const
{
    if (m_app.options().systemShortcutName)
        return m_app.options().systemShortcutName;
    // The desktop's tables are read once for all the checks of one call.
    auto shortcuts = std::make_shared<SystemShortcutMap>(systemShortcutMap(*platform::makeDesktopShortcuts()));
    return [shortcuts](const HotkeyGesture& gesture) -> std::optional<QString> {
        const std::optional<ShortcutName> name = gesture.clashName(*shortcuts);
        if (!name)
            return std::nullopt;
        return localisedShortcutName(*name);
    };
}

void HotkeyCoordinator::onHotkey(Kind kind)
{
    switch (kind) {
    case Kind::screenshot:
        m_app.capture().screenshots().startScreenshot(0, nullptr);
        break;
    case Kind::writeBox:
        m_app.writing().openWriteBox(false);
        break;
    case Kind::clipboard:
        // The selection capture is a coroutine, so it is spawned on the main thread with this
        // coordinator as its context; the other three cases are plain calls.
        spawnOnMain(this, [this] { return m_app.capture().captureSelection(); });
        break;
    case Kind::quickTranslate:
        m_app.capture().quickTranslate();
        break;
    }
}

// Brings the center in line with the stored settings, one kind at a time; a failure of one kind
// does not stop the rest. Before startHotkeys there is no center and nothing happens.
void HotkeyCoordinator::registerHotkeys(bool notify)
{
    if (!m_hotkeys)
        return;
    const AppSettings settings = m_app.stores().settings().settings();
    const auto clashes = shortcutClashes();
    for (const Kind kind : platform::HotkeyCenter::allKinds) {
        const QString stored = storedHotkey(settings, kind);
        // An empty text means "off" for this kind alone, so its key is released. The other kinds
        // have no such state and go to the parser whatever is stored.
        if (kind == Kind::quickTranslate && stored.trimmed().isEmpty()) {
            m_hotkeys->unregisterKey(kind);
            continue;
        }
        const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
        // A text that cannot be parsed is only logged, even with notify set, and this kind's
        // registration in the center is not touched.
        if (!gesture) {
            Log::warn(QStringLiteral("hotkey.invalid"), featureName(kind));
            continue;
        }
        const std::optional<QString> shortcut = clashes(*gesture);
        // A key the desktop uses is not even requested from the center. A free key that registers
        // ends the turn here; what goes on is either a named clash or a key the center refused.
        if (!shortcut && m_hotkeys->registerKey(kind, gesture->keyCode, gesture->modifiers.rawValue))
            continue;
        Log::warn(QStringLiteral("hotkey.conflict"), kindName(kind) + QLatin1Char(' ') + gesture->description());
        if (!notify)
            continue;
        L::Args args{{QStringLiteral("feature"), featureName(kind)}, {QStringLiteral("hotkey"), gesture->label()}};
        // The two messages differ in what is known: a clash can name the shortcut that holds the
        // key, a refused registration cannot.
        if (shortcut) {
            args.insert(QStringLiteral("shortcut"), *shortcut);
            m_app.notify(L::text(QStringLiteral("tray.hotkeySystem"), args));
        } else {
            m_app.notify(L::text(QStringLiteral("tray.hotkeyTaken"), args));
        }
    }
}

// False without a center, as nothing could be lent. The center gets the same key code and
// modifiers for lending and for taking back.
bool HotkeyCoordinator::borrowKey(bool on)
{
    if (!m_hotkeys)
        return false;
    return m_hotkeys->borrowKey(on, borrowedGesture.keyCode, borrowedGesture.modifiers.rawValue);
}

void HotkeyCoordinator::borrowedKeyPressed()
{
    if (!m_app.desktop().watcher())
        return;
    // The gesture state is asked first, so the press is used up there even when no grammar handler
    // is set. The handler runs only if that state accepts the press at this moment; the key's
    // lending and the next poll are refreshed either way.
    if (m_app.desktop().watcher()->gestures().useGrammarKey(std::chrono::steady_clock::now()) &&
        m_app.desktop().watcher()->hooks().onGrammar)
        m_app.desktop().watcher()->hooks().onGrammar();
    m_app.desktop().watcher()->updateGrammarKey();
    m_app.desktop().watcher()->schedulePoll(PasteboardWatcher::fastInterval);
}

// Three answers: no center yet gives std::nullopt, which quickTranslateHotkeyProblem takes as no
// problem; otherwise it says whether the key is held.
std::optional<bool> HotkeyCoordinator::isQuickTranslateRegistered() const
{
    if (!m_hotkeys)
        return std::nullopt;
    return holdsHotkey(Kind::quickTranslate);
}

// During a pause the center holds no feature keys, so the answer comes from the set kept by
// pauseHotkeys. A screenshot key held before the pause still gives true here, although
// isRegistered would give false.
bool HotkeyCoordinator::holdsHotkey(Kind kind) const
{
    if (!m_hotkeys)
        return false;
    return m_pausedHotkeys ? m_pausedHotkeys->contains(kind) : m_hotkeys->isRegistered(kind);
}

// Returns std::nullopt on success and the message to show on failure. An empty gesture turns the
// key off: the checks are skipped, an empty text is stored, and the notification leads
// registerHotkeys to release the key.
std::optional<QString> HotkeyCoordinator::setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture)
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
            // The settings still hold the old gesture at this point, so registering from them is
            // enough to restore it.
            registerHotkeys(false); // the previous key comes back
            return L::text(QStringLiteral("settings.hotkey.takenNamed"),
                           {{QStringLiteral("hotkey"), gesture->label()}});
        }
    }
    const QString stored = gesture ? gesture->description() : QString();
    m_app.stores().settings().update([&](AppSettings& settings) { settings.quickTranslateHotkey = stored; });
    m_app.stores().settings().save();
    Log::info(QStringLiteral("hotkey.set"),
              QStringLiteral("quickTranslate ") + (gesture ? stored : QStringLiteral("off")));
    // Posted only after the update, because the observer registers from the stored settings and
    // would otherwise read the old key.
    NotificationCenter::defaultCenter().post(quickTranslateHotkeyDidChange());
    spawnOnMain(this, [this] { return m_app.status().refreshStatus(); });
    return std::nullopt;
}

// The order decides the message: off is no problem, then unreadable text, then a desktop clash,
// then a key not held. A clash is reported even while the key is registered.
std::optional<QString> HotkeyCoordinator::quickTranslateHotkeyProblem()
{
    const QString stored = m_app.stores().settings().settings().quickTranslateHotkey;
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    if (!gesture)
        return L::text(QStringLiteral("settings.hotkey.bad"));
    if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    const std::optional<bool> registered = isQuickTranslateRegistered();
    if (!registered || *registered)
        return std::nullopt;
    return L::text(QStringLiteral("settings.hotkey.taken"));
}

QString HotkeyCoordinator::hotkeyString(Kind kind)
{
    return storedHotkey(m_app.stores().settings().settings(), kind);
}

// Unlike the quick-translate check, a held key ends the matter before the desktop's shortcuts are
// read. Without a center nothing is held, so a readable key without a clash is reported as taken.
std::optional<QString> HotkeyCoordinator::hotkeyProblem(Kind kind)
{
    if (holdsHotkey(kind))
        return std::nullopt;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(hotkeyString(kind));
    if (!gesture)
        return L::text(QStringLiteral("settings.hotkey.bad"));
    if (const std::optional<QString> shortcut = shortcutClashes()(*gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    return L::text(QStringLiteral("settings.hotkey.taken"));
}

// Quick translate goes its own way because its change is announced by notification. For the others
// the new key is registered first and stored after, so a refused key leaves the settings
// unchanged.
std::optional<QString> HotkeyCoordinator::setHotkey(const HotkeyGesture& gesture, Kind kind)
{
    if (kind == Kind::quickTranslate)
        return setQuickTranslateHotkey(gesture);
    if (const std::optional<QString> shortcut = shortcutClashes()(gesture))
        return L::text(QStringLiteral("settings.hotkey.system"), {{QStringLiteral("shortcut"), *shortcut}});
    if (!m_hotkeys)
        return L::text(QStringLiteral("settings.hotkey.unavailable"));
    if (!m_hotkeys->registerKey(kind, gesture.keyCode, gesture.modifiers.rawValue)) {
        Log::warn(QStringLiteral("hotkey.conflict"), logName(kind) + QLatin1Char(' ') + gesture.description());
        // Nothing has been stored yet, so the settings still name the previous key; the user hears
        // of the failure through the returned message, not through a notification.
        registerHotkeys(false); // the previous key of this kind comes back
        return L::text(QStringLiteral("settings.hotkey.takenNamed"), {{QStringLiteral("hotkey"), gesture.label()}});
    }
    const QString stored = gesture.description();
    m_app.stores().settings().update([&](AppSettings& settings) {
        switch (kind) {
        case Kind::screenshot:
            settings.screenshotHotkey = stored;
            break;
        case Kind::clipboard:
            settings.clipboardHotkey = stored;
            break;
        case Kind::writeBox:
            settings.writeBoxHotkey = stored;
            break;
        // Not reached, since this kind returned at the top; the case keeps the switch complete.
        case Kind::quickTranslate:
            break;
        }
    });
    m_app.stores().settings().save();
    Log::info(QStringLiteral("hotkey.set"), logName(kind) + QLatin1Char(' ') + stored);
    spawnOnMain(this, [this] { return m_app.status().refreshStatusMenu(); });
    return std::nullopt;
}

// Used around the recording of a new key. Both directions may be called without a center: the key
// steps then do nothing, while the pop-up's keys are still paused or resumed.
void HotkeyCoordinator::pauseHotkeys(bool paused)
{
    if (paused) {
        // Nothing of ours answers a key while one is recorded: the feature keys, the lent grammar key. A released
        // key is not a taken one: the checks answer as before the pause.
        if (m_hotkeys && !m_pausedHotkeys) {
            std::set<Kind> held;
            for (const Kind kind : platform::HotkeyCenter::allKinds)
                if (m_hotkeys->isRegistered(kind))
                    held.insert(kind);
            m_pausedHotkeys = std::move(held);
        }
        // Must come after the set is taken, as the center no longer knows afterwards which keys
        // were held.
        if (m_hotkeys)
            m_hotkeys->unregisterAll();
        borrowKey(false);
    } else {
        // Dropped before the registration so that the checks ask the center again. The keys come
        // back from the settings, not from the set, so a key stored during the pause takes effect.
        m_pausedHotkeys.reset();
        registerHotkeys(false);
        if (m_app.desktop().watcher())
            m_app.desktop().watcher()->updateGrammarKey(); // lent again when the watcher still wants it
    }
    // There may be no auto pop-up controller, so the pointer is tested; its keys follow both the
    // pause and the resume.
    if (AutoPopController* autoPop = m_app.writing().autoPop())
        autoPop->keys().setPaused(paused); // the card's Tab and Escape
}

} // namespace vantrop
