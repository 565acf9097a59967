// Renders every section of the settings form and the deletion box in their states into PNG contact sheets
// (build/snapshots/settings-light.png and -dark.png) for people to look at; checks what each state shows, that the
// controls reach the model, that Tab reaches every control with its name, and that the form scrolls to what the
// keyboard focus reaches.
#include "SettingsTestHost.h"

#include "app/settings/SettingsModel.h"
#include "app/ui/Appearance.h"
#include "capture/HotkeyGesture.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>
#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vantrop {
namespace {

using test::expectTabReachesEveryControl;
using test::FakeTransport;
using test::press;
using test::SettingsTestHost;
using test::sheet;
using test::Shot;
using Kind = platform::HotkeyCenter::Kind;

// Looks the key up in the language that is current at the call. A string kept from before a
// language switch therefore stays in the old language, which the tests of a switch rely on.
QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// A stored hot key as the form shows it.
QString keyLabel(const QString& stored)
{
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    // A text that does not parse comes back unchanged, so a test that expects it fails on a
    // readable name instead of on a missing value.
    return gesture ? gesture->label() : stored;
}

// The visible item that carries the accessible name, focusable or not; null when there is none.
QQuickItem* shown(QQuickItem* item, const QString& name)
{
    // A hidden item ends the search of its whole branch, so a name inside a collapsed row counts
    // as not shown.
    if (!item->isVisible())
        return nullptr;
    if (test::accessibleName(item) == name)
        return item;
    // Depth first and in child order: when two items carry the same name, the earlier one is
    // returned.
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = shown(child, name))
            return found;
    }
    return nullptr;
}

// These are the keys of the stored applications, not the names on screen; the tests find rows by
// the names that storeApps() gives them.
const QString editor = QStringLiteral("gedit");
const QString terminal = QStringLiteral("xterm");
const QString mail = QStringLiteral("thunderbird");

// Three applications the auto pop-up knows: readable and on, unreadable and off, not yet known and without a
// choice. A search for "e" lists them all.
void storeApps(SettingsTestHost& host)
{
    host.store.update([](AppSettings& s) {
        // The second field is the user's choice and has three states: true is on, false is off,
        // and no value means that nothing was chosen. The fourth tells in the same way whether the
        // application can be read.
        s.autoPopApps[editor] = AutoPopApp{QStringLiteral("Text Editor"), true, false, true, std::nullopt};
        s.autoPopApps[terminal] = AutoPopApp{QStringLiteral("XTerm"), false, false, false, std::nullopt};
        s.autoPopApps[mail] = AutoPopApp{QStringLiteral("Mail Reader"), std::nullopt, true, std::nullopt, std::nullopt};
    });
}

// The server's language list that the model loads when it is made: none unless a case scripted one.
void noServerLanguages(SettingsTestHost& host)
{
    // Call this after the case's set-up and before the model is made. The check keeps a list that
    // the set-up queued from being followed by a second answer that nobody asks for.
    if (host.transport->pending() == 0)
        host.transport->enqueue(FakeTransport::ok(JSONValue::object({{u"languages"_qs, JSONValue(JSONArray{})}})));
}

// Three languages are enough for the native language picker to appear, which it does not with the
// empty list. German and French are the two that the language state switches between.
void serverLanguages(SettingsTestHost& host)
{
    host.transport->enqueue(FakeTransport::ok(JSONValue::object(
        {{u"languages"_qs,
          JSONValue(JSONArray{JSONValue::object({{u"tag"_qs, u"es"_qs}, {u"nativeName"_qs, u"Español"_qs}}),
                              JSONValue::object({{u"tag"_qs, u"de"_qs}, {u"nativeName"_qs, u"Deutsch"_qs}}),
                              JSONValue::object({{u"tag"_qs, u"fr"_qs}, {u"nativeName"_qs, u"Français"_qs}})})}})));
}

// One state of the form: the view it shows (a section, the box or the whole form), how the host is set up before
// the model is made, and what is done to the model after.
struct FormState {
    const char* caption;
    const char* view;
    // Both functions default to doing nothing, so the loops can call them without a check; calling
    // an empty std::function would throw.
    std::function<void(SettingsTestHost&)> setUp = [](SettingsTestHost&) {};
    std::function<void(SettingsModel&, SettingsTestHost&)> act = [](SettingsModel&, SettingsTestHost&) {};
    const char* openMenu = nullptr; // the key of a menu picker's name whose list is shown open
};

