/*
 * Starts child processes and follows their end through a pidfd. SpawnProcess wraps a new child in
 * a handle, waitFor polls the pidfd and stores the exit status, and a handle dropped earlier
 * passes the pidfd to a notifier on the application's event loop. The pidfd has one owner at a
 * time, either a handle or that notifier, and the owner closes it.
 */
#include "ProcessHandle.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "Text8.h"

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

// Reaps the process if it has ended; true when it is gone.
bool reapIfEnded(pid_t pid, int &status) {
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD means there is no such child left to wait for, so it counts as gone, and status keeps
    // the value the caller gave it.
    return r == pid || (r < 0 && errno == ECHILD);
}

// Watches a dropped process's pidfd from the event loop and reaps the process when it ends.
void handToReaper(pid_t pid, int pidfd) {
    if (!QCoreApplication::instance()) {
        ::close(pidfd); // no event loop to watch it from: init reaps it once we exit
        return;
    }
    auto *notifier =
        new QSocketNotifier(pidfd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, pidfd] {
        int status = 0;
        if (!reapIfEnded(pid, status))
            return;
        // The notifier is switched off before its descriptor is closed, and deleted later because
        // this code runs inside its own signal.
        notifier->setEnabled(false);
        ::close(pidfd);
        notifier->deleteLater();
    });
}

} // namespace

ProcessHandle::ProcessHandle(pid_t pid, int pidfd)
    : pid_(pid)
    , pidfd_(pidfd) {}

ProcessHandle::ProcessHandle(ProcessHandle &&other) noexcept
    : pid_(std::exchange(other.pid_, -1))
    , pidfd_(std::exchange(other.pidfd_, -1))
    , status_(std::exchange(other.status_, std::nullopt)) {}

ProcessHandle &ProcessHandle::operator=(ProcessHandle &&other) noexcept {
    if (this != &other) {
        // The process held so far is let go first, or its pidfd would be lost.
        release();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

ProcessHandle::~ProcessHandle() {
    release();
}

void ProcessHandle::release() {
    if (pidfd_ < 0)
        return;
    int status = 0;
    if (status_ || reapIfEnded(pid_, status))
        ::close(pidfd_);
    else
        handToReaper(pid_, pidfd_);
    pidfd_ = -1;
    pid_ = -1;
}

bool ProcessHandle::waitFor(int timeoutMs) {
    if (pidfd_ < 0 || status_)
        return true;
    pollfd p{pidfd_, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    int status = 0;
    if (!reapIfEnded(pid_, status))
        return false;
    status_ = status;
    return true;
}

ProcessHandle SpawnProcess(const QStringList &words, const posix_spawn_file_actions_t *actions) {
    if (words.isEmpty() || words.first().isEmpty()) {
        errno = ENOENT;
        return {};
    }
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(words.size()));
    std::vector<char *> argv;
    for (const QString &w : words) {
        // argv points into these arrays, so storage has to live until the spawn call returns.
        storage.push_back(toBytes8(w));
        argv.push_back(storage.back().data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ);
    if (rc != 0) {
        // posix_spawnp returns its error code instead of setting errno, and LastErrorText reads
        // errno, so the code is copied there.
        errno = rc;
        return {};
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return {}; // cannot be watched (kernel without pidfds); it runs on its own
    return ProcessHandle(pid, pidfd);
}
