/*
 * Adjusts path text, picks the system and temporary directories, and copies a file by reading it
 * whole into memory and writing it out again. A failed open, read or write becomes an MwError
 * whose text carries the path and the system's message taken from errno. Descriptors are held by a
 * scoped object, so they are closed when such an error is thrown.
 */
#include "common/PathUtil.h"

#include "common/LocalFiles.h"
#include "common/MwError.h"
#include "common/Text8.h"
#include "common/UPDutil.h"

#include <QByteArray>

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

// Must run while errno still holds the failed call's code, since LastErrorText reads it. The
// two-argument arg fills both places in one pass, so a "%2" inside the path stays as it is.
[[noreturn]] void raiseFileError(const QString &what, const QString &path) {
    throw MwError(what.arg(path, LastErrorText().trimmed()));
}

QByteArray readWholeFile(const QString &path) {
    FileDescriptor file(::open(toBytes8(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        raiseFileError(QStringLiteral("Cannot open file \"%1\". %2"), path);
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n == 0)
            return content;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseFileError(QStringLiteral("Stream read error \"%1\". %2"), path);
        content.append(buffer, n);
    }
}

void writeWholeFile(const QString &path, const QByteArray &content) {
    FileDescriptor file(
        ::open(toBytes8(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        raiseFileError(QStringLiteral("Cannot create file \"%1\". %2"), path);
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(file.get(), content.constData() + done,
                                  static_cast<size_t>(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseFileError(QStringLiteral("Stream write error \"%1\". %2"), path);
        // write may take fewer bytes than offered, so the next round goes on from here.
        done += n;
    }
}

} // namespace

QString AddBackslash(const QString &path) {
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString RemoveBackslash(const QString &path) {
    // Takes off one slash at most: "a//" becomes "a/" and "/" becomes empty.
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

QString ShortPathName(const QString &path) {
    struct stat st {};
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
    // The source is read in full before the destination is opened, as opening empties it; an
    // unreadable source thus leaves the destination untouched.
    writeWholeFile(destination, readWholeFile(source));
}
