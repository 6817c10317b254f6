// The road's own cases, the road fed with the client's events as its session feeds it:
// stalls, bounds, swapped files and resumed transfers. The verdicts, early ends, resets and
// cancels of a whole download run through the session (UpdateSession_test.cpp).
#include "common/core/LocalFiles.h"
#include "common/core/PrivateFiles.h"
#include "common/core/Settings.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "common/core/VerifiedUpdate.h"
#include "ftp/ClientRequest.h"
#include "ftp/RetryBudget.h"
#include "ftp/TransferResume.h"
#include "ftp/UpdateRoad.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/FtpSite.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/SigningKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using Kind = UpdateRoad::Result::Kind;
using DataAction = ScriptedFtpServer::DataAction;

// A client and a road on it, the updates directory made, the user's files out of reach.
// Test programs run at the same time share the updates directory: each test downloads an
// update of its own name and looks at its own files only.
class RoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(updatesDirectory()));
        client.PassWord = QStringLiteral("updater@example.org");
        client.Timeout = 5;
        road.retry.pausesMs = {0}; // tries again without waiting
        road.onLog = [this](const QString &line) {
            logged << line;
        };
        road.onFinished = [this](const UpdateRoad::Result &r) {
            EXPECT_FALSE(result.has_value()) << "the road ended twice";
            result = r;
        };
        // The client's request ends and bytes reach the road while it runs, as its session
        // hands them on.
        client.OnRequestDone = [this](TFtpRequest, quint16 error) {
            if (road.running())
                road.requestDone(error);
        };
        client.OnDataReceived = [this](const ReceiveBuffer &piece) {
            if (road.running())
                road.dataReceived(piece);
        };
        client.OnSessionConnected = [this](quint16 error) {
            road.sessionConnected(error);
        };
    }
    void TearDown() override {
        for (const QString &name : updatesLeft())
            QFile::remove(updatesDirectory() + u'/' + name);
    }
    bool waitEnd() {
        return QTest::qWaitFor([this] { return result.has_value(); }, 20000);
    }
    // Starts the road on the client's host and directory, into the updates directory, as
    // the session does once it has checked the name and opened the directory.
    SysResult startRoad(qint64 expectedSize, const QStringList &trustedKeys) {
        const SysValue<CheckedDirectory> directory = openUpdatesDirectory();
        if (!directory)
            return directory.result();
        ClientRequest site;
        site.host = client.HostName;
        site.directory = client.HostDirName;
        return road.start(site, *directory, updateName, expectedSize, trustedKeys);
    }
    // This test's files in the updates directory.
    QStringList updatesLeft() const {
        return QDir(updatesDirectory()).entryList({updateName + u'*'}, QDir::Files | QDir::Hidden);
    }

    QString updateName = updateNameOfThisTest(); // the update's name on the site
    QTemporaryDir home;
    ScopedEnv homeEnv{"HOME", home.path()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))};
    TFtpClient client;
    FtpRecorder rec{client}; // the trace and progress, as a dialog shows them
    UpdateRoad road{&client};
    std::optional<UpdateRoad::Result> result;
    QStringList logged; // the road's own log lines
};

// A stalled transfer sends no progress event: cancel() still ends the road before it
// returns, and the files go.
TEST_F(RoadTest, CancelDuringAStallEndsAtOnce) {
    ScriptedFtpServer server;
    server.dataAction = DataAction::Stall;
    server.payload = QByteArray(2000, 's');
    client.HostName = server.hostName();
    ASSERT_TRUE(startRoad(6000, {QStringLiteral("unused")}).ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.received() == 2000; }, 10000));
    const int progressEvents = rec.progress.size();
    road.cancel();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::Cancelled);
    EXPECT_EQ(result->lines, QStringList{LocalFiles::deletingLine(updateName)});
    EXPECT_EQ(rec.progress.size(), progressEvents);
    EXPECT_FALSE(client.Busy());
    EXPECT_FALSE(fileHeldOpen(road.updatePath()));
    EXPECT_TRUE(updatesLeft().isEmpty());
}

