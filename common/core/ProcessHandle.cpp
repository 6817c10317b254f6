#include "common/core/ProcessHandle.h"

#include "common/core/Text8.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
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
        notifier->setEnabled(false);
        ::close(pidfd);
        notifier->deleteLater();
    });
}

// A dropped process without a pidfd: a thread of its own waits for it to end.
void handToWaitingThread(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Waits without a pidfd: a blocking wait when there is no limit, else short naps between
// checks until the limit.
bool waitWithoutPidfd(pid_t pid, int timeoutMs, int &status) {
    if (timeoutMs < 0) {
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        return true;
    }
    constexpr auto kNap = std::chrono::milliseconds(5);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (reapIfEnded(pid, status))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kNap);
    }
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
    if (pid_ <= 0)
        return;
    int status = 0;
    const bool gone = status_ || reapIfEnded(pid_, status);
    if (pidfd_ >= 0 && gone)
        ::close(pidfd_);
    else if (pidfd_ >= 0)
        handToReaper(pid_, pidfd_);
    else if (!gone)
        handToWaitingThread(pid_);
    pidfd_ = -1;
    pid_ = -1;
}

bool ProcessHandle::waitFor(int timeoutMs) {
    if (pid_ <= 0 || status_)
        return true;
    if (pidfd_ < 0) {
        int status = 0;
        if (!waitWithoutPidfd(pid_, timeoutMs, status))
            return false;
        status_ = status;
        return true;
    }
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

ProcessHandle spawnProcess(const QStringList &words, const posix_spawn_file_actions_t *actions) {
    if (words.isEmpty() || words.first().isEmpty()) {
        errno = ENOENT;
        return {};
    }
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(words.size()));
    std::vector<char *> argv;
    for (const QString &w : words) {
        storage.push_back(toBytes8(w));
        argv.push_back(storage.back().data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ);
    if (rc != 0) {
        errno = rc;
        return {};
    }
    // Without a pidfd (no descriptor left, or a kernel without them) the process is still
    // started, and is waited for by its id.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return ProcessHandle(pid, pidfd < 0 ? -1 : pidfd);
}
