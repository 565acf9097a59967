/*
 * Builds time-ordered identifiers by filling 16 bytes from the kernel and then overwriting the
 * timestamp, version and variant bits.
 */
#include "core/foundation/UUIDv7.h"

#include <QByteArray>

#include <cerrno>
#include <cstddef>
#include <system_error>

#include <sys/random.h>

namespace vantrop {

namespace {

void fillSecureRandom(unsigned char* buffer, std::size_t size)
{
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from what is already filled. Another error throws, so a partly filled buffer never
    // becomes an identifier.
    while (filled < size) {
        const ssize_t got = ::getrandom(buffer + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += std::size_t(got);
    }
}

} // namespace

QUuid makeUUIDv7(const QDateTime& date)
{
    unsigned char bytes[16];
    fillSecureRandom(bytes, sizeof bytes);
    qint64 ms = date.isValid() ? date.toMSecsSinceEpoch() : 0;
    if (ms < 0) {
        ms = 0;
    }
    const auto stamp = quint64(ms);
    for (int i = 0; i < 6; ++i) {
        // Big-endian: i = 0 takes bits 40 to 47 and i = 5 the lowest 8, so comparing bytes
        // compares times.
        bytes[i] = static_cast<unsigned char>((stamp >> (8 * (5 - i))) & 0xFF);
    }
    // The high half of byte 6 becomes the version, 7; its low half stays random.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x70);
    // The top two bits become 10, the RFC variant; six random bits remain.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

const QUuid& zeroUUID()
{
    static const QUuid zero;
    return zero;
}

} // namespace vantrop
