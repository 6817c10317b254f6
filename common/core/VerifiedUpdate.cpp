/*
 * Turns the record of a hashed update into a running process, or into a refusal carrying a text
 * and an errno value. The start passes a row of gates: a complete record, a directory that passes
 * its recheck, a name that opens, and an open file whose identity matches the record. Each failed
 * gate returns at once, so no process is created before the last one has passed. From the open
 * onwards the work rests on one descriptor, so renaming or replacing the file cannot swap what
 * gets started.
 */
#include "common/core/VerifiedUpdate.h"

#include "common/core/DescriptorStart.h"
#include "common/core/Text8.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

UpdateStart refused(const QString &text, int code) {
    UpdateStart start;
    start.result = SysResult::failure(text, code);
    return start;
}

} // namespace

// isValid() comes first, so the descriptor is used only when the directory is open. Links are not
// followed: a symbolic link counts as present, even a dangling one, and it is the start that
// refuses it.
bool VerifiedUpdate::isPresent() const {
    struct stat st {};
    return isValid() &&
           ::fstatat(directory.fd(), toBytes8(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISDIR(st.st_mode);
}

UpdateStart startVerifiedUpdate(const VerifiedUpdate &update) {
    const QString path = update.path();
    // Why the update is not started, and that it is not.
    const auto notStarted = [](const QString &why, int code) {
        return refused(
            QCoreApplication::translate("VerifiedUpdate", "%1 It is not started.").arg(why), code);
    };
    if (!update.isValid())
        return refused(
            QCoreApplication::translate("VerifiedUpdate", "No verified update to start."), EINVAL);
    if (const SysResult directory = update.directory.recheck(); !directory)
        return notStarted(directory.errorText(), directory.errorCode());

    // O_NOFOLLOW makes a link at the name fail with ELOOP. O_NONBLOCK keeps the open from hanging
    // if a FIFO without a writer now stands there; the file type is judged after the open.
    const int fd = ::openat(update.directory.fd(), toBytes8(update.name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the translation and string calls below may overwrite errno.
        const int error = errno;
        if (error == ELOOP)
            return notStarted(QCoreApplication::translate("VerifiedUpdate",
                                                          "The verified update %1 was replaced by "
                                                          "a symbolic link.")
                                  .arg(path),
                              error);
        const SysResult failure = SysResult::fromErrno(
            QCoreApplication::translate("SysResult", "Cannot open the verified update"), path,
            error);
        return refused(QCoreApplication::translate("VerifiedUpdate", "%1. It is not started.")
                           .arg(failure.errorText()),
                       error);
    }
    const SharedFd opened(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const SysResult failure =
            SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot examine"), path);
        return notStarted(failure.errorText(), failure.errorCode());
    }
    // No system call has failed here, so ESTALE is supplied by hand as the code for the mismatch.
    if (!S_ISREG(st.st_mode) || FileIdentity::of(st) != update.identity)
        return notStarted(QCoreApplication::translate("VerifiedUpdate",
                                                      "The update %1 is not the file that was "
                                                      "verified: it was changed or replaced "
                                                      "after the check.")
                              .arg(path),
                          ESTALE);

    // The descriptor just checked is what starts: no name is looked up again. The
    // environment goes on without the updater's own settings.
    ProcessHandle process = startOpenFile(fd, QStringList{path}, environmentWithoutSettings());
    // Read before anything else can change errno; it is used only when the process is not valid.
    const int error = errno;
    UpdateStart start;
    if (!process.isValid())
        start.result = SysResult::fromErrno(
            QCoreApplication::translate("SysResult", "Cannot start"), path, error);
    start.process = std::move(process);
    return start;
}
