// The help window's model: the feedback mail and its failure path, the copied state, the note; and the opening of
// the mail through the desktop's real mailto handler (xdg-mime, xdg-open) of a test desktop entry.
#include "app/settings/HelpModel.h"

#include "core/account/SignInRules.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

// Keeps what the model asks of its host, in order, so the tests can check both the content and the
// number of calls.
class RecordingHelpHost : public HelpHost {
public:
    FeedbackDiagnostics record{
        u"1.0.0"_qs,          u"7"_qs, u"Debian GNU/Linux 12 (bookworm)"_qs, u"en"_qs, u"ja"_qs, u"work"_qs,
        u"ada@example.com"_qs};
    std::vector<QString> copies;
    std::vector<QUrl> opened;

    FeedbackDiagnostics diagnostics() override { return record; }
    void copyText(const QString& text) override { copies.push_back(text); }
    void openUrl(const QUrl& url) override { opened.push_back(url); }
    void showSnack(const QString&, const QRectF&) override {}
};

struct Fixture {
    RecordingHelpHost host;
    // The mail hook fills this on a pool thread without a lock, and reads `mailOpens` there too.
    // Touch either only while no mail is on its way, as after mailAndWait.
    std::vector<QUrl> mails;
    bool mailOpens = true;
    int resizes = 0;
    // Declared last so that it is destroyed first: it refers to `host`, and its callbacks reach
    // the other members through `this`.
    HelpModel model;

    explicit Fixture(std::chrono::milliseconds copiedFor = 2s)
        : model(host, {[this](const QUrl& url) {
                           mails.push_back(url);
                           return mailOpens;
                       },
                       copiedFor})
    {
        model.setOnResize([this] { ++resizes; });
    }
};

// Presses "mail" and waits until its outcome is applied.
void mailAndWait(HelpModel& model)
{
    // mailSupport returns before the outcome is known. The wait has to run the event loop, since
    // the outcome is applied on the main thread; a plain sleep would never see it. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    model.mailSupport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isMailing(); }, 10000));
}

// A mail hook that holds its pool thread until released, so the tests can act while the mail is on its way.
struct HeldMail {
    QSemaphore entered;
    QSemaphore release;
    std::atomic<int> calls = 0;
    // Not atomic: set it before releasing the semaphore, whose acquire in the hook makes the new
    // value visible there.
    bool opens = false;

    HelpHooks hooks()
    {
        return {[this](const QUrl&) {
            ++calls;
            entered.release();
            // The result is ignored, so after ten seconds without a permit the hook simply goes on
            // and answers with `opens`.
            release.tryAcquire(1, 10000); // never hangs the test
            return opens;
        }};
    }
};

TEST(HelpModelTest, MailCarriesTheDiagnosticsOrFallsBackToTheCopiedAddress)
{
    Fixture f;
    f.mailOpens = false;
    mailAndWait(f.model);
    ASSERT_EQ(f.mails.size(), 1u);
    EXPECT_EQ(f.mails[0], FeedbackMail::url(f.host.record, L::text(u"help.mailHint"_qs)));
    EXPECT_EQ(f.host.copies, std::vector<QString>{FeedbackMail::supportAddress()});
    EXPECT_TRUE(f.model.copied());
    EXPECT_EQ(f.model.note(), L::text(u"help.noMailApp"_qs));
    EXPECT_EQ(f.resizes, 1);

    // A second failure changes nothing visible; a success removes the note.
    mailAndWait(f.model);
    // The address is copied again, but the note is already there, so no resize is reported. Only
    // the note appearing or vanishing counts.
    EXPECT_EQ(f.resizes, 1);
    f.mailOpens = true;
    mailAndWait(f.model);
    EXPECT_FALSE(f.model.hasNote());
    EXPECT_EQ(f.resizes, 2);
    // One copy for each of the two failures; the success copies nothing.
    EXPECT_EQ(f.host.copies.size(), 2u);
}

TEST(HelpModelTest, MailRunsOffTheMainThreadAndASecondPressWaitsForIt)
{
    RecordingHelpHost host;
    HeldMail mail;
    HelpModel model(host, mail.hooks());
    model.mailSupport();
    // Once this permit arrives, the hook is surely running on its pool thread and blocked there,
    // so what follows happens in the middle of a mail.
    ASSERT_TRUE(mail.entered.tryAcquire(1, 5000));
    EXPECT_TRUE(model.isMailing());

    // While the hook blocks, the main thread runs its events and a second press starts nothing.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000));
    model.mailSupport();
    // Copying by hand works during a mail and brings no note, which belongs to the failed mail
    // alone.
    model.copyAddress();
    EXPECT_TRUE(model.copied());
    EXPECT_FALSE(model.hasNote());

    mail.release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isMailing(); }, 5000));
    EXPECT_EQ(mail.calls.load(), 1);
    EXPECT_EQ(model.note(), L::text(u"help.noMailApp"_qs));
    // One copy by hand and one from the failed mail.
    EXPECT_EQ(host.copies.size(), 2u);

    // Once the outcome is in, the next press mails again.
    mail.opens = true;
    // The permit is given ahead of the press. The semaphore keeps it, so the hook passes straight
    // through and mailAndWait is not held up.
    mail.release.release();
    mailAndWait(model);
    EXPECT_EQ(mail.calls.load(), 2);
    EXPECT_FALSE(model.hasNote());
}

