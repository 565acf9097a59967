// Whole-file reads and writes for tests that look at the bytes on disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vantrop::test {

// The file's bytes, or empty when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file's content; false when it cannot be written.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace vantrop::test
