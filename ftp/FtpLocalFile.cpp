#include "ftp/FtpLocalFile.h"

#include "common/Text8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FtpLocalFile::create(const QString &path) {
    close();
    path_ = path;
    error_.clear();
    // O_NONBLOCK keeps a FIFO at that name from blocking the open; the type check below
    // then refuses it.
    const int fd = ::open(toBytes8(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        setError(QStringLiteral("Cannot create"));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error_ = QStringLiteral("Cannot create %1: not a regular file").arg(path_);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

bool FtpLocalFile::write(const char *data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            setError(QStringLiteral("Cannot write"));
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool FtpLocalFile::close() {
    if (fd_ < 0)
        return true;
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0 && errno != EINTR) {
        setError(QStringLiteral("Cannot write"));
        return false;
    }
    return true;
}

void FtpLocalFile::setError(const QString &what) {
    error_ =
        QStringLiteral("%1 %2: %3").arg(what, path_, QString::fromLocal8Bit(std::strerror(errno)));
}
