// A file system mounted over a test's folder, for the faults of a real disk: a small tmpfs that fills up, or the
// folder bound read-only onto itself. Mounting needs the right to (root); where it is refused, make() answers none
// and the reason, and the test skips.
//
//     std::string why;
//     const auto mount = test::FolderMount::make(test::FolderMount::Kind::readOnly, folder, why);
//     if (!mount)
//         GTEST_SKIP() << why;
#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace vantrop::test {

class FolderMount {
public:
    enum class Kind {
        tmpfs,    // an empty tmpfs of `bytes`, mode 0700
        readOnly, // the folder as it is, read-only
    };

    // The mount over the existing folder; none, with the reason, when it cannot be made.
    static std::unique_ptr<FolderMount> make(Kind kind, const QString& folder, std::string& why,
                                             qint64 bytes = 256 * 1024)
    {
        const QByteArray path = QFile::encodeName(folder);
        if (kind == Kind::tmpfs) {
            const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
            if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
                return refused("tmpfs", why);
        } else {
            if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
                return refused("bind", why);
            if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                refused("read-only remount", why);
                ::umount2(path.constData(), MNT_DETACH);
                return nullptr;
            }
        }
        return std::unique_ptr<FolderMount>(new FolderMount(path));
    }

    ~FolderMount() { ::umount2(m_path.constData(), MNT_DETACH); }
    FolderMount(const FolderMount&) = delete;
    FolderMount& operator=(const FolderMount&) = delete;

    // Writes a file of that name until the file system is full; true when it filled up.
    static bool fill(const QString& file)
    {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fd, "f", 1) == 1) { // what is left after the last whole block
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    explicit FolderMount(QByteArray path) : m_path(std::move(path)) {}

    static std::unique_ptr<FolderMount> refused(const char* what, std::string& why)
    {
        why = std::string("cannot mount (") + what + "): " + std::strerror(errno);
        return nullptr;
    }

    QByteArray m_path;
};

} // namespace vantrop::test
