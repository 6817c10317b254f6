#include "common/utility/CapturedRun.h"

#include "common/core/ProcessHandle.h"
#include "common/core/Text8.h"
#include "common/utility/UPDutil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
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
    ProcessHandle process = spawnProcess(words, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    return process;
}

// Turns bytes into lines: a line feed ends the pending line, bytes 0 and 13 are dropped.
// Stops before the byte that would pass the budget; returns how many bytes it took.
qsizetype appendBytes(const char *bytes, qsizetype count, QStringList &lines, QString &pendingLine,
                      qsizetype lineBudget) {
    qsizetype i = 0;
    for (; i < count; ++i) {
        const char byte = bytes[i];
        if (byte == '\n') {
            if (lineBudget-- <= 0)
                break;
            lines.append(pendingLine);
            pendingLine.clear();
        } else if (byte != '\0' && byte != '\r') {
            pendingLine += QChar::fromLatin1(byte);
        }
    }
    return i;
}

ssize_t readChunk(int pipe, char *buffer) {
    ssize_t count;
    do {
        count = ::read(pipe, buffer, kChunkBytes);
    } while (count < 0 && errno == EINTR);
    return count;
}

// The output of one run, held within its bounds.
class BoundedOutput {
public:
    BoundedOutput(QStringList &lines, QString &pendingLine, CaptureBounds bounds)
        : lines_(lines)
        , pendingLine_(pendingLine)
        , bounds_(bounds) {}

    // Reads one chunk; once the bound is reached the bytes are read and dropped.
    void readChunkFrom(int pipe) {
        char buffer[kChunkBytes];
        const ssize_t count = readChunk(pipe, buffer);
        if (count <= 0 || cut_)
            return;
        const qsizetype room =
            static_cast<qsizetype>(std::min<qint64>(count, bounds_.bytes - bytesTaken_));
        const qsizetype taken =
            appendBytes(buffer, room, lines_, pendingLine_, bounds_.lines - linesTaken_);
        bytesTaken_ += taken;
        linesTaken_ = lines_.size() - linesBefore_;
        cut_ = taken < count;
    }
    bool cut() const { return cut_; }

private:
    QStringList &lines_;
    QString &pendingLine_;
    const CaptureBounds bounds_;
    const qsizetype linesBefore_ = lines_.size();
    qint64 bytesTaken_ = 0;
    qsizetype linesTaken_ = 0;
    bool cut_ = false;
};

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
    char buffer[kChunkBytes];
    const ssize_t count = readChunk(pipe, buffer);
    if (count > 0)
        appendBytes(buffer, count, lines, pendingLine, std::numeric_limits<qsizetype>::max());
}

std::optional<QString> captureOutput(const QString &commandLine, QStringList &lines,
                                     int waitLimitMs, CaptureBounds bounds) {
    OutputPipe pipe;
    if (!pipe.open())
        return QCoreApplication::translate("CapturedRun", "Not a valid Handle for STDOUT");
    lines.clear();
    const std::optional<QStringList> words = SplitCommandLine(commandLine);
    ProcessHandle process = words ? spawnWithOutputTo(*words, pipe.writeFd) : ProcessHandle();
    pipe.closeWriteEnd();
    if (!process.isValid()) {
        ::close(pipe.readFd);
        return QCoreApplication::translate("CapturedRun", "Could not create process");
    }

    QString pendingLine;
    BoundedOutput output(lines, pendingLine, bounds);
    QDeadlineTimer waitEnd(waitLimitMs);
    for (int waited = 0; !process.waitFor(kPassMs);) {
        processPendingEvents(1);
        if (PipePeek::of(pipe.readFd).available > 0)
            output.readChunkFrom(pipe.readFd);
        waited += kPassMs;
        if (waited >= waitLimitMs)
            break;
    }
    processPendingEvents(kSettlePasses);

    // A program (or a child it left behind) that keeps writing must not keep the drain
    // going: it ends at the bound of the output or shortly after the wait limit.
    const QDeadlineTimer drainEnd(std::max<qint64>(waitEnd.remainingTime(), 0) +
                                  kRunCapturedDrainGraceMs);
    PipePeek peek;
    for (;;) {
        peek = PipePeek::of(pipe.readFd);
        if (!peek.ok || peek.available == 0 || output.cut() || drainEnd.hasExpired())
            break;
        lines.append(peek.statusLine());
        output.readChunkFrom(pipe.readFd);
    }
    if (!pendingLine.isEmpty())
        lines.append(pendingLine); // an unterminated last line belongs to this run
    if (output.cut() || peek.available > 0)
        lines.append(QStringLiteral("Output cut: a run collects at most %1 bytes in %2 lines "
                                    "within %3 ms.")
                         .arg(bounds.bytes)
                         .arg(bounds.lines)
                         .arg(waitLimitMs + kRunCapturedDrainGraceMs));
    lines.append(peek.statusLine());
    lines.append(QString());
    lines.append(QStringLiteral("Finished!"));

    if (process.waitFor(0))
        ::close(pipe.readFd);
    else
        discardRestInBackground(pipe.readFd);
    return std::nullopt;
}
