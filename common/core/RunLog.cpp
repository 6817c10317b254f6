/*
 * Collects a run's lines in memory and writes them in one go to the log file, between a heading
 * and an end line. save() builds the text, appends it through writeAll() and hands the same
 * descriptor to trim(), which swaps in a shorter file once the log has outgrown its bound. The
 * destructor saves a run that nobody saved and drops the result, so a caller that wants to report
 * an error has to call save() itself.
 */
#include "common/core/RunLog.h"

#include "common/core/LocalFiles.h"
#include "common/core/PrivateFiles.h"
#include "common/core/Text8.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char *const kLogName = "update.log";
const char *const kTrimmedName = "update.log.new";

// write() may take fewer bytes than it was offered, so each turn goes on after the bytes already
// written; a call interrupted by a signal is repeated for the same piece.
SysResult writeAll(int fd, const QByteArray &bytes, const QString &path) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SysResult::fromErrno(QStringLiteral("Cannot write the log"), path);
        written += n;
    }
    return {};
}

// Keeps the last kMaxBytes of the log open at `fd`, from the first whole line in them: they
// go to a new file that replaces the log.
SysResult trim(const CheckedDirectory &directory, int fd, const QString &path) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return SysResult::fromErrno(QStringLiteral("Cannot read the log"), path);
    if (st.st_size <= RunLog::kMaxBytes)
        return {};
    QByteArray tail(RunLog::kMaxBytes, Qt::Uninitialized);
    // A log of kMaxBytes + 100 bytes is read from offset 100. pread() takes its own offset, so the
    // descriptor's position does not matter.
    const ssize_t n = ::pread(fd, tail.data(), size_t(tail.size()), st.st_size - tail.size());
    if (n != tail.size())
        return SysResult::fromErrno(QStringLiteral("Cannot read the log"), path);
    // The cut can fall inside a line, so all up to and including the first newline goes. With no
    // newline in the tail, nothing is kept.
    const qsizetype lineStart = tail.indexOf('\n');
    tail.remove(0, lineStart < 0 ? tail.size() : lineStart + 1);
    const QString trimmedName = QLatin1String(kTrimmedName);
    // Clears what a run that stopped before the rename below may have left under this name.
    if (const SysResult removed = removePrivateFile(directory, trimmedName); !removed)
        return removed;
    const SysValue<SharedFd> trimmed = createPrivateFile(directory, trimmedName);
    if (!trimmed)
        return trimmed.result();
    if (const SysResult written = writeAll(trimmed->get(), tail, path); !written)
        return written;
    // The rename comes last: until it succeeds the log keeps its full contents, whatever failed
    // above.
    if (::renameat(directory.fd(), kTrimmedName, directory.fd(), kLogName) != 0)
        return SysResult::fromErrno(QStringLiteral("Cannot replace the log"), path);
    return {};
}

} // namespace

RunLog::RunLog(QString program, QString path)
    : program_(std::move(program))
    , path_(std::move(path)) {}

RunLog::~RunLog() {
    if (!saved_)
        (void)save(); // nothing to tell anyone about at this point
}

void RunLog::add(const QString &line) {
    lines_.append(line);
}

void RunLog::add(const QStringList &lines) {
    lines_.append(lines);
}

QString RunLog::defaultPath() {
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // An unset variable gives an empty path, which is not absolute either.
    if (!QDir::isAbsolutePath(state))
        state = QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/.local/state");
    return state + QStringLiteral("/marblewing/") + QLatin1String(kLogName);
}

QString RunLog::endLine(RunEnd end) {
    switch (end) {
    case RunEnd::UpdateStarted:
        return QStringLiteral("Run ended: update started.");
    case RunEnd::Refused:
        return QStringLiteral("Run ended: refused.");
    case RunEnd::Failed:
        return QStringLiteral("Run ended: failed.");
    case RunEnd::Cancelled:
        break;
    }
    return QStringLiteral("Run ended: cancelled.");
}

SysResult RunLog::save() {
    // Set before the first step that can fail, so the destructor does not repeat a save that
    // failed.
    saved_ = true;
    // The path's bytes, as the file system has them (see Text8.h).
    const QString path = fromBytes8(QFile::encodeName(path_));
    const SysValue<CheckedDirectory> directory =
        makePrivateDirectory(LocalFiles::directoryPart(path));
    if (!directory)
        return directory.result();
    // Read too, for the trimming.
    const int fd = ::openat(directory->fd(), kLogName,
                            O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return SysResult::fromErrno(QStringLiteral("Cannot open the log"), path_);
    const SharedFd log(fd);
    const QDateTime now = QDateTime::currentDateTime();
    // The conversion to a fixed offset makes the ISO text end in one such as +02:00; plain local
    // time would carry none.
    QString text =
        QStringLiteral("=== %1 %2 ===\n")
            .arg(now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate), program_);
    for (const QString &line : std::as_const(lines_))
        text += line + u'\n';
    text += endLine(end_) + u'\n';
    // The lines are the dialogs' text; the file holds it in UTF-8.
    if (const SysResult written = writeAll(log.get(), text.toUtf8(), path_); !written)
        return written;
    return trim(*directory, log.get(), path_);
}
