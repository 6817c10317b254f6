// The FTP client against a scripted server, for faults real servers do not produce on demand.
#include "common/core/MwError.h"
#include "ftpclient/FtpCommands.h"
#include "ftpclient/FtpEndpoint.h"
#include "ftpclient/FtpLimits.h"
#include "ftpclient/ReceiveBuffer.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/ScriptedFtpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Reply = ScriptedFtpServer::Reply;
using DataAction = ScriptedFtpServer::DataAction;
using Script = std::function<void(ScriptedFtpServer &)>;

// One session with one fault or peculiarity. The script changes the server before the client
// connects; the error and the expected text are then compared with what the recorder kept.
struct ScriptCase {
    const char *name;
    // Sets just what differs from the server's default behaviour. An empty script, as in
    // CRLFWithoutLFOption, runs the plain session.
    Script script;
    quint16 error;      // expected OnRequestDone error
    const char *expect; // a trace line, or a part of ErrorMessage, that must show ("" none)
    // Last and with a default, so that a case which does not care about line ends can leave it
    // out. LFAloneRefused and CRLFWithoutLFOption turn it off.
    bool acceptLF = true;
};

// Names the tests of the suites that use ScriptCase. The names must be unique within a suite and
// hold no spaces or punctuation, as GoogleTest requires.
std::string caseName(const ::testing::TestParamInfo<ScriptCase> &info) {
    return info.param.name;
}

// GoogleTest builds a new fixture for each case, so no case sees another's server, directory or
// client. A derived suite calls runCase once and then adds the checks that its group of cases has
// in common.
class ScriptedSession : public ::testing::TestWithParam<ScriptCase> {
protected:
    void SetUp() override {
        client.HostName = server.hostName();
        client.HostDirName = QStringLiteral("/pub");
        client.HostFileName = QStringLiteral("mwup0101.exe");
        client.LocalFileName = local.filePath(QStringLiteral("out"));
        client.PassWord = QStringLiteral("updater@example.org");
        // In seconds. The cases that stall wait this long, so it is short; in the other cases the
        // client and the server must get on with the session within it.
        client.Timeout = 1;
    }
    // Runs a download with the case's script and checks its outcome.
    void runCase() {
        const ScriptCase &c = GetParam();
        // Has to come before ReceiveAsync: the greeting is the first thing the server sends, and a
        // script that changed it after the connection would come too late.
        c.script(server);
        // Assigned, not added, so a case without acceptLF runs with no option set at all.
        client.Options = c.acceptLF ? ftpAcceptLF : 0u;
        client.ReceiveAsync();
        // ReceiveAsync has merely started the request; the outcome can be read once the recorder
        // has seen it done. A failed ASSERT_TRUE leaves runCase alone, and the calling test goes
        // on with its own checks.
        ASSERT_TRUE(rec.waitDone());
        EXPECT_EQ(rec.error(), c.error) << rec.errorAtDone.toStdString();
        EXPECT_FALSE(rec.busyAtDone);
        const QString expect = QString::fromLatin1(c.expect);
        // An empty text is contained in every string, so the check would say nothing and is
        // skipped.
        if (!expect.isEmpty()) {
            // One field serves for both places. Trace lines have a mark in front, "< " for a line
            // from the server and "! " for a note of the client, so "< 226 Done." can match the
            // trace, while "421 Bye." without a mark is meant for the error text.
            EXPECT_TRUE(rec.traced(expect) || rec.errorAtDone.contains(expect))
                << rec.trace.join('\n').toStdString() << "\n"
                << rec.errorAtDone.toStdString();
        }
        // Holds after success and after failure, and also for sessions that end before a transfer
        // starts: once the request is done, the client must have let go of the local file.
        EXPECT_FALSE(fileHeldOpen(client.LocalFileName));
    }
    // Asks the server what it received, not the client what it meant to send. It tells something
    // about a finished session, so call it after runCase.
    bool quitSent() const { return server.commands().contains(QStringLiteral("QUIT")); }

