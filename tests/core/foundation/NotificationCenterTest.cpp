/*
 * Exercises delivery of named notifications, where the queue chosen at registration decides when
 * an observer runs. A posting observer is called inside post() itself, so its effects can be
 * checked on the next line. A main-queue observer waits until the Qt event loop turns, which the
 * tests trigger with processEvents(). Observers record into locals captured by reference, so a
 * call has to arrive before the test returns.
 */
#include "core/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace vantrop;

TEST(NotificationCenter, PostingObserversRunAtOnceInOrderOnlyForTheirName)
{
    NotificationCenter center;
    QStringList calls;
    center.addObserver("a", NotificationCenter::Queue::posting,
                       [&](const Notification& n) { calls << "first " + n.userInfo.value("key").toString(); });
    const auto second = center.addObserver("a", NotificationCenter::Queue::posting,
                                           [&](const Notification& n) { calls << "second " + n.name; });
    center.addObserver("b", NotificationCenter::Queue::posting, [&](const Notification&) { calls << "other"; });

    center.post("a", {{"key", "v"}});
    EXPECT_EQ(calls, QStringList({"first v", "second a"}));

    center.removeObserver(second);
    calls.clear();
    // Without user info the lookup yields an invalid QVariant, whose text is empty, so the result
    // is "first " with its trailing space.
    center.post("a");
    EXPECT_EQ(calls, QStringList({"first "}));
}

TEST(NotificationCenter, MainQueueObserversGetQueuedCallsOnTheMainThread)
{
    NotificationCenter center;
    QStringList calls;
    QThread* calledOn = nullptr;
    center.addObserver("a", NotificationCenter::Queue::main, [&](const Notification& n) {
        calls << n.userInfo.value("language").toString();
        calledOn = QThread::currentThread();
    });

    // Posted from a worker thread: nothing runs until the main loop turns.
    std::unique_ptr<QThread> worker(QThread::create([&] { center.post("a", {{"language", "ja"}}); }));
    worker->start();
    // Joining the worker before the second post fixes the order as "ja" then "ko".
    worker->wait();
    center.post("a", {{"language", "ko"}});
    EXPECT_TRUE(calls.isEmpty());

    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList({"ja", "ko"}));
    EXPECT_EQ(calledOn, QCoreApplication::instance()->thread());
}

TEST(NotificationCenter, ARemovedObserverMissesQueuedCallsAlreadyOnTheirWay)
{
    NotificationCenter center;
    int calls = 0;
    const auto id = center.addObserver("a", NotificationCenter::Queue::main, [&](const Notification&) { ++calls; });
    center.post("a");
    // Removal falls between posting and delivery, so registration has to be looked at again when
    // the queued call runs.
    center.removeObserver(id);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, AnObserverMayRemoveItselfWhileRunning)
{
    NotificationCenter center;
    int calls = 0;
    // Declared ahead of the lambda, which captures it by reference and reads the real id once
    // addObserver() has returned.
    NotificationCenter::ObserverId id = 0;
    id = center.addObserver("a", NotificationCenter::Queue::posting, [&](const Notification&) {
        ++calls;
        center.removeObserver(id);
    });
    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, 1);
}
