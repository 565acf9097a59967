// The delegate's paste-back in the desktop session with the real clipboard, XTest keys and window manager: which
// window gets the text, what the clipboard holds afterwards, and what the user is told.
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/PasteBackCoordinator.h"

#include "app/desktop/PasteBack.h"
#include "capture/ClipboardCapture.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/L.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Clipboard.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"
#include "support/FakeFieldReader.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"
#include "support/Spin.h"
#include "support/e2e/X11Desktop.h"

#include "ShellTestOptions.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRasterWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

const QString original = QStringLiteral("i has a apple");
const QString corrected = QStringLiteral("I have an apple");
const QByteArray previous = "what the clipboard held before";

class PasteBackDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L::setLanguage(L::englishTag);
        AppDelegate::Options options = test::shellTestOptions(dir, std::make_shared<test::FakeTransport>(), notices);
        options.capture.clipboard = std::shared_ptr<platform::Clipboard>(platform::makeX11Clipboard());
        options.capture.keyboard = std::shared_ptr<platform::Keyboard>(platform::makeX11Keyboard());
        options.capture.windows = windows;
        options.capture.fields = fields;
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_EQ(delegate->start(), std::nullopt);
        test::drainEvents(20);
    }

    void TearDown() override
    {
        // A restore still under way runs on the delegate's clipboard.
        test::spinFor(PasteBack::restoreBound + 200ms);
        delegate.reset();
    }

    // The helper with the original text selected in its line, focused, its clipboard holding `formats`.
    void prepare(test::DesktopHelper& helper, const QList<std::pair<QString, QByteArray>>& formats)
    {
        helper.show(QPoint(200, 300));
        helper.setText("line", original);
        helper.focus("line");
        helper.select("line", 0, int(original.size()));
        helper.ownClipboard(formats);
        ASSERT_TRUE(activeIs(helper.windowId()));
    }

    bool activeIs(quint32 window)
    {
        return test::spinUntil([&] { return windows->activeWindow() == window; }, 5s);
    }

    platform::RunningApplication applicationOf(test::DesktopHelper& helper)
    {
        const std::optional<platform::RunningApplication> app = windows->applicationOf(helper.windowId());
        EXPECT_TRUE(app);
        return app.value_or(platform::RunningApplication{});
    }

    // The text of the visible snack pill, or an empty text.
    static QString snackText()
    {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (auto* view = qobject_cast<QQuickView*>(window); view && view->isVisible() && view->rootObject())
                if (const QVariant text = view->rootObject()->property("text"); text.isValid())
                    return text.toString();
        return {};
    }

    QString log() const
    {
        QString text;
        const QDir logs(dir.filePath(QStringLiteral("logs")));
        for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    QStringList notified() const
    {
        test::drainEvents(10);
        QStringList texts;
        for (const auto& sent : notices->sent)
            texts << sent.summary + u' ' + sent.body;
        return texts;
    }

    QTemporaryDir dir;
    std::shared_ptr<test::FakeNotificationBus> notices = std::make_shared<test::FakeNotificationBus>();
    std::shared_ptr<test::FakeFieldReader> fields = std::make_shared<test::FakeFieldReader>();
    std::shared_ptr<platform::DesktopWindows> windows =
        std::shared_ptr<platform::DesktopWindows>(platform::makeX11DesktopWindows());
    std::unique_ptr<AppDelegate> delegate;
};

// Where the focus is when the replace comes decides: the target or one of our windows in front gives the target the
// paste; another application's window, a target that quit or assistive technologies turned off leave the text on
// the clipboard, and nothing is pasted anywhere.
TEST_F(PasteBackDesktopTest, PastesOnlyIntoTheTargetWindow)
{
    enum class Front { target, ours, other, targetGone };
    struct Case {
        const char* name;
        Front front;
        bool accessibility;
        bool pasted;
    };
    test::DesktopHelper target;
    test::DesktopHelper other;
    other.show(QPoint(900, 300));
    other.setText("line", QStringLiteral("another application"));
    for (const Case& c : std::initializer_list<Case>{
             {"the target in front", Front::target, true, true},
             {"a bubble of ours in front", Front::ours, true, true},
             {"another application in front", Front::other, true, false},
             {"the target quit", Front::targetGone, true, false},
             {"assistive technologies off", Front::target, false, false},
         }) {
        SCOPED_TRACE(c.name);
        fields->enabled = c.accessibility;
        prepare(target, {{QStringLiteral("text/plain"), previous}});
        const int targetPastes = target.count("pastes");
        const int otherPastes = other.count("pastes");
        platform::RunningApplication app = applicationOf(target);
        QRasterWindow ours;
        std::unique_ptr<test::DesktopHelper> gone;
        switch (c.front) {
        case Front::target:
            break;
        case Front::ours:
            ours.setGeometry(700, 600, 240, 120);
            ours.show();
            ours.requestActivate();
            ASSERT_TRUE(activeIs(quint32(ours.winId())));
            break;
        case Front::other:
            other.focus("line");
            ASSERT_TRUE(activeIs(other.windowId()));
            break;
        case Front::targetGone:
            gone = std::make_unique<test::DesktopHelper>();
            gone->show(QPoint(300, 500));
            app = applicationOf(*gone);
            gone.reset();
            ASSERT_TRUE(test::spinUntil([&] { return !windows->applicationOf(app.window); }, 5s));
            break;
        }

        const qsizetype pastedLines = log().count(QStringLiteral("INFO grammar.replace pasted"));
        const qsizetype copiedLines = log().count(QStringLiteral("INFO grammar.replace copied"));
        const bool pasted =
            test::waitFor(delegate->capture().pasteBackFlow().pasteInto(corrected, app, QRectF(300, 300, 200, 80)));
        EXPECT_EQ(pasted, c.pasted);
        EXPECT_EQ(snackText(),
                  L::text(c.pasted ? QStringLiteral("snack.replaced") : QStringLiteral("snack.replaceFallback")));
        EXPECT_EQ(log().count(QStringLiteral("INFO grammar.replace pasted")) - pastedLines, c.pasted ? 1 : 0);
        EXPECT_EQ(log().count(QStringLiteral("INFO grammar.replace copied")) - copiedLines, c.pasted ? 0 : 1);
        if (c.pasted) {
            EXPECT_TRUE(test::spinUntil([&] { return target.text("line") == corrected; }, 3s))
                << target.text("line").toStdString();
            // The user's clipboard comes back once the target has read the text.
            EXPECT_TRUE(
                test::spinUntil([&] { return target.clipboardData(QStringLiteral("text/plain")) == previous; }, 4s));
        } else {
            test::spinFor(300ms);
            EXPECT_EQ(target.text("line"), original);
            EXPECT_EQ(target.count("pastes"), targetPastes);
            EXPECT_EQ(target.clipboardData(QStringLiteral("text/plain")), corrected.toUtf8());
        }
        EXPECT_EQ(other.count("pastes"), otherPastes) << "nothing reaches another window";
        EXPECT_EQ(other.text("line"), QStringLiteral("another application"));
    }
}