    // The order of the members matters. The recorder is built on the client and so comes after it,
    // and destruction runs backwards: recorder, client, directory, server. The client is gone
    // before the server and the directory that it uses.
    ScriptedFtpServer server;
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec{client};
};

// Replies in any framing that RFC 959 allows give a working session.
class ReplyFraming : public ScriptedSession {};

// The cases here expect error 0, so beyond the outcome the file must hold exactly the server's
// payload and the session must have ended with QUIT.
TEST_P(ReplyFraming, SessionSucceeds) {
    runCase();
    EXPECT_EQ(readAllOf(client.LocalFileName), server.payload);
    EXPECT_TRUE(quitSent());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyFraming,
    ::testing::Values(
        ScriptCase{"MultiLineGreeting",
                   [](ScriptedFtpServer &s) {
                       // The second line has the code of the first but a hyphen after it, so the
                       // reply goes on. It ends at "220 " with a space.
                       s.greeting = "220-Welcome\r\n220-to the site\r\n220 Ready.\r\n";
                   },
                   0, "< 220-to the site"},
        ScriptCase{"LookalikeLinesInsideBlock",
                   [](ScriptedFtpServer &s) {
                       // The block opened by "230-" ends at a line that starts with "230 ". Of the
                       // lines between, the first starts with a space, the second has an x after
                       // the code and the third has another code. If one of them ended the block,
                       // the lines after it would be read as replies of their own.
                       s.replies["PASS"] =
                           "230-Hello\r\n 230 indented\r\n230x\r\n200 other code\r\n230 In.\r\n";
                   },
                   0, "< 200 other code"},
        ScriptCase{"SplitAcrossChunks",
                   [](ScriptedFtpServer &s) {
                       // Cuts "220 Ready.\r\n" inside the code, inside the text and between CR and
                       // LF. A CR at the end of a read must wait for the next byte before the line
                       // can be judged.
                       s.greeting = Reply(QList<QByteArray>{"2", "20 Rea", "dy.\r", "\n"});
                       // After the first piece the last line is a bare "331", which may still
                       // become the end of the block or one more line of it. The space that starts
                       // the second piece decides.
                       s.replies["USER"] = Reply(QList<QByteArray>{"331-Need\r\n331", " pw.\r\n"});
                   },
                   0, "< 331 pw."},
        ScriptCase{"TransferRepliesInOneChunk",
                   [](ScriptedFtpServer &s) {
                       // The final 226 arrives together with the 150, so it can be read before the
                       // data has come in. The client must keep it and still take the whole
                       // payload.
                       s.replies["RETR"] = "150 Here it comes.\r\n226 Done.\r\n";
                       // An empty Reply sends nothing. Without it the server would add its usual
                       // final reply, a second one that no command waits for.
                       s.finalReply = Reply();
                   },
                   0, "< 226 Done."},
        ScriptCase{"EmptyFile", [](ScriptedFtpServer &s) { s.payload.clear(); }, 0, ""},
        ScriptCase{"LFAloneAccepted",
                   [](ScriptedFtpServer &s) {
                       s.greeting = "220-Hi\n220 Ready.\n";
                       s.replies["PASS"] = "230 In.\n";
                   },
                   0, "< 220 Ready."},
        ScriptCase{"CRLFWithoutLFOption", [](ScriptedFtpServer &) {}, 0, "", false}),
    caseName);

// Bytes that are no FTP reply end the request with a protocol error and no QUIT.
class BrokenReplies : public ScriptedSession {};

// After bytes that are no reply, the client can no longer tell which answer belongs to which
// command, so the request ends without a further one.
TEST_P(BrokenReplies, EndWithProtocolError) {
    runCase();
    EXPECT_FALSE(quitSent());
}

