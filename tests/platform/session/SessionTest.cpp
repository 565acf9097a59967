/*
 * Drives the D-Bus session events and the single-instance claim against a private bus daemon, so
 * the desktop's own services and running programs take no part. The event tests emit signals from
 * a connection that owns the service names and from one that does not, then compare running totals
 * kept by signal spies. The single-instance tests claim a name on one connection and launch again
 * on another from a second thread, while this thread's event loop lets the primary answer. The
 * spies fill only while that loop runs, so a wait has to stand between sending and checking.
 */
#include "platform/session/SessionEvents.h"
#include "platform/session/SingleInstance.h"

#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace vantrop;
using namespace vantrop::platform;

namespace {

// Lets queued D-Bus traffic arrive, for checks that something did not happen.
void settle()
{
    // The condition is never true, so the event loop runs for the full 300 ms; a wait that ended
    // sooner could miss a signal still on its way.
    test::runUntil([] { return false; }, std::chrono::milliseconds(300));
}

// A true result from send means only that the message was queued, so callers settle before they
// check. A failed assertion here returns from this helper alone and the calling test goes on.
void emitSignal(QDBusConnection connection, const char* path, const char* interface, const char* name, bool value)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(interface),
                                                     QString::fromLatin1(name));
    signal << value;
    ASSERT_TRUE(connection.send(signal));
}

// The private bus plays both the system bus (logind) and the session bus (the screen savers); the services are a
// second connection that owns their real names.
class SessionEventsTest : public ::testing::Test {
protected:
    // Declared before the connections, so it is destroyed after them.
    test::PrivateBus bus;
    // QDBusConnection has no default constructor, hence the argument; neither handle is usable
    // until SetUp assigns it.
    QDBusConnection services{QString()};
    QDBusConnection impostor{QString()};