std::vector<FormState> formStates()
{
    // The helpers are captured by copy throughout, because the states keep their functions after
    // this method has returned.
    const auto signedIn = [](SettingsTestHost& host) { host.signIn(QStringLiteral("ada@example.com")); };
    const auto withAccount = [signedIn](bool password, QStringList providers) {
        // Captures the password flag and the providers by value and gives back a set-up function,
        // which other set-ups can also call directly before adding their own changes.
        return [=](SettingsTestHost& host) {
            signedIn(host);
            host.account = AccountInfo{QStringLiteral("ada@example.com"), std::nullopt, password, providers};
        };
    };
    return {
        {"whole form, signed in", "SettingsView", signedIn},
        {"language, three server languages", "LanguageSection",
         [](SettingsTestHost& host) {
             // The stored language is one of the server's list, so the picker has a current entry
             // before another is chosen.
             host.store.update([](AppSettings& s) { s.nativeLanguage = QStringLiteral("de"); });
             serverLanguages(host);
         },
         [](SettingsModel& m, SettingsTestHost&) {
             // Lets the language list arrive first, so that French is among the choices when it is
             // set.
             test::drainEvents();
             m.languages()->setNativeLanguage(QStringLiteral("fr"));
             test::drainEvents();
         }},
        {"usage, learning", "UsageSection"},
        {"usage, work, not synced", "UsageSection", signedIn,
         [](SettingsModel& m, SettingsTestHost& host) {
             // Switched off before the mode changes, so the push fails while the store still takes
             // the new mode. That combination is what the not-synced state shows.
             host.pushWorks = false;
             m.usage()->setUsageMode(QStringLiteral("work"));
             test::drainEvents();
         }},
        {"account, signed out", "AccountSection"},
        {"account, signed in", "AccountSection", signedIn},
        {"deletion, reading the account", "AccountSection",
         [withAccount](SettingsTestHost& host) {
             withAccount(true, {})(host);
             // Holds the account's answer back, so the box stays in its reading state while it is
             // drawn. Whoever uses this state has to release the gate before the host goes away.
             host.accountGate.emplace();
         },
         [](SettingsModel& m, SettingsTestHost&) {
             m.deletion()->openDeleteBox();
             test::drainEvents();
         }},
        {"deletion, wrong password", "DeleteAccountBox",
         [withAccount](SettingsTestHost& host) {
             withAccount(true, {})(host);
             // An answer with a text makes the deletion fail, so the box stays open with the error
             // under its field.
             host.deleteAnswer = L::errorText(QStringLiteral("WRONG_PASSWORD"));
         },
         [](SettingsModel& m, SettingsTestHost&) {
             m.deletion()->openDeleteBox();
             // The account must have been read before the password is entered, because its answer
             // decides whether the box asks for a password or a code.
             test::drainEvents();
             m.deletion()->setDeletePassword(QStringLiteral("not it"));
             m.deletion()->confirmDelete();
             test::drainEvents();
         }},
        {"deletion, code sent", "DeleteAccountBox", withAccount(false, {}),
         [](SettingsModel& m, SettingsTestHost&) {
             m.deletion()->openDeleteBox();
             test::drainEvents();
             m.deletion()->sendDeleteCode();
             test::drainEvents();
             // Holds a space and only four digits, so the state shows a code that is still too
             // short to confirm.
             m.deletion()->setDeleteCode(QStringLiteral("12 34"));
         }},
        {"hot keys, one recording, one taken, quick translate off", "HotkeysSection",
         [](SettingsTestHost& host) {
             // The taken key and the recording one are different kinds, so a single picture covers
             // both, along with quick translate switched off.
             host.problems[Kind::clipboard] = text("settings.hotkey.taken");
             host.store.update([](AppSettings& s) { s.quickTranslateHotkey.clear(); });
         },
         [](SettingsModel& m, SettingsTestHost&) { m.hotkeys()->startRecording(int(Kind::screenshot)); }},
        {"writing box, auto pop-up off", "AutoPopSection"},
        {"writing box, the mode's list open", "AutoPopSection", [](SettingsTestHost&) {},
         [](SettingsModel&, SettingsTestHost&) {}, "writeBox.auto.title"},
        {"writing box, everywhere, no accessibility, no applications", "AutoPopSection",
         [](SettingsTestHost& host) { host.store.update([](AppSettings& s) { s.autoPop = AutoPopMode::all; }); }},
        {"writing box, chosen applications", "AutoPopSection",
         [](SettingsTestHost& host) {
             // With accessibility granted the warning row goes away, and the picture shows the
             // application list without it.
             host.accessibilityOn = true;
             storeApps(host);
             host.store.update([](AppSettings& s) { s.autoPop = AutoPopMode::chosen; });
         }},
        {"writing box, a search that matches nothing", "AutoPopSection",
         [](SettingsTestHost& host) {
             host.accessibilityOn = true;
             storeApps(host);
             host.store.update([](AppSettings& s) {
                 // The native kind is on as well, so this picture differs from the chosen one in
                 // the kinds too, not just in the search.
                 s.autoPop = AutoPopMode::all;
                 s.autoPopNative = true;
             });
         },
         [](SettingsModel& m, SettingsTestHost&) { m.autoPopUp()->setAutoAppSearch(QStringLiteral("  browser ")); }},
        {"explanation, saved", "ExplanationSection", [](SettingsTestHost&) {},
         [](SettingsModel& m, SettingsTestHost&) {
             // Changes a dimension through the model, so the section is drawn after a save and not
             // in its initial state.
             m.explanation()->setDimension(QStringLiteral("synonyms"), true);
             test::drainEvents();
         }},
        {"permissions", "PermissionsSection"},
        {"general, start at login failed", "GeneralSection",
         [](SettingsTestHost& host) { host.loginItemWorks = false; },
         [](SettingsModel& m, SettingsTestHost&) { m.general()->setLaunchAtLogin(true); }},
    };
}

// The tests share one pattern: a fresh host is set up, the language answer is queued, the model is
// made over the host, and the view over the model. Events are drained after each step that can
// start asynchronous work, before anything is checked. The declaration order matters, since the
// locals are destroyed in reverse: the view goes before the model it points to, and the model
// before its host.
class SettingsViewsTest : public ::testing::Test {
protected:
    // Controls publish their accessible names once an assistive technology could read them.
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override
    {
        // Theme and language are shared by the whole process. Resetting them here also covers a
        // test that left early through a failed assertion, which would otherwise change the tests
        // after it.
        Theme::shared().setOverride(std::nullopt);
        L::setLanguage(L::englishTag);
        L::setAllowPseudo(false);
    }

    // The view over the model: the form 560 wide, or a section (or the box) 520 wide on the window's colour.
    std::unique_ptr<QQuickView> show(const char* view, SettingsModel& model)
    {
        const QString name = QString::fromLatin1(view);
        // The form is loaded as it is, while a section is put in a frame that supplies the
        // background. The frame adds 10 on each side: 520 + 20 gives its width of 540, and its
        // height is the section's own plus 20.
        const QString qml =
            name == u"SettingsView"
                ? u"import Vantrop.Settings\nSettingsView { width: 560 }"_qs
                : QStringLiteral("import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Settings\n"
                                 "Rectangle {\n    id: frame\n    required property SettingsModel model\n"
                                 "    color: Ui.Palette.window\n    width: 540\n"
                                 "    implicitHeight: inner.implicitHeight + 20\n"
                                 "    %1 { id: inner; x: 10; y: 10; width: 520; model: frame.model }\n}")
                      .arg(name);
        // The model is handed over as a plain pointer when the view is created, which the frame's
        // required property demands. The caller keeps ownership and must let the model outlive the
        // view.
        return views.show(qml, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    }

    test::QuickViews views;
};

TEST_F(SettingsViewsTest, RendersEverySectionInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    // Creates missing parent folders too. Without the folder each save at the end would fail, so
    // the test stops here.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before any view of this round exists, so that everything is created and drawn in the
        // same appearance.
        Theme::shared().setOverride(appearance);
        QList<Shot> shots;
        // The whole form is collected apart from the sections, since it is far taller, and ends in
        // a file of its own.
        QList<Shot> forms;
        for (const FormState& state : formStates()) {
            SCOPED_TRACE(state.caption);
            SettingsTestHost host;
            state.setUp(host);
            noServerLanguages(host);
            SettingsModel model(host);
            auto view = show(state.view, model);
            ASSERT_TRUE(view);
            // Acts on the model after the view is up, so the picture also depends on the view
            // following the model's changes.
            state.act(model, host);
            test::drainEvents();
            QQuickItem* root = view->rootObject();
            // An open list hangs below its picker: the shot leaves it room.
            if (state.openMenu) {
                // The root has to grow with the window here. Otherwise the extra 60 below the
                // picker would lie outside the frame and lack its background.
                view->setResizeMode(QQuickView::SizeRootObjectToView);
                view->resize(int(root->width()), int(root->implicitHeight()) + 60);
                // Pressed after the resize, so the list opens in a window that already has room
                // for it. A failed press is reported, but the picture is still taken.
                EXPECT_TRUE(press(root, text(state.openMenu)));
            } else {
                // The height is read after the action and the drain, because an opened box or a
                // new status line makes the section taller.
                view->resize(int(root->width()), int(root->implicitHeight()));
            }
            test::drainEvents();
            (QString::fromLatin1(state.view) == u"SettingsView" ? forms : shots)
                .append({QString::fromLatin1(state.caption), view->grabWindow()});
            // A held account request would still be waiting when the host is destroyed. Releasing
            // it lets the request finish while model and host exist.
            if (host.accountGate)
                host.accountGate->setValue();
            model.deletion()->resetDeleteBox();
            // Runs what the release and the reset set going, before the locals of this round are
            // destroyed.
            test::drainEvents();
        }
        const bool dark = isDark(appearance);
        // The dark sheet's background is also the ink of the light one, so captions stand out in
        // both.
        const QColor background = dark ? QColor(0x16, 0x1a, 0x21) : Qt::white;
        const QColor ink = dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21);
        const QString suffix = dark ? u"-dark.png"_qs : u"-light.png"_qs;
        ASSERT_TRUE(sheet(shots, background, ink, 3).save(folder + u"/settings"_qs + suffix));
        ASSERT_TRUE(sheet(forms, background, ink, 1).save(folder + u"/settings-form"_qs + suffix));
    }
}