// BlockEndWithoutSpace is the odd one out: "250" without a space does not close the block, so
// nothing is wrong yet and the client waits until Timeout. In ReplyBeforeItsCommand the 230 would
// be a good answer to USER, but it came along with the greeting, before USER was sent, and must
// not be taken as its answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenReplies,
    ::testing::Values(
        ScriptCase{"NotANumber", [](ScriptedFtpServer &s) { s.greeting = "hello there\r\n"; },
                   ftpErrProtocol, "Invalid reply"},
        ScriptCase{"CodeOutOfRange", [](ScriptedFtpServer &s) { s.greeting = "600 No.\r\n"; },
                   ftpErrProtocol, "Invalid reply"},
        ScriptCase{"TwoDigits", [](ScriptedFtpServer &s) { s.greeting = "22 Ready.\r\n"; },
                   ftpErrProtocol, "Invalid reply"},
        ScriptCase{"FourDigits", [](ScriptedFtpServer &s) { s.greeting = "2200 Ready.\r\n"; },
                   ftpErrProtocol, "Invalid reply"},
        ScriptCase{"ControlBytes",
                   [](ScriptedFtpServer &s) { s.replies["USER"] = "\x01\x02\xff\r\n"; },
                   ftpErrProtocol, "Invalid reply"},
        ScriptCase{"BlockEndWithoutSpace",
                   [](ScriptedFtpServer &s) { s.replies["CWD"] = "250-Fine\r\n250\r\n"; },
                   ftpErrTimeout, ""},
        ScriptCase{"OverLongLine",
                   [](ScriptedFtpServer &s) {
                       // The line is 4 + 5000 = 5004 bytes before its CR LF. The lines of 4004
                       // bytes in HugeReply are not refused for their length, so the bound on a
                       // line lies between the two.
                       s.greeting = Reply("220 " + QByteArray(5000, 'a') + "\r\n");
                   },
                   ftpErrProtocol, "longer than"},
        ScriptCase{"OverLongLineWithoutEnd",
                   [](ScriptedFtpServer &s) { s.greeting = Reply(QByteArray(10000, 'a')); },
                   ftpErrProtocol, "longer than"},
        ScriptCase{"LFAloneRefused", [](ScriptedFtpServer &s) { s.greeting = "220 Ready.\n"; },
                   ftpErrProtocol, "LF without CR", false},
        ScriptCase{"ReplyBeforeItsCommand",
                   [](ScriptedFtpServer &s) { s.greeting = "220 Hi.\r\n230 Extra.\r\n"; },
                   ftpErrProtocol, "Unexpected reply"},
        ScriptCase{"FloodOfReplies",
                   [](ScriptedFtpServer &s) {
                       // 100000 replies of 10 bytes each, 1000000 bytes in all. A 120 is a proper
                       // answer before the greeting and makes the client wait, so it is the number
                       // of replies that must end the request.
                       s.greeting = Reply(QByteArray("120 wait\r\n").repeated(100000));
                   },
                   ftpErrProtocol, "replies at once from the server"},
        ScriptCase{"HugeReply",
                   [](ScriptedFtpServer &s) {
                       // 300 lines of 4 + 4000 + 2 = 4006 bytes make 1201800 bytes before the line
                       // that closes the block. Each line is short enough by itself; the sum is
                       // what goes past the bound.
                       s.greeting = Reply(("220-" + QByteArray(4000, 'a') + "\r\n").repeated(300) +
                                          "220 Ready.\r\n");
                   },
                   ftpErrProtocol, "bytes at once from the server"}),
    caseName);

// 421 at any point: the request ends with 421 and sends no QUIT.
class ServiceClosing : public ScriptedSession {};

TEST_P(ServiceClosing, EndsWith421WithoutQuit) {
    runCase();
    EXPECT_FALSE(quitSent());
}

