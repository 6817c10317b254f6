#pragma once

#include <QStringList>

#include <optional>
#include <spawn.h>
#include <sys/types.h>

// A started child process, held as a pidfd that poll() can wait on where one can be made
// (it cannot when no descriptor is left): the process counts as started either way. A
// handle that is dropped before its process has been waited for hands the process to a
// reaper, so that no zombie is left once it ends.
class [[nodiscard]] ProcessHandle {
public:
    ProcessHandle() = default;
    ProcessHandle(pid_t pid, int pidfd); // pidfd -1: the process has no pidfd
    ProcessHandle(ProcessHandle &&other) noexcept;
    ProcessHandle &operator=(ProcessHandle &&other) noexcept;
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;
    ~ProcessHandle();

    bool isValid() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int pidfd() const { return pidfd_; } // -1 when the process could not get one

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

// Starts the program named by words[0] (searched on PATH) with the other words as its
// arguments, without a shell. The file actions, when given, set up the child's standard
// streams. A start that fails sets errno and returns an invalid handle.
ProcessHandle spawnProcess(const QStringList &words,
                           const posix_spawn_file_actions_t *actions = nullptr);
