// The delegate's capture side over in-memory key grabs and clipboard: what is registered, what a refusal logs and
// tells, the quick-translate key that is registered before it is stored, and the clipboard as a capture request.
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/HotkeyCoordinator.h"
#include "app/shell/SharedDesktop.h"

#include "app/desktop/PasteboardWatcher.h"
#include "capture/ClipboardCapture.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/L.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeKeyboard.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrop;
using Kind = platform::HotkeyCenter::Kind;

namespace {

// Drives the delegate's hot keys and clipboard reading without a desktop, through fakes that keep
// key grabs and clipboard formats in memory. start() writes a settings file, builds the delegate
// on it and lets events settle; tests then call the capture coordinator and compare the grabs
// held, the stored key, the log and the notices. Keys are written as short texts that must parse,
// because the result is dereferenced unchecked. Registration happens during start(), so keys that
// others hold from the beginning have to be set before it, while later conflicts are added to the
// running fake.
HotkeyGesture gesture(const char* text)
{
    return *HotkeyGesture::parse(QString::fromUtf8(text));
}

// Gives a key in the form the fake uses for both its grabs and its taken keys: the key code first,
// then the modifier bits.
std::pair<quint32, quint32> keys(const char* text)
{
    const HotkeyGesture g = gesture(text);
    return {g.keyCode, g.modifiers.rawValue};
}

// A delegate without the desktop whose capture side grabs keys in memory.
class AppDelegateCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { L::setLanguage(L::englishTag); }

    // Takes the settings by value because it adds a field of its own before writing them. The file
    // has to be there before the delegate is made, so a case can only choose its start-up settings
    // through this argument.
    void start(JSONObject settings = {},
               std::function<std::optional<QString>(const HotkeyGesture&)> systemShortcut = noShortcut)
    {
        settings.setValue(JSONValue(true), u"firstRunDone"_qs);
        ASSERT_NO_THROW(JsonFile::write(JSONValue(settings), dir->filePath(u"settings.json"_qs)));
        AppDelegate::Options options;
        options.arguments = {u"vantrop"_qs};
        options.dataRoot = dir->path();
        options.transport = std::make_shared<test::FakeTransport>();
        options.secrets = std::make_shared<test::FakeSecretStore>();
        options.notices = notices;
        options.userDefaultsFile = dir->filePath(u"flags.conf"_qs);
        options.desktop = false;
        // Lets a test claim a key for the desktop by returning the shortcut's name; no value means
        // the key is free of desktop shortcuts.
        options.systemShortcutName = std::move(systemShortcut);
        // The fake is made by the delegate; keys held by other clients are known to it from the start.
        options.capture.hotkeys = [this](platform::GlobalHotkeys::PressHandler handler) {
            auto made = std::make_unique<test::FakeGlobalHotkeys>(std::move(handler));
            // Filled in before the fake is handed over, so the very first registration already
            // meets these refusals.
            made->taken = takenAtStart;
            // Ownership goes to the delegate. This plain pointer is kept for looking into the fake
            // and is valid only as long as that delegate lives.
            grabs = made.get();
            return std::unique_ptr<platform::GlobalHotkeys>(std::move(made));
        };
        options.capture.clipboard = clipboard;
        options.capture.keyboard = keyboard;
        options.capture.windows = std::make_shared<test::FakeDesktopWindows>();
        options.capture.fields = std::make_shared<test::FakeFieldReader>();
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_EQ(delegate->start(), std::nullopt);
        settle();
    }

    static std::optional<QString> noShortcut(const HotkeyGesture&) { return std::nullopt; }

    static void settle()
    {
        // Handling one event can post another, so a single pass could stop halfway; twenty passes
        // let such chains run out without waiting for a fixed time.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // The log entries about hot keys as "LEVEL tag message".
    QStringList hotkeyLog() const
    {
        QStringList lines;
        const QDir logs(dir->filePath(u"logs"_qs));
        // Files are taken in name order, so the lines of several logs always come out in the same
        // sequence. The first 24 characters of each line are dropped, which leaves texts that can
        // be compared exactly.
        for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
                    if (line.contains(u" hotkey."))
                        lines << line.mid(24);
        }
        return lines;
    }