// The second argument of Reply closes the control connection after the text. The client thus meets
// a 421 and a closed connection almost together, and must report the 421, not the close.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceClosing,
    ::testing::Values(
        ScriptCase{
            "AtGreeting",
            [](ScriptedFtpServer &s) { s.greeting = Reply("421 Too many users.\r\n", true); }, 421,
            "421 Too many users."},
        ScriptCase{"AfterUser",
                   [](ScriptedFtpServer &s) { s.replies["USER"] = Reply("421 Bye.\r\n", true); },
                   421, "421 Bye."},
        ScriptCase{"AfterCwdMultiLine",
                   [](ScriptedFtpServer &s) {
                       // The trace has to show both lines of the reply, so this case looks for the
                       // first one there; the error comes from the code they share.
                       s.replies["CWD"] = Reply("421-Shutting down\r\n421 Bye.\r\n", true);
                   },
                   421, "< 421-Shutting down"},
        ScriptCase{"EndOfTransfer",
                   [](ScriptedFtpServer &s) { s.finalReply = Reply("421 Timeout.\r\n", true); },
                   421, "421 Timeout."}),
    caseName);

// The server drops the control connection.
class ControlClosed : public ScriptedSession {};

TEST_P(ControlClosed, EndsWithSocketOrProtocolError) {
    runCase();
}

// What is pending when the connection closes decides the error. With no reply begun it is
// ftpErrSocket. With half a line ("220 Hel"), or a block whose last line is missing ("220-Hello"),
// it is ftpErrProtocol, because a reply was cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlClosed,
    ::testing::Values(
        ScriptCase{"BetweenReplies",
                   [](ScriptedFtpServer &s) { s.replies["USER"] = Reply(QByteArray(), true); },
                   ftpErrSocket, "Connection closed by the server."},
        ScriptCase{"InsideMultiLineReply",
                   [](ScriptedFtpServer &s) { s.greeting = Reply("220-Hello\r\n", true); },
                   ftpErrProtocol, "Connection closed inside a reply."},
        ScriptCase{"InsideALine", [](ScriptedFtpServer &s) { s.greeting = Reply("220 Hel", true); },
                   ftpErrProtocol, "Connection closed inside a reply."},
        ScriptCase{"MidTransfer",
                   [](ScriptedFtpServer &s) {
                       s.replies["RETR"] = Reply("150 Opening.\r\n", true);
                       // The stalled data keeps the transfer open, so the closed control
                       // connection is what ends the request. It must do so before Timeout runs
                       // out, or the error would be ftpErrTimeout.
                       s.dataAction = DataAction::Stall;
                   },
                   ftpErrSocket, "Connection closed by the server."}),
    caseName);

// No progress for Timeout seconds ends the request.
class Stalls : public ScriptedSession {};

TEST_P(Stalls, EndWithTimeout) {
    runCase();
}

// An empty Reply stands for a server that says nothing. The first two cases are silent on the
// control connection, the last two on the data connection, once after it was set up and once
// before.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stalls,
    ::testing::Values(
        ScriptCase{"SilentGreeting", [](ScriptedFtpServer &s) { s.greeting = Reply(); },
                   ftpErrTimeout, "Timeout"},
        ScriptCase{"SilentReply", [](ScriptedFtpServer &s) { s.replies["CWD"] = Reply(); },
                   ftpErrTimeout, "Timeout"},
        ScriptCase{"DataStalls", [](ScriptedFtpServer &s) { s.dataAction = DataAction::Stall; },
                   ftpErrTimeout, "Timeout"},
        ScriptCase{"DataNeverConnects",
                   [](ScriptedFtpServer &s) { s.dataAction = DataAction::NeverConnect; },
                   ftpErrTimeout, "Timeout"}),
    caseName);

// The server's final reply decides a transfer, whatever bytes arrived.
class TransferEnd : public ScriptedSession {};