// While a hot key records, every text of its section is whole in every language: the face grows for its prompt.
TEST_F(SettingsViewsTest, TheRecordingHotKeySectionsAreWholeInEveryLanguage)
{
    struct Case {
        const char* section;
        Kind kind;
    };
    // Each kind is paired with the section that holds its recorder. With another pairing the
    // prompt would not be found and the check for it would stop the test.
    const Case cases[] = {{"HotkeysSection", Kind::screenshot}, {"AutoPopSection", Kind::writeBox}};
    for (const QString& tag : L::availableLanguages()) {
        // Set before the view is made, so the layout starts out in this language instead of
        // adapting to a switch.
        L::setLanguage(tag);
        for (const Case& c : cases) {
            SCOPED_TRACE((tag + u' ' + QString::fromLatin1(c.section)).toStdString());
            SettingsTestHost host;
            noServerLanguages(host);
            SettingsModel model(host);
            auto view = show(c.section, model);
            ASSERT_TRUE(view);
            model.hotkeys()->startRecording(int(c.kind));
            test::drainEvents();
            QQuickItem* root = view->rootObject();
            // Recording can make the section taller, so the window takes the new height before any
            // text is measured.
            view->resize(int(root->width()), int(root->implicitHeight()));
            test::drainEvents();
            // Guards the loop below: if recording had not started, the idle texts could all fit
            // and the test would pass without having seen the prompt.
            ASSERT_TRUE(test::shownText(root, text("settings.hotkey.recording")));
            for (QQuickItem* item : test::shownTexts(root)) {
                const std::string shown = item->property("text").toString().toStdString();
                EXPECT_FALSE(test::isCut(item)) << shown;
                // The text's right edge is compared in window coordinates, so an overflow caused
                // by a parent counts as well. Half a pixel is allowed for fractional layout: in a
                // window 540 wide an edge at 540.4 passes and one at 541 fails.
                EXPECT_LE(item->mapToScene(QPointF(item->width(), 0)).x(), view->width() + 0.5) << shown;
            }
        }
    }
    // Drops the explicit choice of the last round.
    L::setLanguage(std::nullopt);
}

TEST_F(SettingsViewsTest, TabReachesEveryControlWithItsName)
{
    // Uses the same table as the pictures, so a state added there is walked with the keyboard as
    // well.
    for (const FormState& state : formStates()) {
        SettingsTestHost host;
        state.setUp(host);
        noServerLanguages(host);
        SettingsModel model(host);
        auto view = show(state.view, model);
        ASSERT_TRUE(view);
        // The walk happens after the action, so it covers controls that exist in that state alone,
        // such as those of an opened box.
        state.act(model, host);
        test::drainEvents();
        expectTabReachesEveryControl(*view, state.caption);
        // One state leaves a recorder running. It is ended after the walk, so that the walk itself
        // still meets the recording state.
        model.hotkeys()->endRecording();
        // The state that reads the account is still waiting here; it has to finish before the
        // model and the host are destroyed.
        if (host.accountGate)
            host.accountGate->setValue();
        model.deletion()->resetDeleteBox();
        test::drainEvents();
    }
}