    void SetUp() override
    {
        ASSERT_TRUE(bus.isConnected()) << "dbus-daemon could not be started";
        services = bus.connectAnother(QStringLiteral("session-services"));
        impostor = bus.connectAnother(QStringLiteral("session-impostor"));
        // One connection owns all three names. The impostor registers none, which is the only
        // difference between the two senders.
        for (const char* name : {"org.freedesktop.login1", "org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            ASSERT_TRUE(services.registerService(QString::fromLatin1(name))) << name;
    }
    // Qt keeps connections in a process-wide table by name. Without this, the next test would be
    // handed the old connection under the same name instead of one to its own bus.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("session-services"));
        QDBusConnection::disconnectFromBus(QStringLiteral("session-impostor"));
    }
};

// The spies are not cleared between steps, so each row states totals so far and a stray extra
// signal also shows in every later row.
TEST_F(SessionEventsTest, WakeAndScreenSaverFromTheirOwnersOnly)
{
    auto events = makeDBusSessionEvents(bus.name(), bus.name());
    QSignalSpy woke(events.get(), &SessionEvents::woke);
    QSignalSpy saver(events.get(), &SessionEvents::screenSaverActiveChanged);
    settle(); // the match rules are in place

    struct Step {
        const char* name;
        QDBusConnection* from;
        const char* path;
        const char* interface;
        const char* signal;
        bool value;
        int woke;                 // total wakes after the step
        QList<bool> saverChanges; // every screen-saver change so far
    };
    // PrepareForSleep carries true before sleep and false after it, so only "resumed" takes the
    // wakes from 0 to 1. The impostor sends values that would count if they came from the owner:
    // its false would make the wakes 2, and its true would extend {true, false} with a third
    // change.
    const Step steps[] = {
        {"going to sleep",
         &services,
         "/org/freedesktop/login1",
         "org.freedesktop.login1.Manager",
         "PrepareForSleep",
         true,
         0,
         {}},
        {"resumed",
         &services,
         "/org/freedesktop/login1",
         "org.freedesktop.login1.Manager",
         "PrepareForSleep",
         false,
         1,
         {}},
        {"freedesktop saver on",
         &services,
         "/org/freedesktop/ScreenSaver",
         "org.freedesktop.ScreenSaver",
         "ActiveChanged",
         true,
         1,
         {true}},
        {"GNOME saver off",
         &services,
         "/org/gnome/ScreenSaver",
         "org.gnome.ScreenSaver",
         "ActiveChanged",
         false,
         1,
         {true, false}},
        {"an impostor's wake",
         &impostor,
         "/org/freedesktop/login1",
         "org.freedesktop.login1.Manager",
         "PrepareForSleep",
         false,
         1,
         {true, false}},
        {"an impostor's saver",
         &impostor,
         "/org/gnome/ScreenSaver",
         "org.gnome.ScreenSaver",
         "ActiveChanged",
         true,
         1,
         {true, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        emitSignal(*step.from, step.path, step.interface, step.signal, step.value);
        settle();
        EXPECT_EQ(woke.size(), step.woke);
        // A spy stores each emission as a list of variants; the first argument of each is the new
        // saver state.
        QList<bool> changes;
        for (const QList<QVariant>& arguments : saver)
            changes.append(arguments.at(0).toBool());
        EXPECT_EQ(changes, step.saverChanges);
    }
}

// The real owner emits a wake on the private bus while the events object was given names of no
// open connection. Creation must still return a usable object, and a count of zero shows it did
// not end up listening on another bus.
TEST_F(SessionEventsTest, AbsentBusesNeverSignal)
{
    auto events = makeDBusSessionEvents(QStringLiteral("no-such-bus"), QStringLiteral("no-such-bus"));
    QSignalSpy woke(events.get(), &SessionEvents::woke);
    emitSignal(services, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", false);
    settle();
    EXPECT_EQ(woke.size(), 0);
}

// GoogleTest builds a new fixture for each test, so each has its own bus and no claimed name
// carries over.
class SingleInstanceTest : public ::testing::Test {
protected:
    test::PrivateBus bus;

    void SetUp() override { ASSERT_TRUE(bus.isConnected()) << "dbus-daemon could not be started"; }

    // A later launch on its own connection, in a thread of its own: its call blocks until the primary, served by
    // this thread's event loop, answers.
    InstanceRole launchAgain(const QString& connectionName, bool* delivered = nullptr)
    {
        // Opened before the thread starts, because the claim inside the thread finds the
        // connection by its name alone.
        QDBusConnection second = bus.connectAnother(connectionName);
        // Atomic because this thread polls it while the other one writes it. The role and the
        // answer can be plain variables, as they are read only after join.
        std::atomic<bool> done = false;
        InstanceRole role = InstanceRole::alone;
        bool answered = false;
        std::thread launch([&] {
            auto instance = claimSingleInstance(connectionName);
            role = instance->role();
            answered = instance->reopenDelivered();
            instance.reset();
            done = true;
        });
        // Joining at once would stop this thread's event loop, and the primary could not answer
        // the call the launch is blocked on. After 10 seconds the wait gives up and join takes
        // over.
        test::runUntil([&] { return done.load(); }, std::chrono::seconds(10));
        launch.join();
        // Comes after join, when the thread has already destroyed its instance and nothing there
        // uses the connection.
        QDBusConnection::disconnectFromBus(connectionName);
        if (delivered)
            *delivered = answered;
        return role;
    }
};

TEST_F(SingleInstanceTest, TheFirstOwnsTheNameAndALaterLaunchAsksItToReopen)
{
    auto first = claimSingleInstance(bus.name());
    ASSERT_EQ(first->role(), InstanceRole::primary) << first->problem().toStdString();
    // The owner of the name is compared with the unique name of the bus's own connection, which
    // proves who holds it, not just that it is taken.
    EXPECT_EQ(bus.connection().interface()->serviceOwner(SingleInstance::serviceName).value(),
              bus.connection().baseService());
    QSignalSpy reopened(first.get(), &SingleInstance::reopenRequested);

    bool delivered = false;
    EXPECT_EQ(launchAgain(QStringLiteral("second-launch"), &delivered), InstanceRole::secondary);
    EXPECT_TRUE(delivered);
    // The delivery flag is the later launch's view and the spy is the primary's. The count is a
    // running total: 1 after the second launch, 2 after the third.
    EXPECT_TRUE(test::runUntil([&] { return reopened.size() == 1; }));
    // The later launch gave nothing up that the first holds.
    EXPECT_EQ(bus.connection().interface()->serviceOwner(SingleInstance::serviceName).value(),
              bus.connection().baseService());

    EXPECT_EQ(launchAgain(QStringLiteral("third-launch")), InstanceRole::secondary);
    EXPECT_TRUE(test::runUntil([&] { return reopened.size() == 2; }));

    // Once the first has gone, the next launch is the primary.
    first.reset();
    QDBusConnection next = bus.connectAnother(QStringLiteral("next-launch"));
    // The first claim's connection is still open, so becoming primary here shows that destroying
    // the instance released the name without a disconnect.
    auto again = claimSingleInstance(QStringLiteral("next-launch"));
    EXPECT_EQ(again->role(), InstanceRole::primary);
    again.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("next-launch"));
}

TEST_F(SingleInstanceTest, AnOwnerThatDoesNotAnswerStillMakesALaterLaunchASecondary)
{
    // Another program holds the name but exports nothing: the launch must not take over or run beside it.
    QDBusConnection squatter = bus.connectAnother(QStringLiteral("squatter"));
    ASSERT_TRUE(squatter.registerService(SingleInstance::serviceName));
    auto launch = claimSingleInstance(bus.name());
    // Ownership of the name decides the role. The unanswered request shows only in the delivery
    // flag and the problem text.
    EXPECT_EQ(launch->role(), InstanceRole::secondary);
    EXPECT_FALSE(launch->reopenDelivered());
    EXPECT_FALSE(launch->problem().isEmpty());
    launch.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("squatter"));
}

// Needs no fixture, since no bus is involved. The role is distinct from primary: the process may
// run, but holds no name that a later launch could find.
TEST(SingleInstance, WithoutABusTheProcessRunsAlone)
{
    auto instance = claimSingleInstance(QStringLiteral("no-such-bus"));
    EXPECT_EQ(instance->role(), InstanceRole::alone);
    EXPECT_EQ(instance->problem(), QStringLiteral("no session bus"));
}

} // namespace
