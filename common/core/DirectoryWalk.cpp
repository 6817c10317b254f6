/*
 * Opens a path one name at a time, holding a descriptor for the level reached and a queue of the
 * names still to walk. run() opens and checks the starting level, then feeds each name to step(),
 * which opens it relative to the current level, checks the result and moves down. When a name
 * turns out to be a link, followLink() puts the target's names at the front of the queue, so they
 * pass through the same checks. The first failure ends the walk and is returned as the error.
 */
#include "common/core/DirectoryWalk.h"

#include "common/core/Text8.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace DirectoryWalk {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// The name is only for messages, so a failed lookup, or an entry too large for the buffer, falls
// back to the number.
QString userName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

// Root can change anything regardless, so its ownership adds no further party to rely on.
bool isTrustedOwner(uid_t uid) {
    return uid == 0 || uid == ::geteuid();
}

// Who besides the user and root may change what `st` describes; empty when nobody.
// stickyProtects accepts a sticky directory that others may write.
QString changedBy(const struct stat &st, bool stickyProtects) {
    // The owner is tested before the sticky bit because a directory's owner may rename entries
    // even in a sticky one.
    if (!isTrustedOwner(st.st_uid))
        return QCoreApplication::translate("DirectoryWalk", "user %1").arg(userName(st.st_uid));
    // A root-owned directory of mode 1777 passes here when it is on the way. As the last level it
    // goes on to the next test and is reported as open to every user.
    if (stickyProtects && (st.st_mode & S_ISVTX) != 0)
        return {};
    if ((st.st_mode & S_IWOTH) != 0)
        return QCoreApplication::translate("DirectoryWalk", "every user");
    if ((st.st_mode & S_IWGRP) != 0)
        return QCoreApplication::translate("DirectoryWalk", "group %1").arg(groupName(st.st_gid));
    return {};
}

SysResult mayBeChanged(const QString &path, const QString &by, bool file) {
    return SysResult::failure(
        (file ? QCoreApplication::translate("DirectoryWalk",
                                            "The file %1 may be changed by %2; it is not used.")
              : QCoreApplication::translate(
                    "DirectoryWalk", "The directory %1 may be changed by %2; it is not used."))
            .arg(path, by),
        EPERM);
}

// Expects st from fstat of the opened descriptor, so the verdict is about the very file that will
// be used, not about whatever the name leads to later.
SysResult checkFile(const QString &path, const struct stat &st) {
    if (S_ISDIR(st.st_mode))
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot open"), path,
                                    EISDIR);
    if (!S_ISREG(st.st_mode))
        return SysResult::failure(QCoreApplication::translate(
                                      "DirectoryWalk", "%1 is not a regular file; it is not used.")
                                      .arg(path),
                                  EINVAL);
    if (const QString by = changedBy(st, false); !by.isEmpty())
        return mayBeChanged(path, by, true);
    return {};
}

// A directory on the way (stickyProtects) or at its end (not).
SysResult checkDirectory(const QString &path, const struct stat &st, bool stickyProtects) {
    if (!S_ISDIR(st.st_mode))
        return SysResult::failure(
            QCoreApplication::translate("PrivateFiles", "%1 is not a directory; it is not used.")
                .arg(path),
            ENOTDIR);
    if (const QString by = changedBy(st, stickyProtects); !by.isEmpty())
        return mayBeChanged(path, by, false);
    return {};
}

// The walk's state: the open level and its path, and the names still to walk.
class Walker {
public:
    // Keeps a reference to options, which must outlive the walker.
    explicit Walker(const Options &options)
        : options_(options) {}