// What a section shows follows the model: rows that depend on a condition appear and disappear with it.
TEST_F(SettingsViewsTest, ShowsWhatEachStateAllows)
{
    // The names are compared with the accessible names of visible items, so plain texts such as
    // notes count as well as controls. Every entry of the first list must be found and none of the
    // second.
    struct Case {
        const char* name;
        const char* view;
        std::function<void(SettingsTestHost&)> setUp;
        std::function<void(SettingsModel&)> act;
        QStringList shows;
        QStringList hides;
    };
    const auto none = [](SettingsTestHost&) {};
    const auto nothing = [](SettingsModel&) {};
    const auto signedIn = [](SettingsTestHost& host) { host.signIn(QStringLiteral("ada@example.com")); };
    // Returns a set-up that carries its own copies of the arguments. The native kind is off unless
    // a case asks for it, because switching it on hides the check boxes of the single
    // applications.
    const auto autoPop = [](AutoPopMode mode, bool accessibility, bool apps, bool native = false) {
        return [=](SettingsTestHost& host) {
            host.accessibilityOn = accessibility;
            if (apps)
                storeApps(host);
            host.store.update([&](AppSettings& s) {
                s.autoPop = mode;
                s.autoPopNative = native;
            });
        };
    };
    // Looked up once for all cases. That works because no case changes the language itself; one
    // merely allows the pseudo-locale.
    const QString turnOn = text("settings.permission.accessibility.turnOn");
    const QString english = text("writeBox.auto.kind.english");
    const QString search = text("writeBox.auto.apps.search");
    const QString editorSwitch = text("writeBox.auto.app.toggle.aria", {{u"app"_qs, u"Text Editor"_qs}});
    const QString xtermSwitch = text("writeBox.auto.app.toggle.aria", {{u"app"_qs, u"XTerm"_qs}});
    const QString mailSwitch = text("writeBox.auto.app.toggle.aria", {{u"app"_qs, u"Mail Reader"_qs}});
    // The label names the native language. The cases that use it leave the stored language alone,
    // and the expected label is the one for English.
    const QString nativeToo = text("writeBox.auto.app.nativeToo", {{u"native"_qs, L::nativeName(u"en"_qs)}});
    const QString writeBoxKey =
        text("settings.hotkey.recorder.aria",
             {{u"feature"_qs, text("feature.writeBox")}, {u"hotkey"_qs, keyLabel(AppSettings().writeBoxHotkey)}});
    // The stored applications tell the modes apart. In chosen mode Text Editor is listed because
    // it is switched on, while XTerm, off, and Mail Reader, without a choice, are not. In all mode
    // Text Editor only follows the mode and disappears, while XTerm is an exception and is listed.
    // A search sets both rules aside and lists all three.
    for (const Case& c : std::initializer_list<Case>{
             {"the interface languages and no server list: only the interface picker",
              "LanguageSection",
              none,
              nothing,
              {text("settings.language"), text("settings.language.ui")},
              {text("settings.language.native")}},
             {"the pseudo-locale makes two interface languages: only the interface picker",
              "LanguageSection",
              [](SettingsTestHost&) { L::setAllowPseudo(true); },
              nothing,
              {text("settings.language"), text("settings.language.ui")},
              {text("settings.language.native")}},
             {"three server languages: both pickers",
              "LanguageSection",
              serverLanguages,
              [](SettingsModel&) { test::drainEvents(); },
              {text("settings.language.native"), text("settings.language.ui")},
              {}},
             {"work: the work note, no statistics switch",
              "UsageSection",
              [](SettingsTestHost& host) {
                  host.store.update([](AppSettings& s) { s.usageMode = QStringLiteral("work"); });
              },
              nothing,
              {text("settings.usage.work.note")},
              {text("settings.stats"), text("settings.usage.learn.note")}},
             {"learning: the learning note and the statistics switch",
              "UsageSection",
              none,
              nothing,
              {text("settings.usage.learn.note"), text("settings.stats")},
              {}},
             {"signed out: sign in, no delete row",
              "AccountSection",
              none,
              nothing,
              {text("account.loggedOut"), text("account.login")},
              {text("settings.delete")}},
             {"signed in: the address, sign out and delete",
              "AccountSection",
              signedIn,
              nothing,
              {u"ada@example.com"_qs, text("account.logout"), text("settings.delete")},
              {text("settings.delete.warning")}},
             {"delete box open: the box under the row",
              "AccountSection",
              signedIn,
              [](SettingsModel& m) {
                  // This case scripts no account, so the read answers with nothing. The password
                  // field and the link for a forgotten password are expected even so.
                  m.deletion()->openDeleteBox();
                  test::drainEvents();
              },
              {text("settings.delete.warning"), text("settings.delete.confirmLabel"), text("auth.forgot")},
              {}},
             {"quick translate off: its recorder reads unset",
              "HotkeysSection",
              [](SettingsTestHost& host) { host.store.update([](AppSettings& s) { s.quickTranslateHotkey.clear(); }); },
              nothing,
              {text("settings.hotkey.recorder.aria",
                    {{u"feature"_qs, text("feature.quickTranslate")}, {u"hotkey"_qs, text("settings.hotkey.unset")}}),
               text("settings.hotkey.off")},
              {}},
             {"auto pop-up off: only the hot key and the mode",
              "AutoPopSection",
              autoPop(AutoPopMode::off, false, true),
              nothing,
              {writeBoxKey, text("writeBox.auto.title")},
              {turnOn, english, text("writeBox.auto.apps.title"), editorSwitch}},
             {"on without accessibility and applications: the warning first, no search field",
              "AutoPopSection",
              autoPop(AutoPopMode::all, false, false),
              nothing,
              {turnOn, english, text("writeBox.auto.apps.empty")},
              {search}},
             {"on with accessibility: no warning",
              "AutoPopSection",
              autoPop(AutoPopMode::all, true, false),
              nothing,
              {english},
              {turnOn}},
             {"chosen applications: the search field and only the applications switched on",
              "AutoPopSection",
              autoPop(AutoPopMode::chosen, true, true),
              nothing,
              {search, editorSwitch, nativeToo, text("writeBox.auto.app.readable"), text("writeBox.auto.apps.chosen")},
              {xtermSwitch, mailSwitch}},
             {"everywhere: only the exceptions, with the note that says so",
              "AutoPopSection",
              autoPop(AutoPopMode::all, true, true),
              nothing,
              {xtermSwitch, text("writeBox.auto.apps.changed")},
              {editorSwitch}},
             {"a search lists every match, each with its reading state",
              "AutoPopSection",
              autoPop(AutoPopMode::all, true, true),
              [](SettingsModel& m) { m.autoPopUp()->setAutoAppSearch(QStringLiteral("e")); },
              {editorSwitch, xtermSwitch, mailSwitch, text("writeBox.auto.app.readable"),
               text("writeBox.auto.app.unknown"),
               text("writeBox.auto.app.unreadable", {{u"hotkey"_qs, keyLabel(AppSettings().writeBoxHotkey)}})},
              {text("writeBox.auto.apps.changed")}},
             {"a search that matches nothing: no rows, the field stays, the note names the search",
              "AutoPopSection",
              autoPop(AutoPopMode::all, true, true),
              [](SettingsModel& m) { m.autoPopUp()->setAutoAppSearch(QStringLiteral(" browser ")); },
              {search, text("writeBox.auto.apps.noMatch", {{u"query"_qs, u"browser"_qs}})},
              {xtermSwitch}},
             {"the native kind on: no application shows its native check box",
              "AutoPopSection",
              autoPop(AutoPopMode::all, true, true, true),
              nothing,
              {xtermSwitch},
              {nativeToo}},
         }) {
        SCOPED_TRACE(c.name);
        SettingsTestHost host;
        c.setUp(host);
        noServerLanguages(host);
        SettingsModel model(host);
        auto view = show(c.view, model);
        ASSERT_TRUE(view);
        c.act(model);
        test::drainEvents();
        // Expectations instead of assertions, so that one run reports every wrong name of the case
        // and the clean-up below still happens.
        for (const QString& name : c.shows)
            EXPECT_TRUE(shown(view->rootObject(), name)) << "not shown: " << name.toStdString();
        for (const QString& name : c.hides)
            EXPECT_FALSE(shown(view->rootObject(), name)) << "shown: " << name.toStdString();
        // The list's header counts the stored applications as the model does.
        const AutoPopModel& card = *model.autoPopUp();
        // The header is expected only where the list is: not with the mode off, and not without
        // stored applications. The numbers come from the model, so this checks that the view
        // passes them on, not how they are counted.
        if (card.autoPop() != int(AutoPopModel::AutoPop::Off) && card.autoFound() > 0) {
            EXPECT_TRUE(shown(view->rootObject(),
                              text("writeBox.auto.apps.count", {{u"found"_qs, QString::number(card.autoFound())},
                                                                {u"on"_qs, QString::number(card.autoOn())}})));
        }
        // One case allows the pseudo-locale for the whole process. Taken back here, it cannot add
        // a second interface language to the cases that follow.
        L::setAllowPseudo(false);
        model.deletion()->resetDeleteBox();
        test::drainEvents();
    }
}

