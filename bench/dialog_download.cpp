// Downloads one update with the program's dialog, driven without a person: it presses Ok,
// picks the update in the selection dialog, and lets the dialog download, check and start
// it. The update is expected to write the time it started (seconds since the epoch) to the
// file given. Reports one line:
//     bytes=<n> pieces=<n> seconds=<s> last_byte_to_start=<s> peak_rss_kib=<k> result=<r>
// (pieces: the reads the update arrived in; result: the dialog's modal result)
// seconds runs from the choice to the last byte, the way ftp_download times its request.
// Usage: dialog_download <update name> <start marker file>   (the site from MWUPD_SITE_HOST)
//        dialog_download --hash <file>   the time the update's digest alone takes on one
//        core (hash_seconds=<s>): the floor of a download that is checked as it arrives.
#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int hashOnly(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    UpdateDigest digest;
    const double start = wallSeconds();
    qint64 got;
    while ((got = file.read(buffer.data(), buffer.size())) > 0)
        digest.add(buffer.constData(), got);
    digest.result();
    std::printf("hash_seconds=%.3f\n", wallSeconds() - start);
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
    const auto progress = dialog.FTP->OnProgress;
    dialog.FTP->OnProgress = [&](qint64 count, bool &abort) {
        progress(count, abort);
        if (dialog.ExpectedSize > 0) {
            lastCount = count;
            ++pieces;
            lastByteAt = wallSeconds();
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
                "result=%d\n",
                static_cast<long long>(lastCount), static_cast<long long>(pieces),
                lastByteAt - chosenAt, startedAt > 0 ? startedAt - lastByteAt : -1.0,
                usage.ru_maxrss, result);
    return result == 1 && startedAt > 0 ? 0 : 1;
}
