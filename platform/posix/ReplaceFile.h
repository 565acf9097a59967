// Replacing a file's content atomically.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrop::platform {

// Writes the bytes to a temporary file beside the target (mode 0600), flushes it to the disk and renames it over
// the target, then flushes the folder: the file holds the old or the new content, never a part, and a failed write
// (a full disk) leaves the old one. Throws std::filesystem::filesystem_error when the file cannot be written.
void replaceFile(const QString& path, QByteArrayView bytes);

// The infix of the temporary files replaceFile leaves behind when the process is killed mid-write:
// "<name>.tmp-XXXXXX".
inline constexpr const char replaceFileTemporaryInfix[] = ".tmp-";

// Removes the temporary files of replaceFile beside the file ("<name>.tmp-" and six characters; other spellings are
// not ours) last modified before `cutoff`, or every one without a cutoff.
void removeReplaceTemporaries(const QString& path, const std::optional<QDateTime>& cutoff = std::nullopt);

} // namespace vantrop::platform
