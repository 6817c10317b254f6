// The FTP client against a real server (pyftpdlib on a loopback port).
#include "common/core/MwError.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/FtpSite.h"
#include "tests/support/RandomBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the recorder goes before the client it refers to, and
// the client goes before the temporary directory and the server it works with.
class FtpClientSite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.isRunning());
        client.HostName = site.hostName();
        // A recognisable value: the listing test searches the trace for it to show that the
        // password is never written out.
        client.PassWord = QStringLiteral("updater@example.org");
    }
    QString localPath(const QString &name) const { return local.filePath(name); }

    FtpSite site;
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec{client};
};

TEST_F(FtpClientSite, ListingArrivesInTheLocalFile) {
    site.addFile(QStringLiteral("pub/mwup0101.exe"), "x");
    site.addFile(QStringLiteral("pub/readme.txt"), "y");
    client.HostDirName = QStringLiteral("/pub");
    client.LocalFileName = localPath(QStringLiteral("FTPDir.TXT"));
    client.DirectoryAsync();
    // The call returns while the request is still under way, so the results are read only after
    // waitDone.
    EXPECT_TRUE(client.Busy());
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.done->first, ftpDirectoryAsync);
    EXPECT_EQ(rec.error(), 0) << rec.errorAtDone.toStdString();
    // The client has to be idle by the time it reports the end;
    // NextRequestMayStartInsideRequestDone relies on that.
    EXPECT_FALSE(rec.busyAtDone);
    const QByteArray listing = readAllOf(client.LocalFileName);
    EXPECT_TRUE(listing.contains("mwup0101.exe"));
    EXPECT_TRUE(listing.contains("readme.txt"));
    EXPECT_TRUE(rec.traced(QStringLiteral("> USER anonymous")));
    EXPECT_TRUE(rec.traced(QStringLiteral("> PASS ********")));
    EXPECT_TRUE(rec.traced(QStringLiteral("> CWD /pub")));
    EXPECT_TRUE(rec.traced(QStringLiteral("> LIST")));
    EXPECT_TRUE(rec.traced(QStringLiteral("> QUIT")));
    EXPECT_TRUE(rec.traced(QStringLiteral("< 220 Marblewing test site ready.")));
    // Searching the joined trace catches the password in whatever line it might appear, not just
    // in the PASS line.
    EXPECT_FALSE(rec.trace.join('\n').contains(client.PassWord));
}

TEST_F(FtpClientSite, BinaryDownloadIsByteIdenticalAndReplacesTheOldFile) {
    // 3 MiB + 17 gives 3145745 bytes, which is no multiple of a power-of-two block, so the end of
    // the file is covered by a partial block too.
    const QByteArray content = randomBytes(3 * 1024 * 1024 + 17, 42);
    site.addFile(QStringLiteral("pub/mwup0102.exe"), content);
    client.HostDirName = QStringLiteral("/pub");
    client.HostFileName = QStringLiteral("mwup0102.exe");
    client.LocalFileName = localPath(QStringLiteral("mwup0102.exe"));
    QFile old(client.LocalFileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the new one (8 MiB against about 3 MiB). Writing over it without
    // truncating would leave a tail of 'o' bytes and fail the comparison below.
    old.write(QByteArray(8 * 1024 * 1024, 'o'));
    old.close();

    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.done->first, ftpReceiveAsync);
    EXPECT_EQ(rec.error(), 0) << rec.errorAtDone.toStdString();
    // On a mismatch this prints just a boolean, where EXPECT_EQ would dump both arrays of several
    // megabytes.
    EXPECT_TRUE(readAllOf(client.LocalFileName) == content);
    EXPECT_TRUE(rec.traced(QStringLiteral("> TYPE I")));
    EXPECT_TRUE(rec.traced(QStringLiteral("> RETR mwup0102.exe")));
    // Stops the test here on an empty list, on which constLast must not be called.
    ASSERT_FALSE(rec.progress.isEmpty());
    EXPECT_EQ(rec.progress.constLast(), content.size());
    // The counts are running totals, not block sizes: they never fall, and the last one equals the
    // file size.
    EXPECT_TRUE(std::is_sorted(rec.progress.begin(), rec.progress.end()));
    EXPECT_FALSE(fileHeldOpen(client.LocalFileName));
}

