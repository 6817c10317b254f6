// Downloads one update with the program's dialog, driven without a person: it presses Ok,
// picks the update in the selection dialog, and lets the dialog download, check and start
// it. The update is expected to write the time it started (seconds since the epoch) to the
// file given. Reports one line:
//     bytes=<n> pieces=<n> seconds=<s> last_byte_to_start=<s> peak_rss_kib=<k> cpu_seconds=<s>
//     result=<r>
//     receive_cpu_s=<s> receive_wait_s=<s> digest_cpu_s=<s> digest_wait_s=<s>
// (pieces: the reads the update arrived in; cpu_seconds: the process's user and system time;
// result: the dialog's modal result; the last four: from the choice to the last byte, the
// time the receiving (main) thread and the digest's thread each spent on a core and runnable
// but waiting for one, from the scheduler's statistics; the rest of the time a thread waited
// for work)
// seconds runs from the choice to the last byte, the way ftp_download times its request.
// Usage: dialog_download <update name> <start marker file>   (the site from MWUPD_SITE_HOST)
//        dialog_download --hash <file>   the time the update's digest alone takes on one
//        core, read from the file (hash_seconds=<s>, hash_cpu_seconds=<s>: read and hashed,
//        from the page cache once the file has been read before) and of the same bytes
//        already in memory (memory_hash_seconds=<s>: the file mapped and its pages faulted in
//        first, so only the digest is timed): the floor of a download checked as it arrives.
#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double cpuSeconds(const rusage &usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The digest of the mapped file, its pages faulted in before the clock starts.
double hashInMemory(const char *path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0)
        return -1;
    const auto size = static_cast<size_t>(info.st_size);
    void *mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return -1;
    const char *bytes = static_cast<const char *>(mapped);
    UpdateDigest digest;
    const double start = wallSeconds();
    for (size_t at = 0; at < size; at += 256 * 1024)
        digest.add(bytes + at, static_cast<qsizetype>(qMin<size_t>(256 * 1024, size - at)));
    digest.result();
    const double seconds = wallSeconds() - start;
    ::munmap(mapped, size);
    return seconds;
}

// Seconds a thread has run and has waited to run, from /proc/self/task/<id>/schedstat.
struct ThreadTimes {
    double onCore = 0;
    double waiting = 0;
};

// The times of the main thread and of the thread named `name` (zero when there is none).
std::pair<ThreadTimes, ThreadTimes> threadTimes(const QByteArray &name) {
    const auto read = [](const QString &task) -> std::pair<QByteArray, ThreadTimes> {
        QFile comm(task + QStringLiteral("/comm")), stat(task + QStringLiteral("/schedstat"));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() < 2)
            return {};
        return {comm.readAll().trimmed(), {fields[0].toDouble() / 1e9, fields[1].toDouble() / 1e9}};
    };
    const QString tasks = QStringLiteral("/proc/self/task/");
    std::pair<ThreadTimes, ThreadTimes> times{read(tasks + QString::number(::getpid())).second, {}};
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const auto [taskName, taskTimes] = read(tasks + task); taskName == name)
            times.second = taskTimes;
    return times;
}

int hashOnly(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    UpdateDigest digest;
    const double start = wallSeconds();
    const double cpuStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    qint64 got;
    while ((got = file.read(buffer.data(), buffer.size())) > 0)
        digest.add(buffer.constData(), got);
    digest.result();
    const double seconds = wallSeconds() - start;
    const double cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    std::printf("hash_seconds=%.3f hash_cpu_seconds=%.3f memory_hash_seconds=%.3f\n", seconds, cpu,
                hashInMemory(path));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], "--hash") == 0)
        return hashOnly(argv[2]);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s update-name start-marker\n", argv[0]);
        return 2;
    }
    const QString updateName = QString::fromLocal8Bit(argv[1]);
    const QString marker = QString::fromLocal8Bit(argv[2]);
    QFile::remove(marker);

    standalone::TUPDateMwDlg dialog(nullptr);
    double chosenAt = 0, lastByteAt = 0;
    qint64 lastCount = 0, pieces = 0;
    std::pair<ThreadTimes, ThreadTimes> atChoice, atLastByte;
    const QByteArray digestThread = QByteArrayLiteral("digest");
    const auto progress = dialog.FTP->OnProgress;
    dialog.FTP->OnProgress = [&](qint64 count, bool &abort) {
        progress(count, abort);
        if (dialog.ExpectedSize > 0) {
            lastCount = count;
            ++pieces;
            lastByteAt = wallSeconds();
            if (count == dialog.ExpectedSize)
                atLastByte = threadTimes(digestThread);
        }
    };
    // The person: Ok once the dialog is up, then the update in the selection dialog.
    bool okPressed = false, chosen = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *top = QApplication::activeModalWidget();
        if (!okPressed && top == &dialog) {
            okPressed = true;
            QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
        } else if (auto *selection = qobject_cast<standalone::TUPDdirectoryDlg *>(top);
                   selection && !chosen) {
            const QList<QListWidgetItem *> rows =
                selection->ListBox1->findItems(updateName, Qt::MatchStartsWith);
            if (rows.isEmpty())
                return;
            chosen = true;
            QListWidget *list = selection->ListBox1;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(rows.first()).center());
            chosenAt = wallSeconds();
            atChoice = threadTimes(digestThread);
            QTest::mouseClick(selection->OkBtn, Qt::LeftButton);
            driver.stop();
        }
    });
    driver.start(20);
    const int result = dialog.exec();

    double startedAt = 0;
    for (int i = 0; i < 200 && startedAt == 0; ++i) {
        QFile file(marker);
        if (file.open(QIODevice::ReadOnly))
            startedAt = file.readAll().trimmed().toDouble();
        if (startedAt == 0)
            QThread::msleep(50);
    }
    // The next round downloads it again.
    if (const std::optional<QString> path = updateFilePath(updateName))
        (void)LocalFiles::deleteFile(*path); // one left is replaced by the next download
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bytes=%lld pieces=%lld seconds=%.3f last_byte_to_start=%.3f peak_rss_kib=%ld "
                "cpu_seconds=%.3f result=%d receive_cpu_s=%.3f receive_wait_s=%.3f "
                "digest_cpu_s=%.3f digest_wait_s=%.3f\n",
                static_cast<long long>(lastCount), static_cast<long long>(pieces),
                lastByteAt - chosenAt, startedAt > 0 ? startedAt - lastByteAt : -1.0,
                usage.ru_maxrss, cpuSeconds(usage), result,
                atLastByte.first.onCore - atChoice.first.onCore,
                atLastByte.first.waiting - atChoice.first.waiting,
                atLastByte.second.onCore - atChoice.second.onCore,
                atLastByte.second.waiting - atChoice.second.waiting);
    return result == 1 && startedAt > 0 ? 0 : 1;
}
