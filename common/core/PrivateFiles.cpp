/*
 * Opens directories through DirectoryWalk and then works on the descriptor, so that creating and
 * removing files does not resolve the directory's path again. open and makePrivateDirectory both
 * go through walkTo and differ only in whether missing levels are made. The resulting
 * CheckedDirectory is passed to createPrivateFile and removePrivateFile, which use its path just
 * for messages. FileIdentity serves to tell later whether a file is still the same and unchanged.
 */
#include "common/core/PrivateFiles.h"

#include "common/core/DirectoryWalk.h"
#include "common/core/Text8.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A negative descriptor makes no shared state, so get() gives -1 and nothing is closed. Otherwise
// the copies share one heap integer, whose deleter closes the descriptor; the caller must not
// close it as well.
SharedFd::SharedFd(int fd)
    : fd_(fd >= 0 ? std::shared_ptr<const int>(new int(fd),
                                               [](const int *p) {
                                                   ::close(*p);
                                                   delete p;
                                               })
                  : nullptr) {}

// The link case can match only when `st` came from lstat, since stat data that followed a link
// describes its target.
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
    // Only write bits count: 0700 and 0755 pass, 0775 is refused, and so is 01777 despite its
    // sticky bit.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return SysResult::failure(
            QCoreApplication::translate(
                "PrivateFiles", "The directory %1 may be written by other users; it is not used.")
                .arg(path),
            EPERM);
    return {};
}

SysValue<CheckedDirectory> CheckedDirectory::open(const QString &path) {
    return walkTo(path, false);
}

SysValue<CheckedDirectory> CheckedDirectory::walkTo(const QString &path, bool create) {
    DirectoryWalk::Options options;
    options.end = DirectoryWalk::End::PrivateDirectory;
    options.create = create;
    const SysValue<SharedFd> fd = DirectoryWalk::open(path, options);
    if (!fd)
        return fd.result();
    CheckedDirectory directory;
    directory.path_ = path;
    directory.fd_ = *fd;
    return directory;
}

SysResult CheckedDirectory::recheck() const {
    // Only the descriptor: whatever its path names now is not this directory's concern,
    // since nobody but the user may change the levels above it.
    struct stat opened {};
    // When no directory is open, fstat is not called and errno would be a leftover, so EBADF is
    // reported instead.
    if (!isOpen() || ::fstat(fd(), &opened) != 0)
        return SysResult::fromErrno(
            QCoreApplication::translate("SysResult", "Cannot examine the directory"), path_,
            isOpen() ? errno : EBADF);
    return checkPrivateDirectory(path_, opened);
}

SysValue<CheckedDirectory> makePrivateDirectory(const QString &path) {
    return CheckedDirectory::walkTo(path, true);
}

// `name` must be a single component: openat ignores the directory for an absolute path, and ".."
// would lead out of it.
SysValue<SharedFd> createPrivateFile(const CheckedDirectory &directory, const QString &name) {
    // O_EXCL makes the call fail on an existing name, even a dangling link, so the descriptor
    // always belongs to a newly made file.
    const int fd = ::openat(directory.fd(), toBytes8(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot create"),
                                    directory.path() + u'/' + name);
    return SharedFd(fd);
}

SysResult removePrivateFile(const CheckedDirectory &directory, const QString &name) {
    // Without AT_REMOVEDIR a subdirectory is an error, and a link is removed itself, not its
    // target.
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

// Two default identities compare equal, so isValid has to be asked before equality means "same
// file". An empty file has size 0 and is valid.
bool FileIdentity::operator==(const FileIdentity &other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// Asking the descriptor describes the file really open, even if its name has since been given to
// another.
SysValue<FileIdentity> identityOf(int fd, const QString &path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot examine"),
                                    path);
    return FileIdentity::of(st);
}