// A failed transfer leaves the control connection in order, so QUIT is expected here for the error
// cases as well as for the good one.
TEST_P(TransferEnd, FinalReplyDecides) {
    runCase();
    EXPECT_TRUE(quitSent());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferEnd,
    ::testing::Values(
        ScriptCase{"Complete250", [](ScriptedFtpServer &s) { s.finalReply = "250 Done.\r\n"; }, 0,
                   ""},
        ScriptCase{"ShortTransfer426",
                   [](ScriptedFtpServer &s) {
                       // The data connection ends in the normal way after these 4 bytes. Nothing
                       // but the 426 tells the client that the file is incomplete.
                       s.payload = "part";
                       s.finalReply = "426 Connection closed; transfer aborted.\r\n";
                   },
                   426, "426 Connection closed; transfer aborted."},
        ScriptCase{"LocalError451",
                   [](ScriptedFtpServer &s) { s.finalReply = "451 Local error.\r\n"; }, 451,
                   "451 Local error."},
        ScriptCase{"NoDataConnection425",
                   [](ScriptedFtpServer &s) {
                       // The refusal comes in place of the 150, while the client still has a data
                       // connection pending. It must drop that and report 425, not wait for it
                       // until Timeout.
                       s.dataAction = DataAction::NeverConnect;
                       s.replies["RETR"] = "425 Can't open data connection.\r\n";
                   },
                   425, "425 Can't open data connection."}),
    caseName);

// An abort from OnProgress closes the data connection; the server's reply decides the end.
class AbortEnd : public ScriptedSession {};

TEST_P(AbortEnd, ServersReplyDecides) {
    // Set before runCase, since the abort is raised from within the running request, at the first
    // progress report.
    rec.abortAfter = 1;
    runCase();
    EXPECT_TRUE(rec.traced(QStringLiteral("! Abort requested")));
    // One report and no more: data that arrives after the abort must not be counted or reported.
    EXPECT_EQ(rec.progress.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AbortEnd,
    ::testing::Values(ScriptCase{"FailureThenSuccess",
                                 [](ScriptedFtpServer &s) {
                                     s.dataAction = DataAction::Stall;
                                     // The 426 answers the transfer and the 226 answers the abort.
                                     // The first one settles the outcome, and the success after it
                                     // must not replace the error.
                                     s.finalReply =
                                         "426 Transfer aborted.\r\n226 Abort successful.\r\n";
                                 },
                                 426, "426 Transfer aborted."},
                      ScriptCase{"FailureThenSuccessApart",
                                 [](ScriptedFtpServer &s) {
                                     s.dataAction = DataAction::Stall;
                                     // The same two replies in separate pieces, so the 226 may
                                     // come when the client has already acted on the 426. The
                                     // outcome must not depend on how the replies are cut into
                                     // reads.
                                     s.finalReply = Reply(QList<QByteArray>{
                                         "426 Transfer aborted.\r\n", "226 Abort successful.\r\n"});
                                 },
                                 426, "426 Transfer aborted."},
                      ScriptCase{"SuccessAlone",
                                 [](ScriptedFtpServer &s) {
                                     s.dataAction = DataAction::Stall;
                                     // With no failure before it, the 226 makes the request
                                     // succeed, although an abort was asked for.
                                     s.finalReply = "226 Transfer complete.\r\n";
                                 },
                                 0, "< 226 Transfer complete."},
                      ScriptCase{"SuccessBeforeAbort",
                                 [](ScriptedFtpServer &s) {
                                     s.dataAction = DataAction::Stall;
                                     // The 226 is there before the abort, and the empty final
                                     // reply below means that no other follows. The client has to
                                     // go by the one it already holds; waiting for a new one would
                                     // end in ftpErrTimeout.
                                     s.replies["RETR"] = "150 Here.\r\n226 Sent.\r\n";
                                     s.finalReply = Reply();
                                 },
                                 0, "< 226 Sent."}),
    caseName);

// A data connection that ends with a reset is an error even when the server then reports
// success: the bytes before it may be only part of the listing or the file.
class DataReset : public ::testing::TestWithParam<TFtpRequest> {};

// The parameter is both the request to start and the one that OnRequestDone must name. A listing
// and a download meet the same server behaviour and must fail alike.
TEST_P(DataReset, EndsTheRequestWithAnError) {
    ScriptedFtpServer server;
    server.dataAction = DataAction::SendThenReset;
    server.payload = QByteArray(4000, 'r');
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    client.Timeout = 5;
    if (GetParam() == ftpDirectoryAsync)
        client.DirectoryAsync();
    else
        client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.done->first, GetParam());
    EXPECT_EQ(rec.error(), ftpErrSocket);
    // Closing the control connection gives ftpErrSocket too. The start of the text tells that it
    // was the data connection that failed.
    EXPECT_TRUE(rec.errorAtDone.startsWith(QStringLiteral("Data connection: ")))
        << rec.errorAtDone.toStdString();
    EXPECT_FALSE(fileHeldOpen(client.LocalFileName));
}