// Pressing a control the way an assistive technology does reaches the model and, through it, the host's store.
TEST_F(SettingsViewsTest, ControlsReachTheModel)
{
    // The control is given by its accessible name, as an assistive technology would find it. The
    // last function checks the outcome in the model, the host or both.
    struct Case {
        const char* name;
        const char* view;
        std::function<void(SettingsTestHost&)> setUp;
        QString control;
        std::function<void(SettingsModel&, SettingsTestHost&)> expect;
    };
    const auto none = [](SettingsTestHost&) {};
    const auto withApps = [](AutoPopMode mode) {
        // The mode is copied into both lambdas, because the returned set-up runs after the call
        // that made it has ended.
        return [mode](SettingsTestHost& host) {
            host.accessibilityOn = true;
            storeApps(host);
            host.store.update([mode](AppSettings& s) { s.autoPop = mode; });
        };
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a dimension chip that is off stores the set with it", "ExplanationSection", none, text("dim.synonyms"),
              [](SettingsModel&, SettingsTestHost&host) {
                  // Checks the stored set and the recorded call, so the change went through the
                  // host's setter.
                  EXPECT_TRUE(host.store.settings().visibleDimensions.contains(u"synonyms"_qs));
                  EXPECT_TRUE(host.calls.contains(u"setExplanation"_qs));
              }},
             {"the meaning chip changes and saves nothing", "ExplanationSection", none, text("dim.meaning"),
              [](SettingsModel&m, SettingsTestHost&host) {
                  // The meaning dimension cannot be switched off: the press must neither reach the
                  // host nor change what the model reports.
                  EXPECT_FALSE(host.calls.contains(u"setExplanation"_qs));
                  EXPECT_TRUE(m.explanation()->dimensions().contains(u"meaning"_qs));
              }},
             {"a detail segment stores the level", "ExplanationSection", none,
              text("settings.explain.level") + u": "_qs + text("level.detailed"),
              [](SettingsModel&, SettingsTestHost&host) {
                  EXPECT_EQ(host.store.settings().explainDetailLevel, u"detailed"_qs);
              }},
             {"the work segment sets the usage mode", "UsageSection", none,
              text("settings.usage.label") + u": "_qs + text("mode.work"),
              [](SettingsModel&m, SettingsTestHost&host) {
                  // The call shows that the host was asked; the model's value shows that the new
                  // mode came back to it.
                  EXPECT_TRUE(host.calls.contains(u"setUsageMode"_qs));
                  EXPECT_EQ(m.usage()->usageMode(), u"work"_qs);
              }},
             {"the dark segment stores the theme", "GeneralSection", none,
              text("settings.theme") + u": "_qs + text("settings.theme.dark"),
              [](SettingsModel&, SettingsTestHost&host) { EXPECT_EQ(host.store.settings().theme, ThemeChoice::dark); }},
             {"the start-at-login switch registers the login item", "GeneralSection", none, text("settings.autostart"),
              [](SettingsModel&m, SettingsTestHost&host) {
                  // Looks at the host's login item and at the model, since the model could show
                  // the switch as on without having registered anything.
                  EXPECT_TRUE(host.loginItem);
                  EXPECT_TRUE(m.general()->launchAtLogin());
              }},
             {"an application's switch stores it on and keeps its native choice and its place", "AutoPopSection",
              withApps(AutoPopMode::all), text("writeBox.auto.app.toggle.aria", {{u"app"_qs, u"XTerm"_qs}}),
              [](SettingsModel&m, SettingsTestHost&host) {
                  const AutoPopApp app = host.store.settings().autoPopApps.value(terminal);
                  // Compared with an optional that holds true, because the choice has three states
                  // and a missing one must not pass for on.
                  EXPECT_EQ(app.enabled, std::optional<bool>(true));
                  // The host's setter writes both fields at once, so this fails if the switch does
                  // not hand the stored native choice along.
                  EXPECT_FALSE(app.nativeToo);
                  // Both rows stay where they were, the one switched on too.
                  QStringList rows;
                  // Before the press XTerm was listed as an exception because it was off. Now it
                  // is on like Text Editor, which this mode does not list, yet its row has to
                  // stay: a row that vanished under the pointer could not be switched back.
                  for (const QVariant& row : m.autoPopUp()->autoApps())
                      rows.append(row.toMap().value(u"id"_qs).toString());
                  EXPECT_EQ(rows, (QStringList{mail, terminal}));
              }},
             {"an application's native check box stores the choice and keeps it on", "AutoPopSection",
              withApps(AutoPopMode::chosen),
              text("writeBox.auto.app.nativeToo", {{u"native"_qs, L::nativeName(u"en"_qs)}}),
              [](SettingsModel&, SettingsTestHost&host) {
                  const AutoPopApp app = host.store.settings().autoPopApps.value(editor);
                  // The check box's name does not include the application. In chosen mode just one
                  // application is listed, so the press can only have met Text Editor's box.
                  EXPECT_TRUE(app.nativeToo);
                  EXPECT_EQ(app.enabled, std::optional<bool>(true));
              }},
             {"the native check box of an application switched off does nothing", "AutoPopSection",
              withApps(AutoPopMode::all),
              text("writeBox.auto.app.nativeToo", {{u"native"_qs, L::nativeName(u"en"_qs)}}),
              [](SettingsModel&, SettingsTestHost&host) {
                  EXPECT_FALSE(host.store.settings().autoPopApps.value(terminal).nativeToo);
              }},
             {"the English switch stores the kinds", "AutoPopSection", withApps(AutoPopMode::chosen),
              text("writeBox.auto.kind.english"),
              [](SettingsModel&, SettingsTestHost&host) { EXPECT_FALSE(host.store.settings().autoPopEnglish); }},
             {"turning accessibility on", "AutoPopSection",
              [](SettingsTestHost&host) { host.store.update([](AppSettings& s) { s.autoPop = AutoPopMode::all; }); },
              text("settings.permission.accessibility.turnOn"),
              [](SettingsModel&, SettingsTestHost&host) { EXPECT_TRUE(host.accessibilityOn); }},
             {"signed out, the account button opens the sign-in window", "AccountSection", none, text("account.login"),
              [](SettingsModel&, SettingsTestHost&host) { EXPECT_TRUE(host.calls.contains(u"showLoginWindow"_qs)); }},
             {"a recorder starts recording its field with the hot keys paused", "HotkeysSection", none,
              text("settings.hotkey.recorder.aria", {{u"feature"_qs, text("feature.clipboard")},
                                                     {u"hotkey"_qs, keyLabel(AppSettings().clipboardHotkey)}}),
              [](SettingsModel&m, SettingsTestHost&host) {
                  EXPECT_EQ(m.hotkeys()->recording(), int(Kind::clipboard));
                  // Exactly one pause and no resume: while the field records, the application's
                  // own hot keys must not fire on the keys being pressed.
                  EXPECT_EQ(host.pauses, QList<bool>{true});
                  // Ends the recording before the model is destroyed, so no case leaves one
                  // running.
                  m.hotkeys()->endRecording();
              }},
         }) {
        SCOPED_TRACE(c.name);
        SettingsTestHost host;
        c.setUp(host);
        noServerLanguages(host);
        SettingsModel model(host);
        auto view = show(c.view, model);
        ASSERT_TRUE(view);
        test::drainEvents();
        // An assertion, because the checks of the case mean nothing when the control was not found
        // or could not be pressed.
        ASSERT_TRUE(press(view->rootObject(), c.control)) << c.control.toStdString();
        // The press may start a coroutine in the model or the host, so its effects are awaited
        // before they are checked.
        test::drainEvents();
        c.expect(model, host);
    }
}

