// One update's road (download, signature, check) without a dialog, for the network test
// kit: prints the road's log and the client's status lines as they come, then one line
//     result=<Verified|Refused|Failed|Cancelled> error=<code> bytes=<n> attempts=<k> seconds=<s>
// and exits 0 only for a verified update, which it then deletes.
// Usage: road_download <host[:port]> <remote directory> <update name> <trusted key>
// [active|passive]
// The retry budget is MWUPD_RETRY_FOR's (seconds; 300 when it is not set), the silence
// timeout MW_ROAD_TIMEOUT_S's (seconds; the session's when it is not set).
#include "common/core/LocalFiles.h"
#include "common/core/MwError.h"
#include "common/core/PrivateFiles.h"
#include "common/core/Settings.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "ftp/ClientRequest.h"
#include "ftp/UpdateRoad.h"
#include "ftp/UpdateSession.h"
#include "ftpclient/TFtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const char *kindName(UpdateRoad::Result::Kind kind) {
    switch (kind) {
    case UpdateRoad::Result::Kind::Verified:
        return "Verified";
    case UpdateRoad::Result::Kind::Refused:
        return "Refused";
    case UpdateRoad::Result::Kind::Failed:
        return "Failed";
    case UpdateRoad::Result::Kind::Cancelled:
        return "Cancelled";
    case UpdateRoad::Result::Kind::Listed: // not a road's end
        break;
    }
    return "?";
}

void printLine(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString mode = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QStringLiteral("passive");
    if ((argc != 5 && argc != 6) || (mode != u"active" && mode != u"passive")) {
        std::fprintf(stderr,
                     "usage: %s host[:port] directory update trusted-key [active|passive]\n",
                     argv[0]);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[3]);
    if (!isPlainFileName(name) || !isPlainFileName(signatureFileName(name))) {
        std::fprintf(stderr, "%s\n", qPrintable(refusedNameMessage(name)));
        return 1;
    }
    const SysValue<CheckedDirectory> directory = openUpdatesDirectory();
    if (!directory) {
        std::fprintf(stderr, "%s\n", qPrintable(directory.errorText()));
        return 1;
    }
    TFtpClient client;
    client.HostName = QString::fromLocal8Bit(argv[1]);
    client.HostDirName = QString::fromLocal8Bit(argv[2]);
    client.PassWord = QStringLiteral("netkit@example.org");
    client.Passive = mode == u"passive";
    client.Timeout = qEnvironmentVariableIntValue("MW_ROAD_TIMEOUT_S");
    if (client.Timeout <= 0)
        client.Timeout = UpdateSession::kSilenceTimeoutS;
    client.OnDisplay = [](QString &msg) {
        if (msg.startsWith(u'!'))
            printLine(msg);
    };
    UpdateRoad road(&client);
    road.onLog = printLine;
    road.retry.setBudgetMs(qint64(Settings::read({}).retryForSeconds) * 1000);
    client.OnSessionConnected = [&road](quint16 error) {
        road.sessionConnected(error);
    };
    // The client's request ends and bytes reach the road while it runs, as its session hands
    // them on.
    client.OnRequestDone = [&road](TFtpRequest, quint16 error) {
        if (road.running())
            road.requestDone(error);
    };
    client.OnDataReceived = [&road](const ReceiveBuffer &piece) {
        if (road.running())
            road.dataReceived(piece);
    };
    int exitCode = 1;
    QElapsedTimer clock;
    road.onFinished = [&](const UpdateRoad::Result &result) {
        for (const QString &line : result.lines)
            printLine(line);
        std::printf("result=%s error=%u bytes=%lld attempts=%d seconds=%.3f\n",
                    kindName(result.kind), result.error, static_cast<long long>(road.received()),
                    road.attempt(), static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (result.kind == UpdateRoad::Result::Kind::Verified) {
            exitCode = 0;
            (void)LocalFiles::deleteFile(road.updatePath()); // tidying up after the run
        }
        app.quit();
    };
    clock.start();
    try {
        ClientRequest site;
        site.host = client.HostName;
        site.directory = client.HostDirName;
        const SysResult started =
            road.start(site, *directory, name, 0, {QString::fromLocal8Bit(argv[4])});
        if (!started) {
            std::fprintf(stderr, "%s\n", qPrintable(started.errorText()));
            return 1;
        }
    } catch (const MwError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    app.exec();
    return exitCode;
}