INSTANTIATE_TEST_SUITE_P(Requests, DataReset,
                         ::testing::Values(ftpDirectoryAsync, ftpReceiveAsync));

// In active mode the client opens a port and waits. The connection from the wrong address must be
// turned away without using up the wait: the request still ends with error 0 and the file holds
// just what the real server sent.
TEST(ScriptedDataConnection, ForeignConnectionIsRefusedAndTheRealOneAccepted) {
    ScriptedFtpServer server;
    server.dataAction = DataAction::ForeignThenSend;
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.Passive = false; // the client listens: anyone may try to connect
    client.LocalFileName = local.filePath(QStringLiteral("FTPDir.TXT"));
    client.Timeout = 2;
    client.DirectoryAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), 0) << rec.trace.join('\n').toStdString();
    EXPECT_TRUE(rec.traced(QStringLiteral("! Refused data connection from 127.0.0.2")))
        << rec.trace.join('\n').toStdString();
    EXPECT_EQ(readAllOf(client.LocalFileName), server.payload);
}

// The two sizes stand right at the edge: the bound itself must pass, one byte more must fail.
// Written in terms of kMaxListingBytes, the cases follow when the bound changes.
struct ListingSizeCase {
    const char *name;
    qint64 size;
    quint16 error;
};

class ListingSize : public ::testing::TestWithParam<ListingSizeCase> {};

// A listing ends with an error once it passes the bound, and nothing past it is written.
TEST_P(ListingSize, EndsPastTheBoundWritingNothingBeyond) {
    ScriptedFtpServer server;
    server.payload = QByteArray(GetParam().size, 'x');
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.LocalFileName = local.filePath(QStringLiteral("FTPDir.TXT"));
    client.Timeout = 5;
    client.DirectoryAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), GetParam().error) << rec.errorAtDone.toStdString();
    const qint64 written = QFileInfo(client.LocalFileName).size();
    // Checked for both cases. After the error the file may hold a part of the listing, of whatever
    // length up to the bound, so an exact size is asked for on success alone.
    EXPECT_LE(written, kMaxListingBytes);
    if (GetParam().error == 0)
        EXPECT_EQ(written, GetParam().size);
    else
        EXPECT_TRUE(rec.errorAtDone.contains(QStringLiteral("larger than")));
    EXPECT_FALSE(fileHeldOpen(client.LocalFileName));
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingSize,
                         ::testing::Values(ListingSizeCase{"AtTheBound", kMaxListingBytes, 0},
                                           ListingSizeCase{"PastTheBound", kMaxListingBytes + 1,
                                                           ftpErrListingTooLarge}),
                         [](const ::testing::TestParamInfo<ListingSizeCase> &param) {
                             return std::string(param.param.name);
                         });

