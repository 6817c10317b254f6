/*
 * Starts a program from an open descriptor with fork and fexecve, and tells the caller whether the
 * exec itself worked. A close-on-exec pipe carries that answer: the child writes errno into it
 * after a failure, while a successful exec closes it unwritten. The parent waits on the pipe, so
 * startOpenFile() returns only once the outcome is known.
 */
#include "common/core/DescriptorStart.h"

#include "common/core/Text8.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Marks every descriptor from 3 up close-on-exec. Only calls a forked child may make.
void closeAllOnExec() {
    // Marking instead of closing keeps the report pipe and the program's descriptor usable until
    // the exec. The loop below serves kernels that refuse this call or its flag.
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    rlimit limit{};
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur
                            : 65536;
    for (rlim_t fd = 3; fd < last; ++fd)
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// The child after fork: keep `fd` alone open across the exec, start it, and report an exec
// that failed through `report`.
[[noreturn]] void startInChild(int fd, char *const argv[], char *const envp[], int report) {
    // The order matters: everything is marked first, then the flag is cleared on fd alone. The
    // other way round, fd would be marked again.
    closeAllOnExec();
    int error = 0;
    if (::fcntl(fd, F_SETFD, 0) != 0) {
        error = errno;
    } else {
        ::fexecve(fd, argv, envp);
        error = errno;
    }
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The pointers lead into storage, which must outlive them and stay unchanged. The closing null is
// the end mark that exec expects of argv and envp.
std::vector<char *> pointersTo(std::vector<QByteArray> &storage) {
    std::vector<char *> pointers;
    for (QByteArray &entry : storage)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProcessHandle startOpenFile(int fd, const QStringList &arguments,
                            const QByteArrayList &environment) {
    if (fd < 0 || arguments.isEmpty()) {
        errno = EBADF;
        return {};
    }
    // Everything the child needs is made before the fork.
    std::vector<QByteArray> argumentBytes;
    for (const QString &argument : arguments)
        argumentBytes.push_back(toBytes8(argument));
    std::vector<QByteArray> environmentBytes(environment.begin(), environment.end());
    const std::vector<char *> argv = pointersTo(argumentBytes);
    const std::vector<char *> envp = pointersTo(environmentBytes);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        // Saved because the two close calls may overwrite errno.
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        errno = error;
        return {};
    }
    if (pid == 0)
        startInChild(fd, argv.data(), envp.data(), report[1]);
    ::close(report[1]);
    // The report's end closes with a successful exec: nothing to read then.
    int error = 0;
    ssize_t n;
    // The parent's own write end had to be closed before this, or the read would never see the end
    // of the pipe after a successful exec.
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // A whole int arrived, so the exec failed and the child is exiting. It is reaped here, since
    // the caller gets no handle to wait on.
    if (n == sizeof error) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        errno = error;
        return {};
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return ProcessHandle(pid, pidfd < 0 ? -1 : pidfd);
}

QByteArrayList environmentWithoutSettings() {
    QByteArrayList entries;
    // The underscore is part of the match: "MWUPD_X=1" is dropped, "MWUPD=1" is kept.
    for (char **entry = environ; entry && *entry; ++entry)
        if (qstrncmp(*entry, "MWUPD_", 6) != 0)
            entries.append(QByteArray(*entry));
    return entries;
}