// Without a notification server the notifications row leads to the desktop's notification settings, where a known
// settings program can open them; elsewhere it offers no button.
TEST_F(SettingsViewsTest, TheNotificationsRowOpensTheDesktopsSettingsWhereAProgramCan)
{
    struct Case {
        const char* name;
        bool notificationsOn;
        bool programInstalled;
        bool button;
    };
    // The last case has a settings program too, so its missing button is due to the answering
    // server and not to a missing program.
    for (const Case& c : std::initializer_list<Case>{
             {"no server, a settings program", false, true, true},
             {"no server, no settings program", false, false, false},
             {"a server answers", true, true, false},
         }) {
        SCOPED_TRACE(c.name);
        SettingsTestHost host;
        // Both answers are scripted before the model is made, so it cannot pick up the host's
        // defaults first.
        host.notificationsOn = c.notificationsOn;
        host.notificationSettingsInstalled = c.programInstalled;
        noServerLanguages(host);
        SettingsModel model(host);
        auto view = show("PermissionsSection", model);
        ASSERT_TRUE(view);
        // Whether notifications are available is answered by a coroutine, so the row is settled
        // only after this.
        test::drainEvents();
        const QString open = text("action.openSystemSettings");
        EXPECT_EQ(test::control(view->rootObject(), open) != nullptr, c.button);
        if (c.button) {
            ASSERT_TRUE(press(view->rootObject(), open));
            test::drainEvents();
            // Counted instead of merely looked for, so that a press that acts twice fails.
            EXPECT_EQ(host.calls.count(u"openNotificationSettings"_qs), 1);
        }
        // The keyboard walk is repeated per case, because the row has a button in one of them and
        // none in the others.
        test::expectTabReachesEveryControl(*view, c.name);
    }
}

// The field of the way the account confirms takes the keyboard focus, and the code field once a code was sent;
// Escape there cancels the box.
TEST_F(SettingsViewsTest, KeyboardFocusFollowsTheDeletionWayAndEscapeCancels)
{
    struct Case {
        const char* name;
        bool hasPassword;
        bool sendCode;
        const char* focused; // the key of the field's accessible name
    };
    for (const Case& c :
         std::initializer_list<Case>{{"a password", true, false, "settings.delete.confirmLabel"},
                                     {"a code", false, false, "auth.code"},
                                     {"a code, once sent after the focus moved on", false, true, "auth.code"}}) {
        SCOPED_TRACE(c.name);
        SettingsTestHost host;
        host.signIn(QStringLiteral("ada@example.com"));
        // The password flag decides the way to confirm: with a password the box asks for it,
        // without one it asks for a code.
        host.account = AccountInfo{QStringLiteral("ada@example.com"), std::nullopt, c.hasPassword, std::nullopt};
        noServerLanguages(host);
        SettingsModel model(host);
        auto view = show("AccountSection", model);
        ASSERT_TRUE(view);
        // An item has the active focus only in an active window; without this the focus checks and
        // the key press below would find nothing.
        view->requestActivate();
        test::drainEvents();
        ASSERT_TRUE(press(view->rootObject(), text("settings.delete")));
        test::drainEvents();
        if (c.sendCode) {
            // Moves the focus to Cancel first. Otherwise the code field could still hold it from
            // the opening of the box, and the test could not tell that sending the code brings it
            // back.
            ASSERT_TRUE(test::focusByName(view->rootObject(), text("common.cancel")));
            ASSERT_TRUE(press(view->rootObject(), text("settings.delete.sendCode")));
            test::drainEvents();
        }
        QQuickItem* focused = view->activeFocusItem();
        // Without a focused item the name is empty, so the comparison fails with a readable
        // message instead of reading through a null pointer.
        const QString name = focused ? test::accessibleName(focused) : QString();
        EXPECT_EQ(name, text(c.focused));
        // Escape in the field is the box's Cancel.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        test::drainEvents();
        EXPECT_FALSE(model.deletion()->deleteOpen());
        model.deletion()->resetDeleteBox();
        test::drainEvents();
    }
}

