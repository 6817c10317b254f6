/*
 * Checks and changes single file-system entries through direct system calls, with failure reported
 * as false, and splits paths as plain text without touching the disk.
 */
#include "common/LocalFiles.h"

#include "common/Text8.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace LocalFiles {

bool fileExists(const QString &path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link or a link to a directory counts as a file
    // here.
    return !path.isEmpty() && ::lstat(toBytes8(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(const QString &path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(toBytes8(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool deleteFile(const QString &path) {
    if (path.isEmpty())
        return false;
    return ::unlink(toBytes8(path).constData()) == 0 || errno == ENOENT;
}

bool createDirectory(const QString &path) {
    if (path.isEmpty())
        return false;
    if (::mkdir(toBytes8(path).constData(), 0777) == 0)
        return true;
    // A plain file of that name also gives EEXIST, so the type is checked.
    return errno == EEXIST && directoryExists(path);
}

bool makeExecutable(const QString &path) {
    const QByteArray name = toBytes8(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const mode_t readBits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    // Shifting right by two turns each read bit into the execute bit of the same class: 0644 has
    // read bits 0444, which give 0111 and the new mode 0755.
    return ::chmod(name.constData(), (st.st_mode & 07777) | (readBits >> 2)) == 0;
}

QString directoryPart(const QString &path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString namePart(const QString &path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString deletingLine(const QString &path) {
    return QStringLiteral("Deleting ") + namePart(path) + QStringLiteral("...");
}

} // namespace LocalFiles
