/*
 * Checks the byte layout of generated version 7 UUIDs and the fixed zero UUID.
 */
#include "core/foundation/UUIDv7.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vantrop {
namespace {

TEST(UUIDv7, LaysOutTimeVersionAndVariant)
{
    struct Case {
        QDateTime date;
        QByteArray timeBytes;
    };
    // The millisecond count fills the first six bytes, highest byte first. A date before the epoch
    // and an invalid date both give zero time bytes.
    for (const Case& c : std::initializer_list<Case>{
             {QDateTime::fromMSecsSinceEpoch(0x0123456789AB, Qt::UTC), QByteArray::fromHex("0123456789ab")},
             {QDateTime::fromMSecsSinceEpoch(-5000, Qt::UTC), QByteArray(6, '\0')},
             {QDateTime(), QByteArray(6, '\0')},
         }) {
        QSet<QUuid> seen;
        for (int i = 0; i < 64; ++i) {
            const QUuid id = makeUUIDv7(c.date);
            const QByteArray bytes = id.toRfc4122();
            // All 64 ids of a row share these time bytes, so only the other bits can tell them
            // apart in the set.
            EXPECT_EQ(bytes.first(6), c.timeBytes);
            EXPECT_EQ(quint8(bytes[6]) >> 4, 7);
            EXPECT_EQ(quint8(bytes[8]) >> 6, 2);
            EXPECT_EQ(id.toString(QUuid::WithoutBraces)[14], u'7');
            seen.insert(id);
        }
        EXPECT_EQ(seen.size(), 64) << "random part repeats";
    }
}

TEST(UUIDv7, ZeroUUIDHasSixteenZeroBytes)
{
    EXPECT_EQ(zeroUUID().toRfc4122(), QByteArray(16, '\0'));
    // Equal addresses show that both calls return a reference to the same object.
    EXPECT_EQ(&zeroUUID(), &zeroUUID());
}

} // namespace
} // namespace vantrop