// In a window shorter than the form, a control that Tab reaches below the fold is scrolled into view, and a section
// the window is asked for comes to the top.
TEST_F(SettingsViewsTest, ScrollsToTheFocusAndToTheAskedSection)
{
    SettingsTestHost host;
    host.signIn(QStringLiteral("ada@example.com"));
    noServerLanguages(host);
    SettingsModel model(host);
    // Loaded directly and not through show(), which sets no height. The fixed 400 makes the window
    // shorter than the form, so there is something to scroll.
    auto view = views.show(u"import Vantrop.Settings\nSettingsView { width: 560; height: 400 }"_qs,
                           {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    ASSERT_TRUE(view);
    view->requestActivate();
    test::drainEvents();
    QQuickItem* root = view->rootObject();
    auto* scroller = root->findChild<QQuickItem*>(QStringLiteral("formScroller"));
    ASSERT_TRUE(scroller);
    // A condition of the test: if the content fitted into 400, every control would be in view and
    // the checks below would prove nothing.
    ASSERT_GT(QQmlProperty::read(scroller, QStringLiteral("contentHeight")).toReal(), 400);

    // The whole item has to be inside, not just a part. In a root 400 high, an item 30 high at 380
    // ends at 410 and counts as outside.
    const auto inView = [&](QQuickItem* item) {
        const qreal top = item->mapToItem(root, QPointF(0, 0)).y();
        return top >= 0 && top + item->height() <= root->height();
    };
    QQuickItem* voice = test::control(root, text("settings.voice"));
    ASSERT_TRUE(voice);
    // Shows that the control starts outside, so being in view later is the result of the focus.
    EXPECT_FALSE(inView(voice));
    // Gives the focus with the reason the Tab key would give, without walking through all the
    // controls before it.
    voice->forceActiveFocus(Qt::TabFocusReason);
    test::drainEvents();
    EXPECT_TRUE(inView(voice));

    // Back up with Shift+Tab: the usage picker, far above, is revealed again.
    QQuickItem* work = test::control(root, text("settings.usage.label") + u": "_qs + text("mode.work"));
    ASSERT_TRUE(work);
    work->forceActiveFocus(Qt::BacktabFocusReason);
    test::drainEvents();
    EXPECT_TRUE(inView(work));

    model.showSection(SettingsModel::Section::Permissions);
    test::drainEvents();
    // Searched with shown(), which does not require a focusable item, since the permission row may
    // be plain text.
    QQuickItem* screen = shown(root, text("settings.permission.screen"));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(inView(screen));
    // The content has moved from its start, so the section was brought into view by scrolling.
    EXPECT_GT(QQmlProperty::read(scroller, QStringLiteral("contentY")).toReal(), 0);
}

// The wrapping layout as QML places it: the item's own width when it has one, else 400; hidden children take no place.
TEST_F(SettingsViewsTest, FlowLayoutWrapsAtItsWidthOrAt400)
{
    struct Case {
        const char* name;
        const char* width; // QML for the width, empty for none
        QSizeF size;
    };
    // A row of n boxes takes 60n + 6(n - 1). At 400 six fit with 390, as seven need 456; ten boxes
    // make two rows, 2 * 20 + 6 = 46 high. At 200 three fit with 192, as four need 258; ten boxes
    // make four rows, 4 * 20 + 3 * 6 = 98 high.
    for (const Case& c : std::initializer_list<Case>{{"no width: rows of six", "", {390, 46}},
                                                     {"200 wide: rows of three", "width: 200", {192, 98}}}) {
        SCOPED_TRACE(c.name);
        // The parent is 500 wide on purpose: if the layout took that width, seven boxes would fit
        // in a row and the result would be 456 wide instead of 390.
        auto view = views.show(
            QStringLiteral("import QtQuick\nimport Vantrop.Settings\nItem {\n"
                           "    width: 500; height: 200\n"
                           "    FlowLayout {\n        objectName: \"flow\"; spacing: 6; %1\n"
                           "        Rectangle { visible: false; implicitWidth: 60; implicitHeight: 20 }\n"
                           "        Repeater { model: 10; Rectangle { implicitWidth: 60; implicitHeight: 20 } }\n"
                           "    }\n}")
                .arg(QString::fromLatin1(c.width)));
        ASSERT_TRUE(view);
        test::drainEvents();
        auto* flow = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("flow"));
        ASSERT_TRUE(flow);
        EXPECT_EQ(QSizeF(flow->implicitWidth(), flow->implicitHeight()), c.size);
        QList<QPointF> origins;
        for (QQuickItem* child : flow->childItems()) {
            // Leaves out the hidden box and the Repeater, which is itself a child item but has no
            // implicit width.
            if (child->isVisible() && child->implicitWidth() > 0)
                origins.append(child->position());
        }
        ASSERT_EQ(origins.size(), 10);
        // The hidden box comes first among the children, so a first visible box at the origin
        // shows that no gap was kept for it.
        EXPECT_EQ(origins.first(), QPointF(0, 0));
        // The last box stands in the last row, one box height above the bottom: 46 - 20 = 26
        // without a width and 98 - 20 = 78 at 200.
        EXPECT_EQ(origins.last().y(), c.size.height() - 20);
    }
}

// Every text of the form is looked up again when the interface language switches: headers, switches, statuses,
// recorders' names and the model's chips alike.
TEST_F(SettingsViewsTest, AnInterfaceLanguageSwitchRedrawsTheForm)
{
    // Allowed before the view is made; the pseudo-locale is the second language that the test
    // switches to.
    L::setAllowPseudo(true);
    L::setLanguage(L::englishTag);
    SettingsTestHost host;
    host.signIn(QStringLiteral("ada@example.com"));
    noServerLanguages(host);
    SettingsModel model(host);
    auto view = show("SettingsView", model);
    ASSERT_TRUE(view);
    test::drainEvents();
    // A function and not a list, because each call looks the texts up again in the language
    // current at that moment.
    const auto texts = [] {
        return QStringList{
            text("settings.hotkeys"),
            text("settings.autostart"),
            text("settings.permission.granted"),
            text("dim.synonyms"),
            text("account.logout"),
            text("settings.hotkey.recorder.aria", {{u"feature"_qs, text("feature.screenshot")},
                                                   {u"hotkey"_qs, keyLabel(AppSettings().screenshotHotkey)}})};
    };
    const QStringList english = texts();
    for (const QString& name : english)
        EXPECT_TRUE(shown(view->rootObject(), name)) << name.toStdString();

    L::setLanguage(L::pseudoTag);
    const QStringList pseudo = texts();
    // If both languages gave the same texts, the old view would already satisfy the search below.
    ASSERT_NE(pseudo, english);
    // The switch is announced to the views on the next turn of the loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(view->rootObject(), pseudo.first()) != nullptr; }));
    for (qsizetype i = 0; i < pseudo.size(); ++i) {
        EXPECT_TRUE(shown(view->rootObject(), pseudo[i])) << pseudo[i].toStdString();
        // The old text has to be gone as well, or an item that was added beside a stale one would
        // pass.
        EXPECT_FALSE(shown(view->rootObject(), english[i])) << english[i].toStdString();
    }
    L::setLanguage(L::englishTag);
}

// A menu picker opens its list; choosing another entry reaches the model, choosing the current one does nothing.
TEST_F(SettingsViewsTest, AMenuPickerChoosesFromItsList)
{
    struct Case {
        const char* name;
        const char* entry;
        bool asked; // the host's consent was asked
        AutoPopModel::AutoPop mode;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"another mode asks for consent and shows the mode set", "writeBox.auto.mode.chosen", true,
              AutoPopModel::AutoPop::Chosen},
             {"the current mode changes nothing", "writeBox.auto.mode.off", false, AutoPopModel::AutoPop::Off}}) {
        SCOPED_TRACE(c.name);
        SettingsTestHost host;
        // The consent equals the mode that is picked, so the model ends there. With the default
        // answer it would show the mode for all applications instead.
        host.consent = AutoPopMode::chosen;
        noServerLanguages(host);
        SettingsModel model(host);
        auto view = show("AutoPopSection", model);
        ASSERT_TRUE(view);
        view->requestActivate();
        test::drainEvents();
        // The list lives in the window's overlay, outside the section's items.
        EXPECT_FALSE(test::control(view->contentItem(), text(c.entry)));
        // The picker belongs to the section, so it is searched from the root, while the entries of
        // its list are searched from the window's content.
        ASSERT_TRUE(press(view->rootObject(), text("writeBox.auto.title")));
        test::drainEvents();
        ASSERT_TRUE(press(view->contentItem(), text(c.entry)));
        test::drainEvents();
        // Picking the current entry must not ask the host, since the question would reach the user
        // although nothing changes.
        EXPECT_EQ(host.calls.contains(u"confirmAutoPop"_qs), c.asked);
        EXPECT_EQ(model.autoPopUp()->autoPop(), int(c.mode));
        // The list closed.
        EXPECT_FALSE(test::control(view->contentItem(), text(c.entry)));
    }
}

