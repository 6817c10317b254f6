/*
 * Carries a transfer's bytes to a descriptor, opened here by path or lent by the caller, or drops
 * them. create, continueAt, attach and discard each give up the previous target first and then
 * choose the one that write uses until close. fd_ is set only after the checks have passed, so a
 * failed opening leaves nothing to close. owned_ decides whether close() really closes the
 * descriptor.
 */
#include "ftpclient/FtpLocalFile.h"

#include "common/core/Text8.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

SysResult FtpLocalFile::create(const QString &path) {
    abandon();
    path_ = path;
    // O_NONBLOCK keeps a FIFO at that name from blocking the open; the type check below
    // then refuses it.
    const int fd = ::open(toBytes8(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot create"),
                                    path_);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return SysResult::failure(
            QCoreApplication::translate("FtpLocalFile", "Cannot create %1: not a regular file")
                .arg(path_));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    owned_ = true;
    return {};
}

SysResult FtpLocalFile::attach(int fd, const QString &name, qint64 offset) {
    abandon();
    path_ = name;
    // At offset 0 the caller's descriptor is taken as it is: no type check, no cut, and writing
    // goes on from its current position.
    if (offset > 0)
        if (const SysResult cut = cutTo(fd, offset); !cut)
            return cut;
    fd_ = fd;
    owned_ = false;
    return {};
}

void FtpLocalFile::discard() {
    abandon();
    path_.clear();
    // Set after abandon(), which goes through close() and would reset it to false.
    discarding_ = true;
}

SysResult FtpLocalFile::continueAt(const QString &path, qint64 offset) {
    abandon();
    path_ = path;
    // No O_TRUNC here, since the bytes before offset are the part already downloaded.
    const int fd =
        ::open(toBytes8(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot continue"),
                                    path_);
    if (const SysResult cut = cutTo(fd, offset); !cut) {
        ::close(fd);
        return cut;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    owned_ = true;
    return {};
}

// A resumed download goes on from offset: the file must be a regular one holding at least
// that much, and whatever lies beyond is cut off.
SysResult FtpLocalFile::cutTo(int fd, qint64 offset) const {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return SysResult::failure(
            QCoreApplication::translate("FtpLocalFile", "Cannot continue %1: not a regular file")
                .arg(path_));
    // A file of 1000 bytes cannot go on at 1500: ftruncate would lengthen it and leave 500 zero
    // bytes in the middle. One of 1500 bytes resumed at 1000 loses its last 500.
    if (info.st_size < offset)
        return SysResult::failure(
            QCoreApplication::translate("FtpLocalFile",
                                        "Cannot continue %1: it holds %2 bytes, not %3")
                .arg(path_, QString::number(info.st_size), QString::number(offset)));
    // ftruncate does not move the file position, so the seek is needed to make the next write land
    // at offset.
    if (::ftruncate(fd, offset) != 0 || ::lseek(fd, offset, SEEK_SET) != offset)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot continue"),
                                    path_);
    return {};
}

SysResult FtpLocalFile::write(const char *data, qsizetype size) {
    if (discarding_)
        return {};
    // A single write may take only part of the data: with 5000 of 8192 bytes written, the next
    // round offers the remaining 3192. An interrupted call wrote nothing and is repeated
    // unchanged.
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot write"),
                                        path_);
        }
        data += written;
        size -= written;
    }
    return {};
}

SysResult FtpLocalFile::close() {
    discarding_ = false;
    if (fd_ < 0)
        return {};
    // The members are reset before the system call, so a second close() does nothing and cannot
    // hit a number reused by another file.
    const int fd = std::exchange(fd_, -1);
    if (!std::exchange(owned_, false))
        return {};
    const int result = ::close(fd);
    // Some file systems report a failed write only at close. EINTR is not retried, because on
    // Linux the descriptor is already released by then.
    if (result != 0 && errno != EINTR)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot write"),
                                    path_);
    return {};
}
