// Downloads one file with the FTP client component and reports the time taken, the bytes
// received, the process's peak resident set size and its CPU time (user and system), as one
// line:
//     bytes=<n> seconds=<s> peak_rss_kib=<k> error=<code> cpu_seconds=<c>
// Usage: ftp_download <host[:port]> <remote directory> <remote file> <local file>
//                     [active|passive [<CA file>]]
// (the data connection's mode, passive by default; with a CA's PEM file, the session must
// be encrypted and the server's certificate verify against that CA)
#include "common/core/MwError.h"
#include "ftpclient/TFtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString mode = argc >= 6 ? QString::fromLocal8Bit(argv[5]) : QStringLiteral("passive");
    if (argc < 5 || argc > 7 || (mode != u"active" && mode != u"passive")) {
        std::fprintf(stderr,
                     "usage: %s host[:port] directory file local-file [active|passive [ca-file]]\n",
                     argv[0]);
        return 2;
    }
    TFtpClient client;
    client.HostName = QString::fromLocal8Bit(argv[1]);
    client.HostDirName = QString::fromLocal8Bit(argv[2]);
    client.HostFileName = QString::fromLocal8Bit(argv[3]);
    client.LocalFileName = QString::fromLocal8Bit(argv[4]);
    client.PassWord = QStringLiteral("bench@example.org");
    client.Passive = mode == u"passive";
    if (argc == 7)
        client.Tls = {FtpTlsMode::Require, {}, QString::fromLocal8Bit(argv[6])};
    qint64 received = 0;
    quint16 result = 0;
    client.OnProgress = [&](qint64 count, bool &) {
        received = count;
    };
    client.OnRequestDone = [&](TFtpRequest, quint16 error) {
        result = error;
        if (error != 0)
            std::fprintf(stderr, "error %u: %s\n", error, qPrintable(client.ErrorMessage()));
        app.quit();
    };
    QElapsedTimer clock;
    clock.start();
    try {
        client.ReceiveAsync();
    } catch (const MwError &error) {
        // Boundary: a program without forms, whose main tells the error on standard error.
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    app.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("bytes=%lld seconds=%.3f peak_rss_kib=%ld error=%u cpu_seconds=%.3f\n",
                static_cast<long long>(received), seconds, usage.ru_maxrss, result, cpu);
    return result == 0 ? 0 : 1;
}
