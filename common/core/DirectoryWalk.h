#pragma once

// Opening a directory or a file so that no other user can have changed the way to it: a walk
// from "/" (or from a given top directory) one name at a time, each level opened through
// the descriptor of the one above it without following a symbolic link, and checked on its
// descriptor before the next. Whoever may write a directory can rename or exchange what is
// in it, so every level must be owned by root or the user and written by nobody else;
// a sticky directory (such as /tmp) is accepted on the way, since it keeps others from
// renaming the entries they do not own. A symbolic link on the way is followed only when it
// belongs to the user or root (a dotfile manager's links), and its target is walked the same
// way. The result is the descriptor of the last level; its path is never used again.

#include "common/core/PrivateFiles.h"
#include "common/core/SysResult.h"

#include <QString>

struct stat;

namespace DirectoryWalk {

// What the last level must be.
enum class End {
    PrivateDirectory, // a directory of the user's own that nobody else may write
    TrustedDirectory, // a directory of the user or root that nobody else may write
    TrustedFile,      // a regular file of the user or root that nobody else may write
};

struct Options {
    End end = End::PrivateDirectory;
    // Missing directory levels are made (mode 0700) through the level above them.
    bool create = false;
    // Where the checks begin: a directory of `path`'s own (such as the home directory),
    // itself checked, the levels above it opened as the system gives them. Empty: "/".
    QString top;
};

// Nothing when `st` (fstat of the directory at `path`) is a level others cannot change:
// owned by root or the user, and not writable by group or others unless sticky. Else the
// line that names it and says who may change it.
SysResult checkLevel(const QString &path, const struct stat &st);

// Opens the absolute `path` by the walk. A level that fails is an error naming it and saying
// why; nothing is made below it.
SysValue<SharedFd> open(const QString &path, const Options &options);

} // namespace DirectoryWalk
