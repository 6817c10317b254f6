#include "common/core/PrivateFiles.h"

#include "common/core/Text8.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SharedFd::SharedFd(int fd)
    : fd_(fd >= 0 ? std::shared_ptr<const int>(new int(fd),
                                               [](const int *p) {
                                                   ::close(*p);
                                                   delete p;
                                               })
                  : nullptr) {}

SysResult checkPrivateDirectory(const QString &path, const struct stat &st) {
    if (S_ISLNK(st.st_mode))
        return SysResult::failure(
            QCoreApplication::translate("PrivateFiles",
                                        "The directory %1 is a symbolic link; it is not used.")
                .arg(path),
            ELOOP);
    if (!S_ISDIR(st.st_mode))
        return SysResult::failure(
            QCoreApplication::translate("PrivateFiles", "%1 is not a directory; it is not used.")
                .arg(path),
            ENOTDIR);
    if (st.st_uid != ::geteuid())
        return SysResult::failure(
            QCoreApplication::translate("PrivateFiles",
                                        "The directory %1 belongs to another user; it is not used.")
                .arg(path),
            EPERM);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return SysResult::failure(
            QCoreApplication::translate(
                "PrivateFiles", "The directory %1 may be written by other users; it is not used.")
                .arg(path),
            EPERM);
    return {};
}

SysValue<CheckedDirectory> CheckedDirectory::open(const QString &path) {
    const int fd =
        ::open(toBytes8(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            struct stat st {};
            if (::lstat(toBytes8(path).constData(), &st) == 0)
                if (SysResult checked = checkPrivateDirectory(path, st); !checked)
                    return checked;
        }
        return SysResult::fromErrno(
            QCoreApplication::translate("SysResult", "Cannot open the directory"), path, error);
    }
    CheckedDirectory directory;
    directory.path_ = path;
    directory.fd_ = SharedFd(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return SysResult::fromErrno(
            QCoreApplication::translate("SysResult", "Cannot examine the directory"), path);
    if (SysResult checked = checkPrivateDirectory(path, st); !checked)
        return checked;
    return directory;
}

SysResult CheckedDirectory::recheck() const {
    struct stat opened {};
    if (!isOpen() || ::fstat(fd(), &opened) != 0)
        return SysResult::fromErrno(
            QCoreApplication::translate("SysResult", "Cannot examine the directory"), path_,
            isOpen() ? errno : EBADF);
    if (SysResult checked = checkPrivateDirectory(path_, opened); !checked)
        return checked;
    struct stat named {};
    if (::lstat(toBytes8(path_).constData(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return SysResult::failure(
            QCoreApplication::translate("PrivateFiles", "The directory %1 was moved or replaced.")
                .arg(path_),
            ESTALE);
    return {};
}

SysValue<CheckedDirectory> makePrivateDirectory(const QString &path) {
    const QByteArray bytes = toBytes8(path);
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? bytes : bytes.left(slash);
        if (!level.isEmpty() && ::mkdir(level.constData(), 0700) != 0 && errno != EEXIST)
            return SysResult::fromErrno(
                QCoreApplication::translate("SysResult", "Cannot create the directory"),
                fromBytes8(level));
        if (slash < 0)
            break;
    }
    return CheckedDirectory::open(path);
}

SysValue<SharedFd> createPrivateFile(const CheckedDirectory &directory, const QString &name) {
    const int fd = ::openat(directory.fd(), toBytes8(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot create"),
                                    directory.path() + u'/' + name);
    return SharedFd(fd);
}

SysResult removePrivateFile(const CheckedDirectory &directory, const QString &name) {
    if (::unlinkat(directory.fd(), toBytes8(name).constData(), 0) == 0 || errno == ENOENT)
        return {};
    return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot delete"),
                                directory.path() + u'/' + name);
}

FileIdentity FileIdentity::of(const struct stat &st) {
    FileIdentity identity;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
    return identity;
}

bool FileIdentity::operator==(const FileIdentity &other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

SysValue<FileIdentity> identityOf(int fd, const QString &path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot examine"),
                                    path);
    return FileIdentity::of(st);
}