TEST_F(FtpClientSite, LocalSymlinkIsNotFollowed) {
    site.addFile(QStringLiteral("f.exe"), "payload");
    const QString victim = localPath(QStringLiteral("victim"));
    // The unnamed QFile creates an empty file and closes it when the statement ends.
    QFile(victim).open(QIODevice::WriteOnly);
    client.HostFileName = QStringLiteral("f.exe");
    client.LocalFileName = localPath(QStringLiteral("link.exe"));
    // The link stands exactly where the download is to be written. Were it followed, "payload"
    // would end up in the victim file; instead the request must end with a local file error and
    // leave the victim empty.
    ASSERT_TRUE(QFile::link(victim, client.LocalFileName));
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), ftpErrLocalFile);
    EXPECT_TRUE(readAllOf(victim).isEmpty());
}

struct MissingCase {
    const char *name;
    TFtpRequest request;
    const char *directory;
    const char *file;
};

class FtpClientSiteMissing : public FtpClientSite,
                             public ::testing::WithParamInterface<MissingCase> {};

TEST_P(FtpClientSiteMissing, EndsWith550AndNoLocalFile) {
    site.addFile(QStringLiteral("pub/there.exe"), "x");
    client.HostDirName = QString::fromLatin1(GetParam().directory);
    client.HostFileName = QString::fromLatin1(GetParam().file);
    client.LocalFileName = localPath(QStringLiteral("out"));
    if (GetParam().request == ftpDirectoryAsync)
        client.DirectoryAsync();
    else
        client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.done->first, GetParam().request);
    EXPECT_EQ(rec.error(), 550);
    EXPECT_TRUE(rec.errorAtDone.startsWith(QStringLiteral("550 ")))
        << rec.errorAtDone.toStdString();
    // LocalFileName was set before the request, yet a refusal by the server must leave not even an
    // empty file there.
    EXPECT_FALSE(QFile::exists(client.LocalFileName));
    EXPECT_TRUE(rec.traced(QStringLiteral("> QUIT")));
}

// The first two cases fail on the directory: there.exe exists, but under /pub. In the third the
// directory is right and only the file is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpClientSiteMissing,
    ::testing::Values(MissingCase{"ListingDirectory", ftpDirectoryAsync, "/nowhere", ""},
                      MissingCase{"DownloadDirectory", ftpReceiveAsync, "/nowhere", "there.exe"},
                      MissingCase{"DownloadFile", ftpReceiveAsync, "/pub", "absent.exe"}),
    [](const ::testing::TestParamInfo<MissingCase> &param) {
        // The name becomes part of the test's name, so it must be unique and made of letters,
        // digits or underscores.
        return std::string(param.param.name);
    });

TEST_F(FtpClientSite, AbortFromProgressEndsOnTheServersFailureReply) {
    // 32 MiB makes it very unlikely that the whole file has arrived when the first progress event
    // asks for the abort.
    const QByteArray content = randomBytes(32 * 1024 * 1024, 42);
    site.addFile(QStringLiteral("big.exe"), content);
    client.HostFileName = QStringLiteral("big.exe");
    client.LocalFileName = localPath(QStringLiteral("big.exe"));
    rec.abortAfter = 1;
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_TRUE(rec.traced(QStringLiteral("! Abort requested")));
    // Aborting through the progress event still ends in a normal completion carrying the server's
    // reply, whereas Abort() in the next test raises no event at all.
    EXPECT_EQ(rec.error(), 426) << rec.errorAtDone.toStdString();
    EXPECT_EQ(rec.progress.size(), 1);
    EXPECT_LT(QFileInfo(client.LocalFileName).size(), content.size());
    EXPECT_FALSE(fileHeldOpen(client.LocalFileName));
}

// Abort, and destroying the component, stop a transfer at once and silently.
enum class StopBy { Abort, Destroy };