// A replace from the sidebar closes it before the paste; the window manager then hands the focus to the window that
// had it before, here another application's. Where the focus was when the replace was asked for decides, so the
// target still gets the paste and the other window nothing.
TEST_F(PasteBackDesktopTest, TheFocusThatMovesOnWhenTheSidebarClosesDoesNotStopThePaste)
{
    test::DesktopHelper target;
    test::DesktopHelper other;
    other.show(QPoint(900, 300));
    other.setText("line", QStringLiteral("another application"));
    prepare(target, {{QStringLiteral("text/plain"), previous}});
    const platform::RunningApplication app = applicationOf(target);
    other.focus("line");
    ASSERT_TRUE(activeIs(other.windowId()));
    QRasterWindow sidebar;
    sidebar.setGeometry(1400, 0, 440, 800);
    sidebar.show();
    sidebar.requestActivate();
    ASSERT_TRUE(activeIs(quint32(sidebar.winId())));

    // As the window does: it closes, then asks for the paste.
    sidebar.hide();
    delegate->capture().pasteBackFlow().pasteBack(corrected, app, QRectF(1400, 0, 440, 800));

    EXPECT_TRUE(test::spinUntil([&] { return target.text("line") == corrected; }, 5s))
        << target.text("line").toStdString() << log().toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return log().contains(QStringLiteral("INFO grammar.replace pasted")); }, 3s));
    EXPECT_EQ(other.count("pastes"), 0);
    EXPECT_EQ(other.text("line"), QStringLiteral("another application"));
}

// Without assistive technologies the notice of how to turn them on comes once, however often the replace falls back.
TEST_F(PasteBackDesktopTest, AsksForAssistiveTechnologiesOnce)
{
    fields->enabled = false;
    test::DesktopHelper target;
    prepare(target, {{QStringLiteral("text/plain"), previous}});
    const QString notice = L::text(QStringLiteral("paste.accessibilityOff"));
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_FALSE(test::waitFor(delegate->capture().pasteBackFlow().pasteInto(corrected, applicationOf(target),
                                                                                 QRectF(300, 300, 200, 80))));
    const QStringList texts = notified();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(notice); }), 1)
        << texts.join(u'\n').toStdString();
}

// A concealed clipboard is never put back: after the paste the corrected text stays.
TEST_F(PasteBackDesktopTest, AConcealedClipboardIsNotRestored)
{
    struct Case {
        const char* name;
        QString mark;
        QByteArray value;
    };
    test::DesktopHelper target;
    for (const Case& c : std::initializer_list<Case>{
             {"concealed", ClipboardCapture::concealedType, "1"},
             {"a password manager's secret", ClipboardCapture::passwordManagerHintType, "secret"},
         }) {
        SCOPED_TRACE(c.name);
        prepare(target, {{QStringLiteral("text/plain"), "hunter2"}, {c.mark, c.value}});
        ASSERT_TRUE(target.clipboardFormats().contains(c.mark));
        EXPECT_TRUE(test::waitFor(delegate->capture().pasteBackFlow().pasteInto(corrected, applicationOf(target),
                                                                                QRectF(300, 300, 200, 80))));
        EXPECT_TRUE(test::spinUntil([&] { return target.text("line") == corrected; }, 3s));
        test::spinFor(PasteBack::restoreBound + 300ms);
        EXPECT_EQ(target.clipboardData(QStringLiteral("text/plain")), corrected.toUtf8());
        EXPECT_FALSE(target.clipboardFormats().contains(c.mark));
    }
}

} // namespace
} // namespace vantrop