    SysValue<SharedFd> run(const QString &path) {
        if (!path.startsWith(u'/'))
            return SysResult::fromErrno(
                QCoreApplication::translate("SysResult", "Cannot open the directory"), path,
                EINVAL);
        QString rest = path;
        const QString top = options_.top;
        // The slash makes top match whole names only: "/home/u" covers "/home/u/x", leaving "/x"
        // to walk, but not "/home/u2/x", which is walked from "/".
        if (!top.isEmpty() && top.startsWith(u'/') &&
            (path == top || path.startsWith(top.endsWith(u'/') ? top : top + u'/'))) {
            rest = path.mid(top.size());
            if (SysResult opened = openTop(top); !opened)
                return opened;
        } else if (SysResult opened = openTop(QStringLiteral("/")); !opened) {
            return opened;
        }
        push(rest);
        while (!pending_.isEmpty()) {
            const QByteArray name = pending_.takeFirst();
            // Splitting at '/' leaves empty names for leading, doubled and trailing slashes. They
            // and "." stay on the current level.
            if (name.isEmpty() || name == ".")
                continue;
            if (SysResult stepped = step(name); !stepped)
                return stepped;
        }
        // Reached without a file when no name was left to step through, as for "/" or a path equal
        // to top.
        if (options_.end == End::TrustedFile && !isFile_)
            return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot open"),
                                        shown_, EISDIR);
        return level_;
    }