// A server that sends more than the listing named, or a signature without end: the road
// ends at the bound with its message, and never more than the bound reached the disk.
TEST_F(RoadTest, TransfersEndAtTheirBound) {
    struct Case {
        const char *name;
        qint64 payload;
        qint64 listed;
        UpdateRoad::Stage refusedIn;
        const char *reason;
    };
    const Case cases[] = {
        {"update larger than listed", 3 * 1024 * 1024, 82, UpdateRoad::Stage::Update,
         "The server sent more than the listed 82 bytes."},
        // The same payload answers the signature's RETR: 1 MiB stands for an endless one.
        {"endless signature", 1024 * 1024, 1024 * 1024, UpdateRoad::Stage::Signature,
         "The signature "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result.reset();
        ScriptedFtpServer server;
        server.payload = QByteArray(c.payload, '#');
        client.HostName = server.hostName();
        qint64 largestFile = 0;
        client.OnProgress = [&](qint64, bool &) {
            for (const QString &name : updatesLeft())
                largestFile =
                    std::max(largestFile, QFileInfo(updatesDirectory() + u'/' + name).size());
        };
        UpdateRoad::Stage lastStage = UpdateRoad::Stage::Idle;
        road.onStage = [&](UpdateRoad::Stage stage) {
            lastStage = stage;
        };
        ASSERT_TRUE(startRoad(c.listed, {QStringLiteral("unused")}).ok());
        ASSERT_TRUE(waitEnd());
        EXPECT_EQ(result->kind, Kind::Refused) << result->lines.join('\n').toStdString();
        EXPECT_EQ(lastStage, c.refusedIn);
        EXPECT_TRUE(result->reason.startsWith(QString::fromLatin1(c.reason)))
            << result->reason.toStdString();
        EXPECT_LE(largestFile, c.listed);
        EXPECT_LE(road.received(), c.listed);
        EXPECT_TRUE(updatesLeft().isEmpty()) << updatesLeft().join(' ').toStdString();
        if (c.refusedIn == UpdateRoad::Stage::Signature) {
            EXPECT_TRUE(result->reason.contains(QStringLiteral("65536"))) << "names the bound";
        }
        client.OnProgress = nullptr;
    }
}

// Every size is bounded: a listing without a usable size (0, missing, negative: all 0 by
// then) by max_update_size; a listed size within it by itself. (A listed size above it is
// refused before any road starts: UpdateSession_test.cpp.)
TEST_F(RoadTest, SizesAreBoundedByMaxUpdateSize) {
    constexpr qint64 k2g = qint64(1) << 31;
    constexpr qint64 k8g = qint64(1) << 33;
    struct Case {
        const char *name;
        qint64 listed;
        qint64 bound;
    };
    const Case cases[] = {
        {"no usable size", 0, 1000},
        {"2 GiB listed", k2g, Settings::kDefaultMaxUpdateSize},
        {"8 GiB listed, bound above it", k8g, k8g * 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result.reset();
        ScriptedFtpServer server;
        server.dataAction = DataAction::Stall; // the bytes stay in flight unless c.listed is 0
        server.payload = QByteArray(3000, '#');
        if (c.listed == 0)
            server.dataAction = DataAction::Send;
        client.HostName = server.hostName();
        road.maxUpdateSize = c.bound;
        const SysResult started = startRoad(c.listed, {QStringLiteral("unused")});
        ASSERT_TRUE(started.ok()) << started.errorText().toStdString();
        EXPECT_EQ(client.ByteLimit, c.listed > 0 ? c.listed : c.bound);
        if (c.listed > 0) {
            road.cancel();
            continue;
        }
        ASSERT_TRUE(waitEnd());
        EXPECT_EQ(result->kind, Kind::Refused);
        EXPECT_EQ(result->reason,
                  QStringLiteral("The update is larger than 1000 bytes, the bound set by "
                                 "max_update_size (MWUPD_MAX_UPDATE_SIZE) for an update whose "
                                 "listing gives no size."));
        EXPECT_LE(road.received(), 1000);
        EXPECT_TRUE(updatesLeft().isEmpty());
    }
    road.maxUpdateSize = Settings::kDefaultMaxUpdateSize;
}

// The file verified is the one the road hashed: swapped for another after the download, or
// replaced by a symbolic link while the check runs, it does not start.
TEST_F(RoadTest, AFileSwappedAfterTheDownloadDoesNotStart) {
    FtpSite site;
    SigningKey key;
    ASSERT_TRUE(site.isRunning() && key.isValid());
    const QString genuineMarker = home.filePath(QStringLiteral("genuine-ran"));
    const QString foreignMarker = home.filePath(QStringLiteral("foreign-ran"));
    const QByteArray content = "#!/bin/sh\necho ran > '" + QFile::encodeName(genuineMarker) + "'\n";
    ASSERT_TRUE(key.sign(site.addFile(QStringLiteral("pub/") + updateName, content)));
    const QString theirs = home.filePath(QStringLiteral("theirs.exe"));
    {
        QFile script(theirs);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho ran > '" + QFile::encodeName(foreignMarker) + "'\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }
    struct Case {
        const char *name;
        UpdateRoad::Stage when;
        bool symlink;
    };
    const Case cases[] = {{"renamed over after the last byte", UpdateRoad::Stage::Signature, false},
                          {"symbolic link during the check", UpdateRoad::Stage::Checking, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result.reset();
        const QString copy = theirs + QStringLiteral(".copy");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(theirs, copy));
        road.onStage = [&](UpdateRoad::Stage stage) {
            if (stage != c.when)
                return;
            const QString path = road.updatePath();
            if (c.symlink) {
                QFile::remove(path);
                ASSERT_TRUE(QFile::link(copy, path));
            } else {
                ASSERT_EQ(::rename(QFile::encodeName(copy).constData(),
                                   QFile::encodeName(path).constData()),
                          0);
            }
        };
        client.HostName = site.hostName();
        client.HostDirName = QStringLiteral("/pub");
        ASSERT_TRUE(startRoad(content.size(), {key.publicKey()}).ok());
        ASSERT_TRUE(waitEnd());
        ASSERT_EQ(result->kind, Kind::Verified) << result->lines.join('\n').toStdString();
        EXPECT_EQ(result->verified.path(), road.updatePath());
        const UpdateStart start = startVerifiedUpdate(result->verified);
        EXPECT_FALSE(start.started());
        EXPECT_TRUE(start.result.errorText().contains(QStringLiteral("not started")))
            << start.result.errorText().toStdString();
        EXPECT_FALSE(QFile::exists(foreignMarker));
        EXPECT_FALSE(QFile::exists(genuineMarker));
    }
}

} // namespace

namespace {

// Transfers that break off after some bytes, from the scripted server serving a signed
// update: the road resumes them where they stopped, within its bounds.
struct ResumeCase {
    const char *name;
    bool passive;
    const char *restReply; // the answer to REST ("" none: 502)
    int cutTransfers;      // transfers that break off after cutAfter bytes
    qsizetype cutAfter;    // 0: half of what the transfer would send
    qint64 budgetMs;       // the retry budget
    Kind kind;
    int attempts;           // tries of the update's transfer
    quint16 error;          // Failed: the last try's error
    const char *failedLine; // Failed: the line after the error line (%1 received, %2 size)
};

class ResumeRoad : public RoadTest, public ::testing::WithParamInterface<ResumeCase> {
protected:
    SigningKey key;
};

TEST_P(ResumeRoad, ContinuesWhereItStopped) {
    const ResumeCase &c = GetParam();
    ASSERT_TRUE(key.isValid() && home.isValid());
    QByteArray content = "#!/bin/sh\nexit 0\n";
    for (int i = 0; content.size() < 64 * 1024; ++i)
        content += QByteArray::number(i * 7919) + '\n';
    const QString published = home.filePath(updateName);
    {
        QFile file(published);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ASSERT_TRUE(key.sign(published));
    ScriptedFtpServer server;
    server.files[updateName.toLatin1()] = content;
    server.files[signatureFileName(updateName).toLatin1()] =
        readAllOf(published + QStringLiteral(".minisig"));
    if (*c.restReply)
        server.replies["REST"] = c.restReply;
    server.cutTransfers = c.cutTransfers;
    server.cutOnly = updateName.toLatin1(); // the signature's transfer goes through
    const qsizetype half = content.size() / 2;
    server.cutAfter = c.cutAfter > 0 ? c.cutAfter : half;
    client.HostName = server.hostName();
    client.Passive = c.passive;
    road.retry.setBudgetMs(c.budgetMs);

    ASSERT_TRUE(startRoad(content.size(), {key.publicKey()}).ok());
    ASSERT_TRUE(waitEnd());
    const std::string lines = (result->lines + logged).join('\n').toStdString();
    EXPECT_EQ(result->kind, c.kind) << lines;
    const QStringList commands = server.commands();
    const bool restAccepted = QByteArray(c.restReply).startsWith("350");
    EXPECT_EQ(commands.count(QStringLiteral("RETR ") + updateName), restAccepted ? c.attempts : 1)
        << commands.join('\n').toStdString();
    EXPECT_EQ(road.attempt(), c.attempts);
    // Each resumed try asks for the bytes after those received, right before its RETR.
    const qsizetype cut = c.cutAfter > 0 ? c.cutAfter : half;
    qint64 offset = 0;
    for (int i = 1; i < c.attempts; ++i) {
        offset += cut;
        const qsizetype rest = commands.indexOf(QStringLiteral("REST %1").arg(offset));
        ASSERT_GE(rest, 0) << commands.join('\n').toStdString();
        if (restAccepted) {
            EXPECT_EQ(commands.value(rest + 1), QStringLiteral("RETR ") + updateName);
        }
        const QString resuming =
            QStringLiteral("Connection lost after %1 of %2 bytes; resuming in 0 s (try %3, budget ")
                .arg(offset)
                .arg(content.size())
                .arg(i + 1);
        EXPECT_EQ(logged.filter(resuming).size(), 1) << lines;
    }
    if (c.kind == Kind::Verified) {
        EXPECT_EQ(readAllOf(road.updatePath()), content);
        EXPECT_EQ(updatesLeft(), QStringList{updateName});
        // The update's progress counts on from the resumed offset (the signature's follows).
        const qsizetype last = rec.progress.indexOf(content.size());
        ASSERT_GE(last, 0);
        EXPECT_TRUE(std::is_sorted(rec.progress.begin(), rec.progress.begin() + last + 1));
    } else {
        EXPECT_EQ(result->error, c.error) << lines;
        ASSERT_GE(result->lines.size(), 3) << lines;
        EXPECT_TRUE(result->lines[0].startsWith(QStringLiteral("Error = %1 (").arg(c.error)))
            << lines;
        QString failedLine = QString::fromLatin1(c.failedLine);
        if (failedLine.contains(u'%'))
            failedLine =
                failedLine.arg(restAccepted ? c.attempts * cut : offset).arg(content.size());
        EXPECT_EQ(result->lines[1], failedLine);
        EXPECT_TRUE(result->lines.contains(LocalFiles::deletingLine(updateName)));
        EXPECT_TRUE(updatesLeft().isEmpty()) << updatesLeft().join(' ').toStdString();
        EXPECT_TRUE(commands.filter(signatureFileName(updateName)).isEmpty());
    }
}

const char *const k350 = "350 Restarting.\r\n";
const char *const kNoBudget =
    "Connection lost after %1 of %2 bytes; no more tries: 0 s without a byte spent the retry "
    "budget.";

const ResumeCase kResumeCases[] = {
    {"PassiveResumesAndVerifies", true, k350, 1, 0, 120000, Kind::Verified, 2, 0, ""},
    {"ActiveResumesAndVerifies", false, k350, 1, 0, 120000, Kind::Verified, 2, 0, ""},
    {"ResumesTwice", true, k350, 2, 1000, 120000, Kind::Verified, 3, 0, ""},
    {"RestRefused", true, "502 REST not implemented.\r\n", 1, 0, 120000, Kind::Failed, 2, 502,
     "The download cannot be resumed."},
    // Every try breaks off, but each brings bytes: the budget never runs out.
    {"ProgressKeepsTheBudget", true, k350, 8, 8000, 120000, Kind::Verified, 9, 0, ""},
    {"NoBudget", true, k350, 1, 0, 0, Kind::Failed, 1, 426, kNoBudget},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResumeRoad, ::testing::ValuesIn(kResumeCases),
                         [](const auto &param) { return std::string(param.param.name); });

// The other steps of a download are tried again too: a signature transfer that breaks off, a
// session that falls silent in its login, an update transfer cut before its first byte; the
// complete update waits for its signature, and goes only once the budget is spent, with a
// line that names the signature.
TEST_F(RoadTest, EveryStepIsTriedAgain) {
    SigningKey key;
    ASSERT_TRUE(key.isValid());
    QByteArray content = "#!/bin/sh\nexit 0\n";
    content += QByteArray(20000, 'u');
    const QString published = home.filePath(updateName);
    {
        QFile file(published);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ASSERT_TRUE(key.sign(published));
    const QByteArray signature = readAllOf(published + QStringLiteral(".minisig"));
    const QByteArray signatureName = signatureFileName(updateName).toLatin1();
    struct Case {
        const char *name;
        const char *silentVerb; // the first command with it is not answered ("" none)
        bool cutUpdate;         // the cuts are the update's transfers, else the signature's
        int cuts;               // transfers that break off before their first byte
        qint64 budgetMs;
        Kind kind;
        const char *line; // part of a log line (Verified) or of the result's lines (Failed)
    };
    const Case cases[] = {
        {"signature cut", "", false, 2, 60'000, Kind::Verified,
         "The signature transfer was cut; trying again in 0 s (try 3, budget "},
        {"silent login", "FEAT", false, 0, 60'000, Kind::Verified,
         "The update transfer was cut before its first byte; trying again in 0 s (try 2, "},
        {"update cut before its first byte", "", true, 1, 60'000, Kind::Verified,
         "The update transfer was cut before its first byte; trying again in 0 s (try 2, "},
        {"signature budget spent", "", false, 1000, 1'500, Kind::Failed,
         "The signature was not received within the retry budget (2 s without a byte)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result.reset();
        logged.clear();
        ScriptedFtpServer server;
        server.files[updateName.toLatin1()] = content;
        server.files[signatureName] = signature;
        server.cutTransfers = c.cuts;
        server.cutOnly = c.cutUpdate ? updateName.toLatin1() : signatureName;
        server.cutAfter = 0;
        if (*c.silentVerb)
            server.unanswered[c.silentVerb] = 1;
        client.HostName = server.hostName();
        client.Timeout = 1;
        road.retry.setBudgetMs(c.budgetMs);
        // The budget that runs out does so after a few tries, about 1.5 s.
        road.retry.pausesMs = {c.cuts > 100 ? 200 : 0};
        ASSERT_TRUE(startRoad(content.size(), {key.publicKey()}).ok());
        ASSERT_TRUE(waitEnd());
        const QStringList lines = result->lines + logged;
        EXPECT_EQ(result->kind, c.kind) << lines.join('\n').toStdString();
        EXPECT_FALSE(lines.filter(QString::fromLatin1(c.line)).isEmpty())
            << lines.join('\n').toStdString();
        // The update arrived once and whole; the signature's tries never resumed it.
        EXPECT_EQ(server.commands().count(QStringLiteral("RETR ") + updateName),
                  c.cutUpdate ? 2 : 1);
        EXPECT_TRUE(server.commands().filter(QStringLiteral("REST")).isEmpty());
        if (c.kind == Kind::Verified) {
            EXPECT_EQ(readAllOf(road.updatePath()), content);
        } else {
            EXPECT_GT(server.commands().count(QStringLiteral("RETR ") + signatureName), 2);
            EXPECT_TRUE(result->lines.contains(LocalFiles::deletingLine(updateName)));
            EXPECT_TRUE(updatesLeft().isEmpty());
        }
    }
}

// Cancel while the road waits to resume: it ends at once and no new try starts.
TEST_F(RoadTest, CancelDuringThePauseEndsAtOnce) {
    ScriptedFtpServer server;
    server.payload = QByteArray(4000, 'c');
    server.cutTransfers = 1;
    server.cutAfter = 1000;
    server.replies["REST"] = "350 Restarting.\r\n";
    client.HostName = server.hostName();
    road.retry.pausesMs = {100'000}; // within the budget; never waited for
    ASSERT_TRUE(startRoad(4000, {QStringLiteral("unused")}).ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.pausing() || result.has_value(); }, 20000));
    ASSERT_FALSE(result.has_value()) << result->lines.join('\n').toStdString();
    EXPECT_FALSE(client.Busy());
    EXPECT_EQ(road.stage(), UpdateRoad::Stage::Update);
    EXPECT_EQ(logged
                  .filter(QStringLiteral("Connection lost after 1000 of 4000 bytes; resuming "
                                         "in 100 s (try 2, budget "))
                  .size(),
              1)
        << logged.join('\n').toStdString();
    EXPECT_GT(road.pauseLeftMs(), 90'000);
    road.cancel();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::Cancelled);
    EXPECT_FALSE(road.pausing());
    EXPECT_TRUE(updatesLeft().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(server.commands().count(QStringLiteral("RETR ") + updateName), 1);
}

// Which failures a new connection may get past, and the pauses and bounds.
TEST(TransferResume, FailuresThatAreResumed) {
    for (const quint16 error : {ftpErrSocket, ftpErrTimeout, ftpErrDataConnection}) {
        EXPECT_TRUE(isResumableFailure(error)) << error;
    }
    for (const quint16 error : {421, 425, 426})
        EXPECT_TRUE(isResumableFailure(error)) << error;
    for (const quint16 error : {0, 450, 451, 500, 502, 504, 530, 550})
        EXPECT_FALSE(isResumableFailure(error)) << error;
    for (const quint16 error :
         {ftpErrHostLookup, ftpErrProtocol, ftpErrLocalFile, ftpErrListingTooLarge}) {
        EXPECT_FALSE(isResumableFailure(error)) << error;
    }
}

// The budget counts from the last byte: pauses of 1, 2, 4, 8, then 15 s, started over by
// progress, and no try that would begin after the budget is spent.
TEST(RetryBudget, CountsFromTheLastByte) {
    qint64 now = 0;
    RetryBudget budget(60'000, [&now] { return now; });
    std::vector<qint64> pauses;
    while (const std::optional<qint64> pause = budget.nextPause()) {
        pauses.push_back(*pause);
        now += *pause + 5'000; // the try fails 5 s after it began
    }
    EXPECT_EQ(pauses, (std::vector<qint64>{1'000, 2'000, 4'000, 8'000, 15'000}));
    EXPECT_EQ(now, 55'000);
    EXPECT_EQ(budget.leftMs(), 5'000);
    budget.progressed(); // bytes arrived: a new budget, and the short pauses again
    EXPECT_EQ(budget.leftMs(), 60'000);
    EXPECT_EQ(budget.nextPause(), 1'000);
    now += 59'500;
    EXPECT_EQ(budget.nextPause(), std::nullopt) << "the try would begin after the budget";
    now += 10'000;
    EXPECT_EQ(budget.leftMs(), 0);
    RetryBudget none(0, [&now] { return now; });
    EXPECT_EQ(none.nextPause(), std::nullopt);
}

TEST(RetryBudget, LogLinesNameTheStep) {
    struct Case {
        QString line;
        const char *expected;
    };
    const Case cases[] = {
        {retryLine(RetryStep::Signature, 4'000, 2, 220'000),
         "The signature transfer was cut; trying again in 4 s (try 2, budget 3 min 40 s "
         "left)..."},
        {retryLine(RetryStep::Update, 15'000, 7, 5'500, 100, 0),
         "Connection lost after 100 bytes; resuming in 15 s (try 7, budget 6 s left)..."},
        {retryLine(RetryStep::Update, 1'000, 2, 299'000),
         "The update transfer was cut before its first byte; trying again in 1 s (try 2, budget "
         "4 min 59 s left)..."},
        {retryLine(RetryStep::Connect, 2'000, 3, 60'000),
         "The connection to the server failed; trying again in 2 s (try 3, budget 1 min 0 s "
         "left)..."},
        {budgetSpentLine(RetryStep::Signature, 300'000),
         "The signature was not received within the retry budget (5 min 0 s without a byte); "
         "no more tries."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.line, QString::fromLatin1(c.expected));
}

} // namespace
