#pragma once

#include <QDateTime>
#include <QUuid>

namespace vantrop {

// A new UUID version 7 (RFC 9562): 48-bit Unix milliseconds of `date` (0 before 1970), the rest from the
// kernel's secure random source. Two identifiers of the same millisecond are in random order.
QUuid makeUUIDv7(const QDateTime& date = QDateTime::currentDateTimeUtc());

// The UUID whose 16 bytes are zero.
const QUuid& zeroUUID();

} // namespace vantrop