// A recorder without a status line keeps the line's width free, so that the key faces of every row end at the
// same place; a status that wraps does not move its face either.
TEST_F(SettingsViewsTest, RecorderFacesLineUpWithAndWithoutAStatus)
{
    SettingsTestHost host;
    host.quickCheck = HotkeyCheck{false, std::nullopt}; // undetermined: no status line
    // Gives the clipboard row a status, so a row with one and a row without one are compared in
    // the same view.
    host.problems[Kind::clipboard] = text("settings.hotkey.taken");
    noServerLanguages(host);
    SettingsModel model(host);
    auto view = show("HotkeysSection", model);
    ASSERT_TRUE(view);
    test::drainEvents();
    // Makes sure that quick translate really has no status; with one, the test would not cover the
    // empty case.
    EXPECT_TRUE(model.hotkeys()->hotkeyStatus(int(Kind::quickTranslate)).isEmpty());
    QList<qreal> rightEdges;
    // The store is new, so the recorders carry the default hot keys in their names and can be
    // found by them.
    for (const auto& [feature, stored] : std::initializer_list<std::pair<const char*, QString>>{
             {"feature.screenshot", AppSettings().screenshotHotkey},
             {"feature.clipboard", AppSettings().clipboardHotkey},
             {"feature.quickTranslate", AppSettings().quickTranslateHotkey}}) {
        QQuickItem* face =
            test::control(view->rootObject(), text("settings.hotkey.recorder.aria",
                                                   {{u"feature"_qs, text(feature)}, {u"hotkey"_qs, keyLabel(stored)}}));
        ASSERT_TRUE(face) << feature;
        // The right edge is mapped into the root, because each face's own position is relative to
        // its row and would not be comparable.
        rightEdges.append(face->mapToItem(view->rootObject(), QPointF(face->width(), 0)).x());
    }
    // The screenshot row is the reference for the other two, and the edges have to match exactly.
    EXPECT_EQ(rightEdges[0], rightEdges[1]);
    EXPECT_EQ(rightEdges[0], rightEdges[2]);
}

// What is typed into the code field goes to the model, and the field shows the model's cleaned code: digits only,
// at most six, however it was typed.
TEST_F(SettingsViewsTest, TheCodeFieldShowsTheCleanedCode)
{
    SettingsTestHost host;
    host.signIn(QStringLiteral("ada@example.com"));
    // The account has no password, so the box offers the code field.
    host.account = AccountInfo{QStringLiteral("ada@example.com"), std::nullopt, false, std::nullopt};
    noServerLanguages(host);
    SettingsModel model(host);
    auto view = show("DeleteAccountBox", model);
    ASSERT_TRUE(view);
    view->requestActivate();
    // Opened after the window was activated, so that the code field can take the keyboard focus.
    model.deletion()->openDeleteBox();
    test::drainEvents();
    QQuickItem* field = test::control(view->rootObject(), text("auth.code"));
    ASSERT_TRUE(field);
    // The keys go to the window and from there to the focused item, so without the focus the
    // typing would miss the field.
    ASSERT_TRUE(field->hasActiveFocus());
    // One key at a time, as a user types. The space, the hyphen and the letter are dropped, and 7
    // and 8 come after the sixth digit, which leaves 123456.
    for (const char typed : std::string_view("12 34-5x6 78"))
        QTest::keyClick(view.get(), typed);
    test::drainEvents();
    EXPECT_EQ(model.deletion()->deleteCode(), u"123456"_qs);
    // The field is checked apart from the model, because it could still show the typed characters
    // while the model holds the reduced code.
    EXPECT_EQ(field->property("text").toString(), u"123456"_qs);
    EXPECT_TRUE(model.deletion()->canConfirmDelete());
    // Return in the field confirms.
    QTest::keyClick(view.get(), Qt::Key_Return);
    test::drainEvents();
    // An assertion, because reading the first entry of an empty list is not allowed. The exact
    // count also catches a Return that confirms twice.
    ASSERT_EQ(host.deletions.size(), 1);
    EXPECT_EQ(host.deletions.first().code(), std::optional<QString>(u"123456"_qs));
}

} // namespace
} // namespace vantrop
