/*
 * Wraps one file descriptor for writing: create() opens it, write() continues at its position,
 * close() gives it back. fd_ is -1 whenever nothing is open, so close() and discard() can be
 * repeated without effect.
 */
#include "ftp/FtpLocalFile.h"

#include "common/Text8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SysResult FtpLocalFile::create(const QString &path) {
    discard();
    path_ = path;
    // O_NONBLOCK keeps a FIFO at that name from blocking the open; the type check below
    // then refuses it.
    const int fd = ::open(toBytes8(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return SysResult::fromErrno(QStringLiteral("Cannot create"), path_);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return SysResult::failure(
            QStringLiteral("Cannot create %1: not a regular file").arg(path_));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Set only after the type check, so a refused file leaves fd_ at -1.
    fd_ = fd;
    return {};
}

SysResult FtpLocalFile::write(const char *data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return SysResult::fromErrno(QStringLiteral("Cannot write"), path_);
        }
        // A write may take only part: of 10 bytes, 6 written leave 4 for the next round.
        data += written;
        size -= written;
    }
    return {};
}

SysResult FtpLocalFile::close() {
    if (fd_ < 0)
        return {};
    const int result = ::close(fd_);
    // Cleared whatever close() returned, since Linux frees the descriptor even on EINTR and its
    // number may be in use again.
    fd_ = -1;
    if (result != 0 && errno != EINTR)
        return SysResult::fromErrno(QStringLiteral("Cannot write"), path_);
    return {};
}