    QStringList noticeBodies() const
    {
        // A notice may still be on its way when a test asks, so pending events are processed
        // before the sent ones are collected. An expectation of no notices would otherwise pass
        // too early.
        settle();
        QStringList bodies;
        for (const auto& sent : notices->sent)
            bodies << sent.body;
        return bodies;
    }

    // The number of the kind is the id under which its grab is kept. No value means that nothing
    // is grabbed for this kind, whether it was refused or switched off.
    std::optional<std::pair<quint32, quint32>> grabbed(Kind kind) const
    {
        const auto it = grabs->grabs.find(static_cast<quint32>(kind));
        if (it == grabs->grabs.end())
            return std::nullopt;
        return it->second;
    }

    QString storedQuickTranslate() const { return delegate->stores().settings().settings().quickTranslateHotkey; }

    // Held by pointer so that a case can start over with an empty directory. It is declared before
    // the delegate and therefore outlives it at the end of a test.
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::shared_ptr<test::FakeNotificationBus> notices = std::make_shared<test::FakeNotificationBus>();
    std::shared_ptr<test::FakeClipboard> clipboard = std::make_shared<test::FakeClipboard>();
    std::shared_ptr<test::FakeKeyboard> keyboard = std::make_shared<test::FakeKeyboard>();
    // Copied into the fake when it is made. A change after start() has no effect on the running
    // delegate; tests then add to the taken keys of the fake itself.
    std::set<std::pair<quint32, quint32>> takenAtStart;
    test::FakeGlobalHotkeys* grabs = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateCaptureTest, StartUpRegistersEveryKindAndTellsEachRefusal)
{
    const QString lockName = u"Lock screen"_qs;
    auto lockOnShiftCtrl2 = [lockName](const HotkeyGesture& g) -> std::optional<QString> {
        return g == gesture("⇧⌘2") ? std::optional(lockName) : std::nullopt;
    };
    struct Case {
        const char* name;
        JSONObject settings;
        std::optional<std::pair<quint32, quint32>> takenByOthers;
        bool systemShortcut;
        // Kinds that must hold no grab in this case; the others are expected at their default
        // keys.
        std::vector<Kind> missing;
        QStringList log;
        QStringList notices;
    };
    // The bad text belongs to the writing box, whose default ⇧⌘Space is expected to be grabbed all
    // the same, with no log line and no notice.
    JSONObject unparsable;
    unparsable.setValue(JSONValue(u"hyper+banana"_qs), u"writeBoxHotkey"_qs);
    JSONObject quickOff;
    // A text of blanks only counts as switched off, not as unreadable: there is no grab, and
    // nothing is logged or told.
    quickOff.setValue(JSONValue(u"  "_qs), u"quickTranslateHotkey"_qs);
    // A notice spells the key in words while the log keeps the symbols: ⇧⌘1 in the log is
    // Ctrl+Shift+1 here, so ⌘ stands for Ctrl.
    const QString taken = L::text(u"tray.hotkeyTaken"_qs, {{u"feature"_qs, L::text(u"feature.clipboard"_qs)},
                                                           {u"hotkey"_qs, u"Ctrl+Shift+1"_qs}});
    const QString system = L::text(u"tray.hotkeySystem"_qs, {{u"feature"_qs, L::text(u"feature.screenshot"_qs)},
                                                             {u"hotkey"_qs, u"Ctrl+Shift+2"_qs},
                                                             {u"shortcut"_qs, lockName}});
    for (const Case& c : std::initializer_list<Case>{
             {"all free", {}, std::nullopt, false, {}, {}, {}},
             {"taken by another client",
              {},
              keys("⇧⌘1"),
              false,
              {Kind::clipboard},
              {u"WARN hotkey.conflict clipboard ⇧⌘1"_qs},
              {taken}},
             {"a desktop shortcut",
              {},
              std::nullopt,
              true,
              {Kind::screenshot},
              {u"WARN hotkey.conflict screenshot ⇧⌘2"_qs},
              {system}},
             {"unparsable: the default again when the settings are read", unparsable, std::nullopt, false, {}, {}, {}},
             {"quick translate off", quickOff, std::nullopt, false, {Kind::quickTranslate}, {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        // The old delegate goes before its directory is replaced, so that it doesn't shut down
        // over deleted files. The notices are cleared after it, which also drops anything sent
        // while it was ending.
        delegate.reset();
        dir = std::make_unique<QTemporaryDir>();
        notices->sent.clear();
        takenAtStart.clear();
        if (c.takenByOthers)
            takenAtStart.insert(*c.takenByOthers);
        // Both sides are wrapped in std::function because a lambda with a capture and a plain
        // function have no common type for the conditional.
        start(c.settings, c.systemShortcut ? std::function(lockOnShiftCtrl2) : std::function(noShortcut));

        const std::map<Kind, const char*> defaults{{Kind::screenshot, "⇧⌘2"},
                                                   {Kind::clipboard, "⇧⌘1"},
                                                   {Kind::writeBox, "⇧⌘Space"},
                                                   {Kind::quickTranslate, "⇧⌘0"}};
        // All four kinds are looked at in every case, which shows that a refusal of one doesn't
        // keep the rest from being registered.
        for (const auto& [kind, text] : defaults) {
            SCOPED_TRACE(text);
            const bool missing = std::find(c.missing.begin(), c.missing.end(), kind) != c.missing.end();
            if (missing)
                EXPECT_EQ(grabbed(kind), std::nullopt);
            else
                EXPECT_EQ(grabbed(kind), keys(text));
        }
        EXPECT_EQ(hotkeyLog(), c.log);
        EXPECT_EQ(noticeBodies(), c.notices);
    }
}

TEST_F(AppDelegateCaptureTest, AQuickTranslateKeyThatCannotBeHadLeavesTheWorkingOneInPlace)
{
    start();
    ASSERT_EQ(grabbed(Kind::quickTranslate), keys("⇧⌘0"));
    // Added after the start, so the default key is already held and only the new one can be
    // refused.
    grabs->taken.insert(keys("⌥⌘T"));

    // A refusal is answered with the text to show, a success with no value. The key is named in
    // words, Ctrl+Alt+T for ⌥⌘T.
    EXPECT_EQ(delegate->capture().hotkeys().setQuickTranslateHotkey(gesture("⌥⌘T")),
              L::text(u"settings.hotkey.takenNamed"_qs, {{u"hotkey"_qs, u"Ctrl+Alt+T"_qs}}));
    settle();
    EXPECT_EQ(storedQuickTranslate(), u"⇧⌘0"_qs);
    EXPECT_EQ(grabbed(Kind::quickTranslate), keys("⇧⌘0"));
    // The problem concerns the stored key and not the last attempt. ⇧⌘0 is still stored and
    // grabbed, so the failed try leaves no problem behind.
    EXPECT_EQ(delegate->capture().hotkeys().quickTranslateHotkeyProblem(), std::nullopt);
    EXPECT_FALSE(hotkeyLog().contains(u"INFO hotkey.set quickTranslate ⌥⌘T"_qs));

    // A free key replaces it and is stored; switching off removes the grab.
    EXPECT_EQ(delegate->capture().hotkeys().setQuickTranslateHotkey(gesture("⌥⌘Y")), std::nullopt);
    settle();
    EXPECT_EQ(storedQuickTranslate(), u"⌥⌘Y"_qs);
    EXPECT_EQ(grabbed(Kind::quickTranslate), keys("⌥⌘Y"));

    // No gesture means switching off. It is stored as an empty text, and the missing grab is then
    // not reported as a problem.
    EXPECT_EQ(delegate->capture().hotkeys().setQuickTranslateHotkey(std::nullopt), std::nullopt);
    settle();
    EXPECT_EQ(storedQuickTranslate(), QString());
    EXPECT_EQ(grabbed(Kind::quickTranslate), std::nullopt);
    EXPECT_EQ(delegate->capture().hotkeys().quickTranslateHotkeyProblem(), std::nullopt);
    const QStringList log = hotkeyLog();
    EXPECT_TRUE(log.contains(u"INFO hotkey.set quickTranslate ⌥⌘Y"_qs)) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(u"INFO hotkey.set quickTranslate off"_qs)) << log.join(u'\n').toStdString();
}

TEST_F(AppDelegateCaptureTest, ADesktopShortcutIsNeverStoredAndTheProblemNamesIt)
{
    // The fake itself would grant ⌥⌘L, as no other client holds it, so the refusal below can come
    // only from this lookup.
    start({}, [](const HotkeyGesture& g) -> std::optional<QString> {
        return g == gesture("⌥⌘L") ? std::optional(u"Lock screen"_qs) : std::nullopt;
    });
    const QString named = L::text(u"settings.hotkey.system"_qs, {{u"shortcut"_qs, u"Lock screen"_qs}});
    EXPECT_EQ(delegate->capture().hotkeys().setQuickTranslateHotkey(gesture("⌥⌘L")), named);
    EXPECT_EQ(storedQuickTranslate(), u"⇧⌘0"_qs);
    EXPECT_EQ(grabbed(Kind::quickTranslate), keys("⇧⌘0"));

    struct Case {
        const char* name;
        QString stored;
        std::optional<QString> problem;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"off", u""_qs, std::nullopt},
             {"unparsable", u"hyper+banana"_qs, L::text(u"settings.hotkey.bad"_qs)},
             {"a desktop shortcut", u"⌥⌘L"_qs, named},
             {"registered", u"⇧⌘0"_qs, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        // Only the stored text changes and nothing is registered again, so the problem has to be
        // worked out from the settings on each call. In the last row ⇧⌘0 has no problem because
        // its grab from the start is still held.
        delegate->stores().settings().update([&](AppSettings& settings) { settings.quickTranslateHotkey = c.stored; });
        EXPECT_EQ(delegate->capture().hotkeys().quickTranslateHotkeyProblem(), c.problem);
    }

    // A valid stored key that another client took before the start is "taken".
    delegate->stores().settings().update([&](AppSettings& settings) { settings.quickTranslateHotkey = u"⌥⌘K"_qs; });
    grabs->taken.insert(keys("⌥⌘K"));
    // Called with false, the registration meets the refusal of ⌥⌘K without sending a notice, as
    // the last check shows; the refusal is found through the problem text.
    delegate->capture().hotkeys().registerHotkeys(false);
    EXPECT_EQ(delegate->capture().hotkeys().quickTranslateHotkeyProblem(), L::text(u"settings.hotkey.taken"_qs));
    EXPECT_TRUE(noticeBodies().isEmpty());
}

TEST_F(AppDelegateCaptureTest, TheGrammarKeyIsLentAndReturned)
{
    start();
    EXPECT_TRUE(delegate->capture().hotkeys().borrowKey(true));
    // The borrowed key has an id of its own, so it takes no grab away from the four regular kinds.
    EXPECT_EQ(grabs->grabs.at(platform::HotkeyCenter::borrowedId),
              std::make_pair(quint32(5), HotkeyModifiers::command.rawValue));
    EXPECT_TRUE(delegate->capture().hotkeys().borrowKey(true)); // held already
    EXPECT_TRUE(delegate->capture().hotkeys().borrowKey(false));
    EXPECT_FALSE(grabs->grabs.contains(platform::HotkeyCenter::borrowedId));

    // The key was given back above, so the next call needs a fresh grab and the refusal reaches
    // the caller as false.
    grabs->taken.insert({5, HotkeyModifiers::command.rawValue});
    EXPECT_FALSE(delegate->capture().hotkeys().borrowKey(true));
}

// A second copy press held shorter than six tenths of the repeat delay is no held key.
TEST_F(AppDelegateCaptureTest, TheDoubleCopyTakesTheKeyboardsRepeatDelay)
{
    using namespace std::chrono_literals;
    // Set before the start, so the delay is in place whenever the delegate reads it.
    keyboard->delay = 1000ms;
    start();
    // Six tenths of 1000 ms.
    EXPECT_EQ(delegate->desktop().watcher()->gestures().surelyPressed(), 600ms);
}

TEST_F(AppDelegateCaptureTest, AKeyboardWithoutARepeatDelayGetsTheServersDefault)
{
    using namespace std::chrono_literals;
    keyboard->delay = std::nullopt;
    start();
    // 396 ms is six tenths of 660 ms, the delay assumed when the keyboard reports none.
    EXPECT_EQ(delegate->desktop().watcher()->gestures().surelyPressed(), 396ms);
}

TEST_F(AppDelegateCaptureTest, TheClipboardBecomesARequestFromOneVettedRead)
{
    start();
    // The emoji takes two UTF-16 units and begins at index maxLength - 1, so a plain cut at
    // maxLength would keep only its first half. The expected text therefore ends one unit earlier,
    // with the last "a".
    const QString longText = QString(ClipboardCapture::maxLength - 1, u'a') + QString::fromUtf8("😀") + u"tail"_qs;
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> formats;
        BubbleState start;
        QString text;
        // Set exactly in the cases that start as a notice; the text is then empty, so a request
        // carries either text or a notice.
        std::optional<QString> notice;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"text keeps its own edges and line ends",
              {{u"text/plain"_qs, QByteArray("  take off\r\n")}},
              BubbleState::Translating,
              u"  take off\r\n"_qs,
              std::nullopt},
             {"cut in UTF-16 units, never inside a surrogate pair",
              {{u"text/plain"_qs, longText.toUtf8()}},
              BubbleState::Translating,
              longText.left(ClipboardCapture::maxLength - 1),
              std::nullopt},
             {"a password manager's copy is not read",
              {{u"text/plain"_qs, QByteArray("hunter2")}, {u"x-kde-passwordManagerHint"_qs, QByteArray("secret")}},
              BubbleState::Notice,
              QString(),
              L::text(u"capture.sensitive"_qs)},
             {"blank text",
              {{u"text/plain"_qs, QByteArray(" \n\t")}},
              BubbleState::Notice,
              QString(),
              L::text(u"capture.clipboardEmpty"_qs)},
             {"no text",
              {{u"image/png"_qs, QByteArray("\x89PNG")}},
              BubbleState::Notice,
              QString(),
              L::text(u"capture.clipboardEmpty"_qs)},
         }) {
        SCOPED_TRACE(c.name);
        clipboard->give(c.formats);
        // Reset for each case, so that the counts below belong to the one call that follows.
        clipboard->dataReads.clear();
        const CaptureRequest request = delegate->capture().readClipboard();
        EXPECT_EQ(request.start, c.start);
        EXPECT_EQ(request.text, c.text);
        EXPECT_EQ(request.notice, c.notice);
        EXPECT_EQ(request.source, CaptureSource::manual);
        // Zero is allowed, since a clipboard with an image only has no plain text to fetch.
        EXPECT_LE(clipboard->dataReads.count(u"text/plain"_qs), 1) << "the text is read once, by the vetted read";
        // With the password manager's hint present, an empty request is not enough: the text must
        // not even have been fetched, so the hint has to be looked at first.
        if (c.notice == L::text(u"capture.sensitive"_qs)) {
            EXPECT_FALSE(clipboard->dataReads.contains(u"text/plain"_qs));
        }
    }
}

} // namespace
