// Connections that fail at once: every event of the client, and of a session on it, arrives
// from the event loop after the call that started the request has returned.
#include "common/core/Settings.h"
#include "ftp/UpdateSession.h"
#include "ftpclient/TFtpClient.h"
#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ImmediateCase {
    const char *name;
    bool refused; // a loopback port nobody listens on; else a destination without a route
    TFtpRequest request;
};

class ImmediateFailure : public ::testing::TestWithParam<ImmediateCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(closedPort.bind(QHostAddress::LocalHost, 0));
        // A TCP connection to a multicast address fails in the kernel with "Network is
        // unreachable" before any packet leaves.
        hostName = GetParam().refused ? QStringLiteral("127.0.0.1:%1").arg(closedPort.localPort())
                                      : QStringLiteral("224.0.0.1:21");
    }
    QTcpSocket closedPort; // bound, never listening: connecting to it is refused
    QString hostName;
    QTemporaryDir local;
    QStringList events;
};

TEST_P(ImmediateFailure, ClientReportsFromTheEventLoop) {
    const ImmediateCase &c = GetParam();
    TFtpClient client;
    client.HostName = hostName;
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    client.Timeout = 5;
    client.OnDisplay = [&](QString &msg) {
        events << QStringLiteral("display ") + msg;
    };
    client.OnSessionConnected = [&](quint16 error) {
        events << QStringLiteral("connected %1").arg(error);
    };
    client.OnSessionClosed = [&](quint16 error) {
        events << QStringLiteral("closed %1").arg(error);
    };
    client.OnRequestDone = [&](TFtpRequest request, quint16 error) {
        events << QStringLiteral("done %1 %2").arg(request).arg(error);
    };
    if (c.request == ftpDirectoryAsync)
        client.DirectoryAsync();
    else
        client.ReceiveAsync();
    EXPECT_TRUE(events.isEmpty()) << events.join('\n').toStdString();
    EXPECT_TRUE(client.Busy());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.Busy(); }, 10000));
    const QStringList expected{QStringLiteral("connected %1").arg(ftpErrSocket),
                               QStringLiteral("done %1 %2").arg(c.request).arg(ftpErrSocket)};
    EXPECT_EQ(events, expected) << events.join('\n').toStdString();
    EXPECT_FALSE(client.ErrorMessage().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(client.LocalFileName));
}

// An Abort before the event loop has run leaves nothing to report.
TEST_P(ImmediateFailure, AbortBeforeTheLoopRunsReportsNothing) {
    const ImmediateCase &c = GetParam();
    TFtpClient client;
    client.HostName = hostName;
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    client.OnSessionConnected = [&](quint16) {
        events << QStringLiteral("connected");
    };
    client.OnRequestDone = [&](TFtpRequest, quint16) {
        events << QStringLiteral("done");
    };
    if (c.request == ftpDirectoryAsync)
        client.DirectoryAsync();
    else
        client.ReceiveAsync();
    client.Abort();
    EXPECT_FALSE(client.Busy());
    for (int i = 0; i < 3; ++i) // what a wrongly queued event would need to arrive
        QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty()) << events.join('\n').toStdString();
}

// An update session's download announces its first stage before it ends.
class RoadImmediateFailure : public ImmediateFailure {};

TEST_P(RoadImmediateFailure, AnnouncesItsStageBeforeItsEnd) {
    QTemporaryDir home;
    ScopedEnv homeEnv{"HOME", home.path()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))};
    Settings::Snapshot settings;
    settings.retryForSeconds = 0; // the first failure ends the download
    UpdateSession session{settings};
    session.onStage = [&](UpdateSession::Stage stage) {
        events << QStringLiteral("stage %1").arg(static_cast<int>(stage));
    };
    session.onFinished = [&](const UpdateSession::Result &result) {
        events << QStringLiteral("finished %1 %2")
                      .arg(static_cast<int>(result.kind))
                      .arg(result.error);
    };
    ASSERT_TRUE(
        session
            .download(hostName,
                      QStringLiteral("EventOrder-%1.exe").arg(QLatin1String(GetParam().name)), 0)
            .ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.running(); }, 10000));
    const QStringList expected{
        QStringLiteral("stage %1").arg(static_cast<int>(UpdateSession::Stage::Update)),
        QStringLiteral("finished %1 %2")
            .arg(static_cast<int>(UpdateSession::Result::Kind::Failed))
            .arg(ftpErrSocket)};
    EXPECT_EQ(events, expected) << events.join('\n').toStdString();
}

std::string caseName(const ::testing::TestParamInfo<ImmediateCase> &param) {
    return param.param.name;
}

const ImmediateCase kDownloads[] = {{"RefusedDownload", true, ftpReceiveAsync},
                                    {"UnreachableDownload", false, ftpReceiveAsync}};
const ImmediateCase kListings[] = {{"RefusedListing", true, ftpDirectoryAsync},
                                   {"UnreachableListing", false, ftpDirectoryAsync}};

INSTANTIATE_TEST_SUITE_P(Downloads, ImmediateFailure, ::testing::ValuesIn(kDownloads), caseName);
INSTANTIATE_TEST_SUITE_P(Listings, ImmediateFailure, ::testing::ValuesIn(kListings), caseName);
INSTANTIATE_TEST_SUITE_P(Downloads, RoadImmediateFailure, ::testing::ValuesIn(kDownloads),
                         caseName);

} // namespace