TEST(HelpModelTest, AModelDestroyedWhileTheMailRunsHearsNothing)
{
    RecordingHelpHost host;
    HeldMail mail;
    auto model = std::make_unique<HelpModel>(host, mail.hooks());
    int resizes = 0;
    model->setOnResize([&] { ++resizes; });
    model->mailSupport();
    ASSERT_TRUE(mail.entered.tryAcquire(1, 5000));
    // Destroyed while the hook is still blocked, so the failure it reports later has no model left
    // to apply it.
    model.reset();

    mail.release.release();
    // Both steps are needed before the checks: first the pool thread must finish, then anything it
    // queued for the main thread must get its turn. Checked earlier, the counts would be zero for
    // the wrong reason.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    test::drainEvents();
    EXPECT_TRUE(host.copies.empty());
    EXPECT_EQ(resizes, 0);
}

TEST(HelpModelTest, CopiedLastsFromTheLastCopy)
{
    Fixture f(300ms);
    f.model.copyAddress();
    QThread::msleep(200);
    test::drainEvents();
    f.model.copyAddress();
    // Sleeping blocks the timers, and the drain after it lets an overdue one fire. A timer left
    // over from the first copy would end the state at 300 ms and be caught here.
    QThread::msleep(200);
    test::drainEvents();
    // 400 ms after the first copy, 200 after the second.
    EXPECT_TRUE(f.model.copied());
    QElapsedTimer timer;
    timer.start();
    // The state should end about 500 ms after the first copy; the bound of two seconds only
    // tolerates a slow machine.
    while (f.model.copied() && timer.elapsed() < 2000)
        test::drainEvents(1);
    EXPECT_FALSE(f.model.copied());
}

TEST(HelpModelTest, SupportPageOpensInTheInterfaceLanguage)
{
    Fixture f;
    f.model.openFAQ();
    ASSERT_EQ(f.host.opened.size(), 1u);
    EXPECT_EQ(f.host.opened[0], SignInRules::legalLink(u"support"_qs, L::language()));
}

// A desktop whose only mailto handler is a test entry that writes the link it was given to a file.
class MailHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP", "DE", "BROWSER"})
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("XDG_DATA_HOME", dir.filePath(u"data"_qs).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(u"config"_qs).toUtf8());
        // This directory is never created, so the handlers installed on the system are not found
        // through it.
        qputenv("XDG_DATA_DIRS", dir.filePath(u"none"_qs).toUtf8());
        qputenv("XDG_CONFIG_DIRS", dir.filePath(u"none"_qs).toUtf8());
        // Without a desktop name, xdg-open takes its generic path instead of handing the link to a
        // particular desktop's own opener; BROWSER would be a fallback on that path.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DE");
        qunsetenv("BROWSER");
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so later tests would otherwise inherit
        // paths into a deleted directory.
        for (const Saved& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

    // Sets up the chain a link travels: the list names the default entry, the entry names the
    // script, and the script writes down its argument.
    void installHandler()
    {
        const QString script = dir.filePath(u"handler.sh"_qs);
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written under another name and then moved within the same directory, so a reader finds
        // either no file or the whole link. printf adds no line break, which keeps an exact
        // comparison possible.
        file.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/received.tmp\"\n"
                   "mv \"$(dirname \"$0\")/received.tmp\" \"$(dirname \"$0\")/received\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(dir.filePath(u"data/applications"_qs)));
        QFile entry(dir.filePath(u"data/applications/vantrop-test-mail.desktop"_qs));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=Test mail\nExec=" + script.toUtf8() +
                     " %u\nMimeType=x-scheme-handler/mailto;\n"));
        entry.close();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(u"config"_qs)));
        QFile list(dir.filePath(u"config/mimeapps.list"_qs));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/mailto=vantrop-test-mail.desktop\n");
    }

    // The handler runs as a separate process and may finish after the link was opened, hence the
    // polling. A file that can be opened is complete, thanks to the move; at the limit the result
    // is a null string.
    QString received(std::chrono::milliseconds limit)
    {
        QElapsedTimer timer;
        timer.start();
        QFile file(dir.filePath(u"received"_qs));
        while (timer.elapsed() < limit.count()) {
            if (file.open(QIODevice::ReadOnly))
                return QString::fromUtf8(file.readAll());
            QThread::msleep(20);
        }
        return {};
    }

    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir dir;
    std::vector<Saved> saved;
};

TEST_F(MailHandlerTest, TheHandlerReceivesTheWholeLink)
{
    installHandler();
    RecordingHelpHost host;
    const QUrl link = FeedbackMail::url(host.record, L::text(u"help.mailHint"_qs));
    ASSERT_TRUE(openMailLink(link));
    const QString text = received(10s);
    EXPECT_EQ(text, link.toString(QUrl::FullyEncoded));
    // The link arrives still encoded, with ": " as %3A%20, and the account line was not lost to
    // shortening.
    EXPECT_TRUE(text.contains(u"Account%3A%20ada%40example.com"_qs));
}

TEST_F(MailHandlerTest, NoHandlerMeansNoMailApplication)
{
    // At this point there is neither a list nor an entry, so nothing claims mailto.
    EXPECT_FALSE(openMailLink(QUrl(u"mailto:someone@example.com"_qs)));
    // A handler named by the desktop but without its entry is no handler either.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"config"_qs)));
    QFile list(dir.filePath(u"config/mimeapps.list"_qs));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/mailto=gone.desktop\n");
    // Closed explicitly so that the content is on disk before other processes read it.
    list.close();
    EXPECT_FALSE(openMailLink(QUrl(u"mailto:someone@example.com"_qs)));
    // Waits a little, since a handler started by mistake would write its file only after the call
    // had returned.
    EXPECT_EQ(received(300ms), QString());

    // The help model then copies the address and says so.
    RecordingHelpHost host;
    // Built without hooks, so the mail goes the model's default way, in the environment that still
    // names the absent entry.
    HelpModel model(host);
    mailAndWait(model);
    EXPECT_EQ(model.note(), L::text(u"help.noMailApp"_qs));
    EXPECT_EQ(host.copies.size(), 1u);
}

} // namespace
} // namespace vantrop
