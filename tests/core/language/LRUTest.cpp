/*
 * Scripts of puts and gets drive a least-recently-used cache, whose answers, key order and entries
 * are then compared. The order runs from newest to oldest; a put and a successful get both move
 * their key to the front, and the key at the back is dropped once the capacity is exceeded.
 * Further tests cover equivalent Unicode keys, clearing and the independence of stored values.
 */
#include "core/language/LRU.h"

#include <gtest/gtest.h>

#include <QStringList>

using vantrop::LRU;

namespace {

// Runs "put K V" / "get K" steps and returns what each get answered ("-" for a miss).
QStringList run(LRU<QString>& cache, const QStringList& steps)
{
    QStringList answers;
    for (const QString& step : steps) {
        // A step is split at single spaces, so keys and values cannot contain one.
        const QStringList parts = step.split(u' ');
        if (parts[0] == QLatin1String("put"))
            cache.put(parts[1], parts[2]);
        else
            answers.append(cache.get(parts[1]).value_or(QStringLiteral("-")));
    }
    return answers;
}

} // namespace

TEST(LRU, HitsMissesAndEvictionOrder)
{
    struct Case {
        int capacity;
        QStringList steps;
        QStringList answers;
        QStringList order;
    };
    // In the second row the get moves A ahead of B, so putting C into the full cache drops B and
    // leaves C, A. A failed get changes no order, and a capacity of 0 stores nothing.
    for (const Case& c : std::initializer_list<Case>{
             {2, {"get A"}, {"-"}, {}},
             {2,
              {"put A 1", "put B 2", "get A", "put C 3", "get B", "get A", "get C"},
              {"1", "-", "1", "3"},
              {"C", "A"}},
             {2, {"put A 1", "put B 2", "put A 9", "get A", "get B"}, {"9", "2"}, {"B", "A"}},
             {2, {"put A 1", "put B 2", "put A 9"}, {}, {"A", "B"}},
             {2, {"put A 1", "put B 2", "get X"}, {"-"}, {"B", "A"}},
             {2, {"put A 1", "put B 2", "get B"}, {"2"}, {"B", "A"}},
             {3, {"put A 1", "put B 2", "put C 3", "get A", "put D 4"}, {"1"}, {"D", "A", "C"}},
             {1, {"put A 1", "put B 2", "get A", "get B"}, {"-", "2"}, {"B"}},
             {0, {"put A 1", "get A"}, {"-"}, {}},
             {2, {"put a 1", "put A 2", "get a", "get A"}, {"1", "2"}, {"A", "a"}},
         }) {
        SCOPED_TRACE(c.steps.join(", ").toStdString());
        LRU<QString> cache(c.capacity);
        EXPECT_EQ(run(cache, c.steps), c.answers);
        EXPECT_EQ(cache.order, c.order);
        // Equal sizes together with the lookup of each ordered key show that neither container
        // keeps a key the other has lost.
        EXPECT_EQ(cache.entries.size(), cache.order.size());
        for (const QString& key : cache.order)
            EXPECT_TRUE(cache.entries.contains(key));
    }
}

TEST(LRU, CanonicallyEquivalentKeysAreOneKey)
{
    LRU<int> cache(4);
    // This key holds one precomposed letter, the next an e with a combining accent.
    cache.put(QString::fromUtf8("caf\u00E9"), 1);
    EXPECT_EQ(cache.get(QString::fromUtf8("cafe\u0301")), 1);
    cache.put(QString::fromUtf8("cafe\u0301"), 2);
    EXPECT_EQ(cache.order.size(), 1);
    EXPECT_EQ(cache.get(QString::fromUtf8("caf\u00E9")), 2);
}

TEST(LRU, RemoveAllKeepsTheCapacity)
{
    LRU<int> cache(2);
    cache.put("A", 1);
    cache.put("B", 2);
    cache.removeAll();
    EXPECT_EQ(cache.get("A"), std::nullopt);
    EXPECT_TRUE(cache.order.isEmpty());
    EXPECT_TRUE(cache.entries.isEmpty());
    EXPECT_EQ(cache.capacity, 2);
    // Three puts against a capacity of two push out C.
    cache.put("C", 3);
    cache.put("D", 4);
    cache.put("E", 5);
    EXPECT_EQ(cache.order, QStringList({"E", "D"}));
}

TEST(LRU, ValuesAreCopies)
{
    LRU<QStringList> cache(2);
    QStringList value{"x"};
    cache.put("A", value);
    value.append("y");
    std::optional<QStringList> got = cache.get("A");
    ASSERT_TRUE(got);
    got->append("z");
    EXPECT_EQ(cache.get("A"), QStringList{"x"});
}