class FtpClientSiteStop : public ::testing::TestWithParam<StopBy> {};

TEST_P(FtpClientSiteStop, StopsMidTransferWithoutEventsAndClosesTheFile) {
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    site.addFile(QStringLiteral("big.exe"), randomBytes(32 * 1024 * 1024, 42));
    QTemporaryDir local;
    // Held by pointer so that the Destroy case can delete the client in the middle of a transfer.
    auto client = std::make_unique<TFtpClient>();
    client->HostName = site.hostName();
    client->HostFileName = QStringLiteral("big.exe");
    client->LocalFileName = local.filePath(QStringLiteral("big.exe"));
    int events = 0;
    bool started = false;
    // This first handler only shows that data has begun to flow; the counting handlers replace it
    // afterwards.
    client->OnProgress = [&](qint64, bool &) {
        started = true;
    };
    client->ReceiveAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 20000));
    // No event loop runs between here and the stop, so whatever is counted was raised by the stop
    // itself or came after it.
    client->OnDisplay = [&](QString &) {
        ++events;
    };
    client->OnProgress = [&](qint64, bool &) {
        ++events;
    };
    client->OnRequestDone = [&](TFtpRequest, quint16) {
        ++events;
    };
    if (GetParam() == StopBy::Abort) {
        client->Abort();
        EXPECT_FALSE(client->Busy());
    } else {
        client.reset();
    }
    EXPECT_FALSE(fileHeldOpen(local.filePath(QStringLiteral("big.exe"))));
    // Runs the event loop for a while, so that a late or queued event would still be delivered and
    // counted.
    QTest::qWait(300);
    EXPECT_EQ(events, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FtpClientSiteStop,
                         ::testing::Values(StopBy::Abort, StopBy::Destroy));

TEST_F(FtpClientSite, NextRequestMayStartInsideRequestDone) {
    site.addFile(QStringLiteral("a.exe"), "first");
    client.HostFileName = QStringLiteral("a.exe");
    client.LocalFileName = localPath(QStringLiteral("FTPDir.TXT"));
    QList<std::pair<TFtpRequest, quint16>> ends;
    // The test sets its own handler here, so it waits on the collected results instead of on the
    // recorder. The listing adds the first entry and starts the download, whose end adds the
    // second.
    client.OnRequestDone = [&](TFtpRequest rq, quint16 error) {
        ends << std::pair{rq, error};
        if (rq == ftpDirectoryAsync) {
            // The client's fields are changed between the two requests, so the download goes to
            // a.exe and not over the listing.
            client.LocalFileName = localPath(QStringLiteral("a.exe"));
            client.ReceiveAsync();
        }
    };
    client.DirectoryAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == 2; }, 20000));
    EXPECT_EQ(ends[0], std::pair(ftpDirectoryAsync, quint16(0)));
    EXPECT_EQ(ends[1], std::pair(ftpReceiveAsync, quint16(0)));
    EXPECT_EQ(readAllOf(localPath(QStringLiteral("a.exe"))), QByteArray("first"));
}

// An empty name is refused inside the call, as an exception and without an event loop. The client
// must not be left busy by it.
TEST(FtpClientStart, EmptyHostNameRaisesAtOnce) {
    TFtpClient client;
    client.HostName = QString();
    try {
        client.DirectoryAsync();
        FAIL() << "no error raised";
    } catch (const MwError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("DNS lookup: invalid host name."));
    }
    EXPECT_FALSE(client.Busy());
}

TEST(FtpClientStart, UnknownHostEndsThroughRequestDone) {
    TFtpClient client;
    FtpRecorder rec(client);
    // The .invalid domain is reserved and never resolves. Unlike an empty name, this one is
    // accepted at first and fails later, through the completion event.
    client.HostName = QStringLiteral("no-such-host.invalid");
    client.DirectoryAsync();
    ASSERT_TRUE(rec.waitDone(30000));
    EXPECT_EQ(rec.error(), ftpErrHostLookup);
    EXPECT_FALSE(rec.errorAtDone.isEmpty());
}

} // namespace
