/*
 * Checks the subscription ids, the delivery order and the thread safety of an event source. An
 * emission works on the handlers present when it began, so handlers may subscribe, unsubscribe or
 * emit again while being called.
 */
#include "core/foundation/EventSource.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace vantrop {
namespace {

TEST(EventSource, IdsStartAtOneAndAreNeverReused)
{
    EventSource<> source;
    const EventSubscription first = source.subscribe([] {});
    const EventSubscription second = source.subscribe([] {});
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(second.id, 2u);
    source.unsubscribe(first);
    source.unsubscribe(first); // unknown now: changes nothing
    EXPECT_EQ(source.subscribe([] {}).id, 3u);
}

TEST(EventSource, CallsHandlersInSubscriptionOrderOnASnapshot)
{
    EventSource<QString> source;
    QStringList calls;
    source.emit(QStringLiteral("nobody listens"));

    // Declared ahead of the handler, which captures it by reference and reads the id assigned
    // after subscribe() returns.
    EventSubscription selfRemoving;
    source.subscribe([&](const QString& p) { calls << "A:" + p; });
    selfRemoving = source.subscribe([&](const QString& p) {
        calls << "B:" + p;
        source.unsubscribe(selfRemoving);
        source.subscribe([&](const QString& q) { calls << "late:" + q; }); // not part of this emission
    });
    source.subscribe([&](const QString& p) {
        calls << "C:" + p;
        if (p == u"1") {
            source.emit(QStringLiteral("nested")); // re-entrant emission does not deadlock
        }
    });

    source.emit(QStringLiteral("1"));
    // C emits "nested" while "1" is still being delivered. By then B has removed itself and added
    // the late handler, so the inner emission reaches A, C and late, whereas "1" never reaches
    // late.
    EXPECT_EQ(calls, (QStringList{"A:1", "B:1", "C:1", "A:nested", "C:nested", "late:nested"}));

    calls.clear();
    source.emit(QStringLiteral("2"));
    EXPECT_EQ(calls, (QStringList{"A:2", "C:2", "late:2"}));
}

TEST(EventSource, EmitsFromTwoThreadsWhileSubscriptionsChange)
{
    EventSource<int> source;
    // Atomic because both emitting threads run the handler, possibly at the same time.
    std::atomic<long> sum = 0;
    source.subscribe([&](const int& n) { sum += n; });

    auto emitMany = [&] {
        for (int i = 0; i < 5000; ++i) {
            source.emit(1);
        }
    };
    std::thread a(emitMany);
    std::thread b(emitMany);
    for (int i = 0; i < 2000; ++i) {
        source.unsubscribe(source.subscribe([](const int&) {}));
    }
    a.join();
    b.join();
    // Two threads emit 5000 times each; the permanent handler must miss none of them while other
    // subscriptions come and go.
    EXPECT_EQ(sum.load(), 10000);
}

} // namespace
} // namespace vantrop