private:
    // The first level, opened as the system finds it, and checked.
    SysResult openTop(const QString &top) {
        const int fd = ::open(toBytes8(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return SysResult::fromErrno(
                QCoreApplication::translate("SysResult", "Cannot open the directory"), top);
        level_ = SharedFd(fd);
        // Root is kept as an empty string so that shownWith() gives "/etc" and not "//etc".
        shown_ = top == u"/" ? QString() : top;
        while (shown_.endsWith(u'/'))
            shown_.chop(1);
        struct stat st {};
        const QString shown = shown_.isEmpty() ? QStringLiteral("/") : shown_;
        if (::fstat(fd, &st) != 0)
            return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot examine"),
                                        shown);
        return checkLevel(shown, st);
    }

    // New names go before the waiting ones: a link to "x/y" met with "b" still pending leaves x,
    // y, b.
    void push(const QString &text) {
        QList<QByteArray> names = toBytes8(text).split('/');
        pending_ = names + pending_;
    }

    QString shownWith(const QByteArray &name) const { return shown_ + u'/' + fromBytes8(name); }

    // Ignores trailing slashes and dots, so in "/a/b/" the name b is the last. The name being
    // stepped has already been taken off the queue.
    bool isLast() const {
        for (const QByteArray &name : pending_)
            if (!name.isEmpty() && name != ".")
                return false;
        return true;
    }

    SysResult step(const QByteArray &name) {
        const bool last = isLast();
        const bool wantFile = last && options_.end == End::TrustedFile;
        const QString path = shownWith(name);
        // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; checkFile() then
        // refuses it as not regular.
        const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (wantFile ? O_NONBLOCK : O_DIRECTORY);
        int fd = ::openat(level_.get(), name.constData(), flags);
        // EEXIST means another process made the entry in between. It is opened and checked like
        // any other level, so losing that race does no harm.
        if (fd < 0 && errno == ENOENT && options_.create && !wantFile) {
            if (::mkdirat(level_.get(), name.constData(), 0700) != 0 && errno != EEXIST)
                return SysResult::fromErrno(
                    QCoreApplication::translate("SysResult", "Cannot create the directory"), path);
            fd = ::openat(level_.get(), name.constData(), flags);
        }
        if (fd < 0) {
            const int error = errno;
            // A link opened with O_NOFOLLOW gives ELOOP, but with O_DIRECTORY added Linux may give
            // ENOTDIR, as it does for a plain file. followLink() tells the two apart.
            if (error == ELOOP || error == ENOTDIR)
                return followLink(name, path, error);
            return SysResult::fromErrno(
                wantFile ? QCoreApplication::translate("SysResult", "Cannot open")
                         : QCoreApplication::translate("SysResult", "Cannot open the directory"),
                path, error);
        }
        const SharedFd next(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot examine"),
                                        path);
        if (wantFile) {
            if (SysResult checked = checkFile(path, st); !checked)
                return checked;
        } else if (last && options_.end == End::PrivateDirectory) {
            if (SysResult checked = checkPrivateDirectory(path, st); !checked)
                return checked;
        } else if (SysResult checked = checkDirectory(path, st, !last); !checked) {
            // A sticky directory is accepted only while more names follow; the last level gets no
            // such exception.
            return checked;
        }
        // The walk moves down only after the checks passed, so level_ holds a level that was
        // accepted.
        level_ = next;
        isFile_ = wantFile;
        // The shown path loses its last name: "/a/b" becomes "/a", and "/a" becomes the empty
        // string for root. At root lastIndexOf gives -1, which max turns into 0.
        if (name == "..")
            shown_ = shown_.left(std::max<qsizetype>(0, shown_.lastIndexOf(u'/')));
        else
            shown_ = path;
        return {};
    }

    // `name` could not be opened as a directory (or without following a link): a link of
    // the user or root is walked on, anything else is the error it is.
    SysResult followLink(const QByteArray &name, const QString &path, int error) {
        // Examines the entry itself, not what a link points to.
        struct stat st {};
        if (::fstatat(level_.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return SysResult::fromErrno(
                QCoreApplication::translate("SysResult", "Cannot open the directory"), path, error);
        if (!S_ISLNK(st.st_mode))
            return SysResult::failure(QCoreApplication::translate(
                                          "PrivateFiles", "%1 is not a directory; it is not used.")
                                          .arg(path),
                                      ENOTDIR);
        // Only the owner is tested, since the permission bits of a symbolic link on Linux say
        // nothing about who may change it.
        if (!isTrustedOwner(st.st_uid))
            return SysResult::failure(
                QCoreApplication::translate(
                    "DirectoryWalk", "The symbolic link %1 belongs to user %2; it is not followed.")
                    .arg(path, userName(st.st_uid)),
                EPERM);
        if (options_.end == End::PrivateDirectory && isLast())
            return checkPrivateDirectory(path, st); // the private directory itself is no link
        // The count covers the whole walk, so links that point at each other end here: 40 are
        // followed, the 41st fails with ELOOP.
        if (++links_ > kMaxLinks)
            return SysResult::fromErrno(
                QCoreApplication::translate("SysResult", "Cannot open the directory"), path, ELOOP);
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(level_.get(), name.constData(), target.data(),
                                       static_cast<size_t>(target.size()));
        // readlinkat cuts a long target silently and adds no terminator, so a completely filled
        // buffer is treated as too long.
        if (n <= 0 || n >= target.size())
            return SysResult::fromErrno(
                QCoreApplication::translate("SysResult", "Cannot open the directory"), path,
                n < 0 ? errno : ENAMETOOLONG);
        target.truncate(n);
        if (target.startsWith('/')) {
            // An absolute target restarts at "/" and not at options_.top, so each level on its way
            // is checked. The names still pending remain queued and follow the target's.
            if (SysResult opened = openTop(QStringLiteral("/")); !opened)
                return opened;
        }
        push(fromBytes8(target));
        return {};
    }

    // Belongs to the caller of open() and is only read here.
    const Options &options_;
    SharedFd level_;
    QString shown_; // the walked path, empty for "/"
    // The front is the next name to step into.
    QList<QByteArray> pending_;
    int links_ = 0;
    bool isFile_ = false;
};

} // namespace

// Judges a directory as one on the way, so the sticky exception applies. openTop() uses it for the
// starting level too.
SysResult checkLevel(const QString &path, const struct stat &st) {
    return checkDirectory(path, st, true);
}

// The walker lives for this one call; the returned descriptor is what remains of the walk.
SysValue<SharedFd> open(const QString &path, const Options &options) {
    Walker walker(options);
    return walker.run(path);
}

} // namespace DirectoryWalk
