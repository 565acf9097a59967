// Points the process log at a temporary folder for one test and reads back what was written there.
#pragma once

#include "core/foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace vantrop::test {

class LogCapture {
public:
    LogCapture() { Log::start(m_dir.path()); }

    // The entries so far as "LEVEL tag message", without the time stamp.
    QStringList lines() const
    {
        QStringList result;
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files, QDir::Name);
        for (const QString& name : files) {
            QFile file(m_dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
                result.append(line.mid(timeStampLength + 1));
        }
        return result;
    }

    // The entries of one tag.
    QStringList lines(const QString& tag) const
    {
        QStringList result;
        for (const QString& line : lines()) {
            const QStringList words = line.split(u' ');
            if (words.size() >= 2 && words[1] == tag)
                result.append(line);
        }
        return result;
    }

    // Everything written, for checks that a text never appears.
    QString text() const { return lines().join(u'\n'); }

private:
    static constexpr qsizetype timeStampLength = 23; // "2024-03-09 14:05:07.123"
    QTemporaryDir m_dir;
};

} // namespace vantrop::test
