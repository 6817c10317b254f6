#include "ftp/FtpLocalFile.h"

#include "common/Text8.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

SysResult FtpLocalFile::create(const QString &path) {
    close();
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

void FtpLocalFile::attach(int fd, const QString &name) {
    close();
    path_ = name;
    fd_ = fd;
    owned_ = false;
}

void FtpLocalFile::discard() {
    close();
    path_.clear();
    discarding_ = true;
}

SysResult FtpLocalFile::write(const char *data, qsizetype size) {
    if (discarding_)
        return {};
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
    const int fd = std::exchange(fd_, -1);
    if (!std::exchange(owned_, false))
        return {};
    const int result = ::close(fd);
    if (result != 0 && errno != EINTR)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot write"),
                                    path_);
    return {};
}
