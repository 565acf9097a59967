#include "platform/posix/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace vantrop::platform {

bool writeAll(int fd, QByteArrayView data)
{
    const char* next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

} // namespace vantrop::platform
