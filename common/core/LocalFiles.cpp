/*
 * Wraps single POSIX calls so that paths reach the system as bytes from toBytes8 and failures come
 * back as a SysResult carrying the errno. The predicates answer false on failure instead of giving
 * a reason. readWholeFile opens and closes the file around readOpenFile, which does the reading
 * and the size check; the last functions only cut path strings.
 */
#include "common/core/LocalFiles.h"

#include "common/core/Text8.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LocalFiles {

bool fileExists(const QString &path) {
    struct stat st {};
    // lstat looks at a link itself, so a dangling link counts as existing, and so does a link to a
    // directory, for which directoryExists is true as well.
    return !path.isEmpty() && ::lstat(toBytes8(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(const QString &path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(toBytes8(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isWritableDirectory(const QString &path, int extraAccess) {
    struct stat st {};
    const QByteArray name = toBytes8(path);
    // Creating entries in a directory takes both write and search permission. AT_EACCESS tests the
    // effective user, as the later file operations will, where plain access() would test the real
    // one.
    return !path.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK | extraAccess, AT_EACCESS) == 0;
}

SysResult deleteFile(const QString &path) {
    const QString what = QCoreApplication::translate("SysResult", "Cannot delete");
    // unlink("") fails with ENOENT, which the test below takes for success, so an empty path has
    // to be refused here.
    if (path.isEmpty())
        return SysResult::fromErrno(what, path, ENOENT);
    if (::unlink(toBytes8(path).constData()) == 0 || errno == ENOENT)
        return {};
    return SysResult::fromErrno(what, path);
}

SysResult createDirectory(const QString &path) {
    const QString what = QCoreApplication::translate("SysResult", "Cannot create the directory");
    if (path.isEmpty())
        return SysResult::fromErrno(what, path, ENOENT);
    if (::mkdir(toBytes8(path).constData(), 0777) == 0)
        return {};
    // Saved at once, because the stat in directoryExists may overwrite errno.
    const int error = errno;
    if (error == EEXIST && directoryExists(path))
        return {};
    // EEXIST at this point means something other than a directory holds the name, and ENOTDIR says
    // so to the user.
    return SysResult::fromErrno(what, path, error == EEXIST ? ENOTDIR : error);
}

SysResult makeExecutable(const QString &path) {
    const QString what = QCoreApplication::translate("SysResult", "Cannot make executable");
    const QByteArray name = toBytes8(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return SysResult::fromErrno(what, path);
    if (!S_ISREG(st.st_mode))
        return SysResult::fromErrno(what, path, EINVAL);
    const mode_t readBits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    // Shifting right by 2 turns each read bit into the execute bit of the same class: 0644 gives
    // 0444 >> 2 = 0111, hence 0755, and 0640 becomes 0750. The mask 07777 drops the file type and
    // keeps the special bits.
    if (::chmod(name.constData(), (st.st_mode & 07777) | (readBits >> 2)) != 0)
        return SysResult::fromErrno(what, path);
    return {};
}

SysValue<QByteArray> readWholeFile(const QString &path, qsizetype maxBytes) {
    const int fd = ::open(toBytes8(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot open"), path);
    SysValue<QByteArray> content = readOpenFile(fd, path, maxBytes);
    ::close(fd);
    return content;
}

// The descriptor stays open on every return; closing it is the caller's task.
SysValue<QByteArray> readOpenFile(int fd, const QString &path, qsizetype maxBytes) {
    QByteArray content;
    char buffer[65536];
    for (;;) {
        // The one byte beyond the bound tells "exactly full" from "too large". With maxBytes 10, a
        // 10-byte file leaves room 1 and the next read returns 0, while an 11th byte triggers
        // EFBIG. Room never drops to 0 here, so a read of 0 always means end of file.
        const qsizetype room =
            maxBytes < 0 ? qsizetype(sizeof buffer)
                         : std::min<qsizetype>(sizeof buffer, maxBytes + 1 - content.size());
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot read"),
                                        path);
        if (n == 0)
            return content;
        content.append(buffer, n);
        if (maxBytes >= 0 && content.size() > maxBytes)
            return SysResult::failure(
                QCoreApplication::translate("LocalFiles", "%1 is larger than %2 bytes.")
                    .arg(path, QString::number(maxBytes)),
                EFBIG);
    }
}

QString directoryPart(const QString &path) {
    // Without a slash lastIndexOf is -1, so this takes 0 characters and namePart takes the whole
    // path.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString namePart(const QString &path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString deletingLine(const QString &path) {
    return QCoreApplication::translate("LocalFiles", "Deleting %1...").arg(namePart(path));
}

} // namespace LocalFiles