// Where a download's bytes go: the caller's open descriptor (written after what it holds,
// and left open), or nowhere but OnDataReceived; and the byte limit, past which nothing is
// written.
TEST(ScriptedDownloadTarget, DescriptorNoFileAndByteLimit) {
    // One way to say where the bytes go. descriptor and named may both be set, as in the first
    // case; the descriptor then wins and the named file must not appear.
    struct Case {
        const char *name;
        bool descriptor;
        bool named;
        // -1 stands for no limit.
        qint64 limit;
        quint16 error;
        QByteArray file; // what the file holds afterwards
    };
    const QByteArray payload(3000, 'p');
    // The limit is inclusive: 3000 bytes pass a limit of 3000. With a limit of 82 the request
    // fails, and the empty file entry of that case is not compared; the size of the file is
    // checked instead.
    const Case cases[] = {
        {"descriptor", true, true, -1, 0, "kept:" + payload},
        {"no file", false, false, -1, 0, {}},
        {"at the limit", false, true, 3000, 0, payload},
        {"past the limit", false, true, 82, ftpErrTooMuchData, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        server.payload = payload;
        QTemporaryDir local;
        const QString opened = local.filePath(QStringLiteral("opened"));
        const QString named = local.filePath(QStringLiteral("named"));
        int fd = -1;
        if (c.descriptor) {
            QFile prefix(opened);
            ASSERT_TRUE(prefix.open(QIODevice::WriteOnly));
            prefix.write("kept:");
            // Closing writes out the 5 bytes before the file is opened again. With O_APPEND the
            // download goes behind them, giving 5 + 3000 bytes.
            prefix.close();
            fd = ::open(QFile::encodeName(opened).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(fd, 0);
        }
        TFtpClient client;
        FtpRecorder rec(client);
        QByteArray passedOn;
        // Collects the pieces in the order they are handed over. However the transfer was split,
        // together they must make up the payload.
        client.OnDataReceived = [&](const ReceiveBuffer &piece) {
            passedOn.append(piece.data(), piece.size());
        };
        client.HostName = server.hostName();
        client.HostFileName = QStringLiteral("a.exe");
        client.LocalFileName = c.named ? named : QString();
        client.LocalFileHandle = fd;
        client.ByteLimit = c.limit;
        client.Timeout = 5;
        client.ReceiveAsync();
        ASSERT_TRUE(rec.waitDone());
        EXPECT_EQ(rec.error(), c.error) << rec.errorAtDone.toStdString();
        if (c.descriptor) {
            // F_GETFD gives the descriptor's flags, which are FD_CLOEXEC from the open above, or
            // -1 if the descriptor is closed. It must come before the close on the next line.
            EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << "the caller's descriptor was closed";
            ::close(fd);
            EXPECT_EQ(readAllOf(opened), c.file);
            EXPECT_FALSE(QFile::exists(named));
        } else if (c.named && c.error == 0) {
            EXPECT_EQ(readAllOf(named), c.file);
        } else if (c.named) {
            // QFileInfo gives size 0 for a missing file, so this holds whether or not the file was
            // created before the limit was met.
            EXPECT_LE(QFileInfo(named).size(), c.limit);
            EXPECT_TRUE(rec.errorAtDone.contains(QStringLiteral("more than 82 bytes")))
                << rec.errorAtDone.toStdString();
        } else {
            // Neither a name nor a descriptor was given, so the directory must stay empty and
            // OnDataReceived is the one place where the bytes went.
            EXPECT_TRUE(QDir(local.path()).isEmpty());
        }
        if (c.error == 0) {
            EXPECT_EQ(passedOn, payload);
        }
    }
}

// Arguments that would smuggle a command past the client are refused before connecting.
struct InjectionCase {
    const char *name;
    // A pointer to member, so that one test body can put a bad value into whichever property the
    // case names.
    QString TFtpClient::*field;
    QString value;
};

class ArgumentInjection : public ::testing::TestWithParam<InjectionCase> {};

TEST_P(ArgumentInjection, RaisesBeforeAnythingIsSent) {
    ScriptedFtpServer server;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.HostFileName = QStringLiteral("a.exe");
    // Comes after the good values, so that the case's value replaces one of them and is the one
    // thing wrong with the request.
    client.*(GetParam().field) = GetParam().value;
    // The error is thrown from the call itself, not reported later through OnRequestDone, and the
    // client must be idle again afterwards.
    EXPECT_THROW(client.ReceiveAsync(), MwError);
    EXPECT_FALSE(client.Busy());
    // Runs the event loop for a moment. A connection attempt, had there been one, would reach the
    // server in this time; without the wait the count would be 0 in any event.
    QTest::qWait(100);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(rec.trace.isEmpty());
}

// CR, LF and NUL are tried, CR and LF also each alone, since a server may take either for the end
// of a line. "pub\r\nDELE x" in CWD would arrive as two commands.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentInjection,
    ::testing::Values(
        InjectionCase{"DirectoryCRLF", &TFtpClient::HostDirName, QStringLiteral("pub\r\nDELE x")},
        InjectionCase{"FileLF", &TFtpClient::HostFileName, QStringLiteral("a.exe\nDELE x")},
        InjectionCase{"UserCR", &TFtpClient::UserName, QStringLiteral("anonymous\rX")},
        InjectionCase{"PasswordNul", &TFtpClient::PassWord, QString(QChar(0)) + u"x"_qs},
        InjectionCase{"HostCRLF", &TFtpClient::HostName, QStringLiteral("127.0.0.1\r\n")}),
    [](const ::testing::TestParamInfo<InjectionCase> &param) {
        return std::string(param.param.name);
    });

// HostName and Port give the control connection's host and port.
struct EndpointCase {
    const char *hostName;
    const char *port;
    const char *host; // nullptr: raises
    quint16 expectedPort;
};

class EndpointParsing : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointParsing, GivesHostAndPort) {
    const EndpointCase &c = GetParam();
    // A case without a host expects the throw and must return here, as there is no endpoint to
    // compare.
    if (!c.host) {
        EXPECT_THROW(parseFtpEndpoint(QString::fromLatin1(c.hostName), QString::fromLatin1(c.port)),
                     MwError);
        return;
    }
    const FtpEndpoint endpoint =
        parseFtpEndpoint(QString::fromLatin1(c.hostName), QString::fromLatin1(c.port));
    EXPECT_EQ(endpoint.host, QString::fromLatin1(c.host));
    EXPECT_EQ(endpoint.port, c.expectedPort);
}

