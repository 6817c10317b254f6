#pragma once

#include <optional>
#include <sys/types.h>

// A started child process, held as a pidfd that poll() can wait on. A handle that is
// dropped before its process has been waited for hands the process to a reaper, so that no
// zombie is left once it ends.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ProcessHandle(pid_t pid, int pidfd);
    ProcessHandle(ProcessHandle &&other) noexcept;
    ProcessHandle &operator=(ProcessHandle &&other) noexcept;
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;
    ~ProcessHandle();

    bool isValid() const { return pidfd_ >= 0; }
    pid_t pid() const { return pid_; }
    int pidfd() const { return pidfd_; }

    // Waits up to timeoutMs (-1: no limit) for the process to end. Returns true when it has
    // ended (and has been reaped) or the handle is invalid; false on time-out.
    bool waitFor(int timeoutMs);
    // The exit status once the process has been reaped (as from waitpid), else nothing.
    std::optional<int> exitStatus() const { return status_; }

private:
    void release();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};
