// Writing a whole buffer to a file descriptor.
#pragma once

#include <QByteArrayView>

namespace vantrop::platform {

// Writes every byte, retrying short writes and EINTR. False when a write fails (errno tells why) or writes nothing.
bool writeAll(int fd, QByteArrayView data);

} // namespace vantrop::platform
