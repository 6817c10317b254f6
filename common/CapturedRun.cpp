#include "CapturedRun.h"

#include "ProcessHandle.h"
#include "Text8.h"
#include "UPDutil.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPassMs = 100;
constexpr int kSettlePasses = 8;
constexpr size_t kChunkBytes = 1023;
// Room for much output between two passes; the kernel caps it (pipe-max-size).
constexpr int kSuggestedPipeBytes = 2500000;
constexpr int kUnprivilegedPipeBytes = 1048576;

// The two ends of the output pipe; both close on exec, the child gets the write end as fd 1.
struct OutputPipe {
    int readFd = -1;
    int writeFd = -1;

    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        readFd = fds[0];
        writeFd = fds[1];
        if (::fcntl(writeFd, F_SETPIPE_SZ, kSuggestedPipeBytes) < 0)
            ::fcntl(writeFd, F_SETPIPE_SZ, kUnprivilegedPipeBytes);
        return true;
    }
    void closeWriteEnd() {
        if (writeFd >= 0)
            ::close(writeFd);
        writeFd = -1;
    }
};

// One look at the pipe: what FIONREAD says, in the four numbers of a status line.
struct PipePeek {
    bool ok = false;
    int available = 0;

    static PipePeek of(int fd) {
        PipePeek peek;
        peek.ok = ::ioctl(fd, FIONREAD, &peek.available) == 0;
        if (!peek.ok)
            peek.available = 0;
        return peek;
    }
    QString statusLine() const {
        return QStringLiteral("%1  0  %2  0").arg(ok ? 1 : 0).arg(available);
    }
};

ProcessHandle spawnWithOutputTo(const QStringList &words, int writeFd) {
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return {};
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, writeFd, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ProcessHandle process = SpawnProcess(words, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    return process;
}

void processPendingEvents(int times) {
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

// A program left running keeps its pipe: what it still writes is read and thrown away, so
// that it neither blocks on a full pipe nor dies of a broken one. The read end is closed
// once every writer has gone.
void discardRestInBackground(int readFd) {
    std::thread([readFd] {
        char sink[4096];
        for (;;) {
            const ssize_t n = ::read(readFd, sink, sizeof sink);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
        ::close(readFd);
    }).detach();
}

} // namespace

void ReadPipeLines(int pipe, QStringList &lines, QString &pendingLine) {
    char buffer[kChunkBytes + 1];
    ssize_t count;
    do {
        count = ::read(pipe, buffer, kChunkBytes);
    } while (count < 0 && errno == EINTR);
    for (ssize_t i = 0; i < count; ++i) {
        const char byte = buffer[i];
        if (byte == '\n') {
            lines.append(pendingLine);
            pendingLine.clear();
        } else if (byte != '\0' && byte != '\r') {
            pendingLine += QChar::fromLatin1(byte);
        }
    }
}

std::optional<QString> captureOutput(const QString &commandLine, QStringList &lines,
                                     int waitLimitMs) {
    OutputPipe pipe;
    if (!pipe.open())
        return QStringLiteral("Not a valid Handle for STDOUT");
    lines.clear();
    const std::optional<QStringList> words = SplitCommandLine(commandLine);
    ProcessHandle process = words ? spawnWithOutputTo(*words, pipe.writeFd) : ProcessHandle();
    pipe.closeWriteEnd();
    if (!process.isValid()) {
        ::close(pipe.readFd);
        return QStringLiteral("Could not create process");
    }

    QString pendingLine;
    for (int waited = 0; !process.waitFor(kPassMs);) {
        processPendingEvents(1);
        if (PipePeek::of(pipe.readFd).available > 0)
            ReadPipeLines(pipe.readFd, lines, pendingLine);
        waited += kPassMs;
        if (waited >= waitLimitMs)
            break;
    }
    processPendingEvents(kSettlePasses);

    PipePeek peek;
    while ((peek = PipePeek::of(pipe.readFd)).ok && peek.available > 0) {
        lines.append(peek.statusLine());
        ReadPipeLines(pipe.readFd, lines, pendingLine);
    }
    if (!pendingLine.isEmpty())
        lines.append(pendingLine); // an unterminated last line belongs to this run
    lines.append(peek.statusLine());
    lines.append(QString());
    lines.append(QStringLiteral("Finished!"));

    if (process.waitFor(0))
        ::close(pipe.readFd);
    else
        discardRestInBackground(pipe.readFd);
    return std::nullopt;
}