// A port after the host in HostName wins over Port, and the name "ftp" gives 21. Brackets part an
// IPv6 address from its port and are taken off; a bare "::1" is an address, not a host with a
// port. A port that is no number, an empty host and a missing bracket raise.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndpointParsing,
    ::testing::Values(EndpointCase{"ftp.example.org", "ftp", "ftp.example.org", 21},
                      EndpointCase{"ftp.example.org:2121", "ftp", "ftp.example.org", 2121},
                      EndpointCase{"ftp.example.org", "2100", "ftp.example.org", 2100},
                      EndpointCase{"[::1]:2121", "ftp", "::1", 2121},
                      EndpointCase{"::1", "ftp", "::1", 21},
                      EndpointCase{"host:port", "ftp", nullptr, 0},
                      EndpointCase{":21", "ftp", nullptr, 0},
                      EndpointCase{"[::1", "ftp", nullptr, 0}));

TEST(DataPortCommand, NamesTheAddressForEachFamily) {
    // PORT gives the port as two decimal bytes, high byte first: 0x1234 is 0x12 = 18 and 0x34 =
    // 52.
    EXPECT_EQ(dataPortCommand(QHostAddress(QStringLiteral("127.0.0.1")), 0x1234),
              QStringLiteral("PORT 127,0,0,1,18,52"));
    // An IPv4 address written in IPv6 form must still give PORT with its four bytes. 2121 is 8 *
    // 256 + 73.
    EXPECT_EQ(dataPortCommand(QHostAddress(QStringLiteral("::ffff:10.1.2.3")), 2121),
              QStringLiteral("PORT 10,1,2,3,8,73"));
    // PORT has no room for an IPv6 address, so EPRT is used; its 2 means IPv6, and the port is
    // written as one number.
    EXPECT_EQ(dataPortCommand(QHostAddress(QStringLiteral("::1")), 2121),
              QStringLiteral("EPRT |2|::1|2121|"));
}

} // namespace
