#pragma once

// Directories only the user may change, and the files made inside them through the
// directory's descriptor. A directory counts as private when it is not a symbolic link,
// belongs to the effective user, and neither its group nor others may write it: then no
// other user can rename, replace or plant anything in it.

#include "common/core/SysResult.h"

#include <QString>

#include <ctime>
#include <memory>
#include <sys/types.h>

struct stat;

// An open descriptor, closed with its last copy; -1 when none.
class SharedFd {
public:
    SharedFd() = default;
    explicit SharedFd(int fd);
    int get() const { return fd_ ? *fd_ : -1; }
    bool isOpen() const { return get() >= 0; }
    void reset() { fd_.reset(); }

private:
    std::shared_ptr<const int> fd_;
};

// Nothing when `st` (from lstat or fstat of `path`) describes a private directory; else
// the user-facing line that names the directory and says why it is not.
SysResult checkPrivateDirectory(const QString &path, const struct stat &st);

// A directory that was found private when it was opened; its descriptor keeps naming that
// directory whatever happens to its path afterwards.
class CheckedDirectory {
public:
    CheckedDirectory() = default;
    // Opens the absolute `path` by a walk from "/" (DirectoryWalk.h: every level above it
    // owned by root or the user and written by nobody else) and checks the opened directory
    // (checkPrivateDirectory). The path is kept for messages only.
    static SysValue<CheckedDirectory> open(const QString &path);
    // open(), making the missing levels (mode 0700) on the way when `create`.
    static SysValue<CheckedDirectory> walkTo(const QString &path, bool create);

    bool isOpen() const { return fd_.isOpen(); }
    const QString &path() const { return path_; }
    int fd() const { return fd_.get(); }
    // Checks again, on the descriptor, that the directory is private.
    SysResult recheck() const;

private:
    QString path_;
    SharedFd fd_;
};

// Makes the levels of `path` that are missing with mode 0700 through the level above each,
// then checks it: CheckedDirectory::walkTo(path, true).
SysValue<CheckedDirectory> makePrivateDirectory(const QString &path);

// A new file `name` inside the directory: openat with O_CREAT | O_EXCL | O_NOFOLLOW, mode
// 0600, open for writing. Fails when anything stands at that name.
SysValue<SharedFd> createPrivateFile(const CheckedDirectory &directory, const QString &name);

// Removes `name` from the directory (nothing when it is not there).
SysResult removePrivateFile(const CheckedDirectory &directory, const QString &name);

// What identifies one file's content: the inode and, for a file nobody else may write, its
// size and the time of its last write.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    timespec modified{};

    static FileIdentity of(const struct stat &st);
    bool isValid() const { return size >= 0; }
    bool operator==(const FileIdentity &other) const;
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

// The identity of the file open at `fd`.
SysValue<FileIdentity> identityOf(int fd, const QString &path);
