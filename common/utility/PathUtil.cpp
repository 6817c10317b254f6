/*
 * Adjusts trailing separators, names the system and temporary directories, and copies a file whole
 * through memory. The separator helpers work on the text alone, while ShortPathName asks the file
 * system whether something stands at the path. In a copy, a failure to read or to write surfaces
 * as MwError.
 */
#include "common/utility/PathUtil.h"

#include "common/core/LocalFiles.h"
#include "common/core/MwError.h"
#include "common/core/SysResult.h"
#include "common/core/Text8.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor that is closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    // A copy would close the same descriptor number twice, the second time perhaps hitting an
    // unrelated file opened in between.
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

SysResult writeWholeFile(const QString &path, const QByteArray &content) {
    FileDescriptor file(
        ::open(toBytes8(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot create"),
                                    path);
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(file.get(), content.constData() + done,
                                  static_cast<size_t>(content.size() - done));
        // The signal came before any byte was written, so the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot write"),
                                        path);
        // A write may take fewer bytes than offered: of 10 bytes, a first call that takes 4 leaves
        // done at 4, and the next offers the remaining 6.
        done += n;
    }
    return {};
}

} // namespace

QString AddBackslash(const QString &path) {
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString RemoveBackslash(const QString &path) {
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

QString ShortPathName(const QString &path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // present.
    if (path.isEmpty() || ::lstat(toBytes8(path).constData(), &st) != 0)
        return {};
    return path;
}

QString WindowsDirectory() {
    return QStringLiteral("/usr");
}

QString TempDirectory() {
    const QString configured = fromBytes8(qgetenv("TMPDIR"));
    if (configured.startsWith(u'/'))
        return AddBackslash(configured);
    return QStringLiteral("/tmp/");
}

void CopyFileByStream(const QString &destination, const QString &source) {
    if (!LocalFiles::fileExists(source))
        return;
    // The source is read completely before the destination is truncated, so an unreadable source
    // leaves the destination untouched.
    const SysValue<QByteArray> content = LocalFiles::readWholeFile(source);
    if (!content)
        throw MwError(content.errorText());
    if (const SysResult written = writeWholeFile(destination, *content); !written)
        throw MwError(written.errorText());
}
