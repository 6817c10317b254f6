// Passive and active data connections: the passive reply parser, the way the client chooses
// a mode against scripted servers, and transfers in each mode against pyftpdlib and vsftpd.
#include "ftpclient/FtpPassiveReply.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/FtpSite.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/VsftpdSite.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Reply = ScriptedFtpServer::Reply;

// The data-mode commands of a session, as the trace shows them: "EPSV PASV PORT".
QString dataCommandsOf(const QStringList &trace) {
    // Verbs are gathered in the order they were sent, repeats included, so the joined string shows
    // both which modes were tried and in what sequence.
    QStringList verbs;
    for (const QString &line : trace) {
        // A verb counts when it is the whole command or is followed by a space, so a PORT with
        // arguments matches while a longer word starting with the same letters does not. EPRT is
        // looked for although no case expects it: a client that sent it would fail the comparison.
        for (const char *verb : {"EPSV", "PASV", "PORT", "EPRT"}) {
            if (line == QLatin1String("> ") + QLatin1String(verb) ||
                line.startsWith(QLatin1String("> ") + QLatin1String(verb) + u' '))
                verbs << QLatin1String(verb);
        }
    }
    return verbs.join(u' ');
}

// The cases compare the number of these lines and not their wording, so a changed message text
// does not break them, but an extra or a lost message does.
qsizetype statusLinesOf(const QStringList &trace) {
    return std::count_if(trace.begin(), trace.end(),
                         [](const QString &line) { return line.startsWith(u'!'); });
}

// Shared by the EPSV and PASV parser tests. The address matters to the PASV cases alone, since an
// extended reply is read for its port and nothing else.
struct ReplyCase {
    const char *text;
    // An int and not a quint16, so that -1 stays distinct from every real port up to 65535.
    int port; // -1: not a valid reply
    const char *address = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the reply text in a failure. These
// suites have no name generator, so their cases are merely numbered and the text is what
// identifies one.
void PrintTo(const ReplyCase &c, std::ostream *os) {
    *os << c.text;
}

class ExtendedPassiveReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ExtendedPassiveReply, GivesThePort) {
    const std::optional<quint16> port = extendedPassivePort(GetParam().text);
    // The streamed *port is evaluated only when the expectation fails, which is when a value
    // exists, so an empty optional is never dereferenced.
    if (GetParam().port < 0)
        EXPECT_FALSE(port.has_value()) << *port;
    else
        EXPECT_EQ(port, std::optional<quint16>(static_cast<quint16>(GetParam().port)));
}

// The accepted ports include both ends of the range, 1 and 65535, while 0 and 65536 give nothing.
// The delimiter may be another character such as '!', but not a digit: in "(111644611)" the port
// could end as 6446 or as 64461. Brackets, all three leading delimiters and the closing one are
// required, a filled-in protocol and address is refused, and in a reply of several lines the port
// comes from the last one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedPassiveReply,
    ::testing::Values(ReplyCase{"229 Entering Extended Passive Mode (|||6446|)", 6446},
                      ReplyCase{"229 Entering extended passive mode (|||65535|).", 65535},
                      ReplyCase{"229 EPSV ok (!!!1!)", 1},
                      ReplyCase{"229-Extended\n229 Mode (|||2121|)", 2121},
                      ReplyCase{"229 Entering Extended Passive Mode (|||0|)", -1},
                      ReplyCase{"229 Entering Extended Passive Mode (|||65536|)", -1},
                      ReplyCase{"229 Entering Extended Passive Mode (|1|127.0.0.1|21|)", -1},
                      ReplyCase{"229 Entering Extended Passive Mode (|||6446)", -1},
                      ReplyCase{"229 Entering Extended Passive Mode (||6446|)", -1},
                      ReplyCase{"229 Entering Extended Passive Mode (111644611)", -1},
                      ReplyCase{"229 Entering Extended Passive Mode |||6446|", -1},
                      ReplyCase{"229 Entering Extended Passive Mode (|||", -1}));

class PassiveReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(PassiveReply, GivesAddressAndPort) {
    const std::optional<FtpPassiveTarget> target = passiveTarget(GetParam().text);
    // Invalid replies leave here, because the checks below read through the optional.
    if (GetParam().port < 0) {
        EXPECT_FALSE(target.has_value()) << target->port;
        return;
    }
    // Has to be an ASSERT: going on after a failure would dereference an empty optional.
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->port, GetParam().port);
    EXPECT_EQ(target->address, QHostAddress(QString::fromLatin1(GetParam().address)));
}

// The port is the fifth number times 256 plus the sixth: 4,1 gives 4 * 256 + 1 = 1025 and 39,16
// gives 39 * 256 + 16 = 10000. Brackets are optional, and a lone number in the text, as in "Mode 2
// ok", is not taken for the start of the address. Five numbers, a number above 255, port 0 and
// blanks after the commas all make the reply invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassiveReply,
    ::testing::Values(ReplyCase{"227 Entering Passive Mode (127,0,0,1,4,1)", 1025, "127.0.0.1"},
                      ReplyCase{"227 Entering Passive Mode (192,168,1,20,255,255).", 65535,
                                "192.168.1.20"},
                      ReplyCase{"227 =10,0,0,7,0,21", 21, "10.0.0.7"},
                      ReplyCase{"227 Entering Passive Mode 10,0,0,7,39,16", 10000, "10.0.0.7"},
                      ReplyCase{"227 Mode 2 ok, (8,8,8,8,1,2)", 258, "8.8.8.8"},
                      ReplyCase{"227 Entering Passive Mode (1,2,3,4,5)", -1},
                      ReplyCase{"227 Entering Passive Mode (1,2,3,256,4,1)", -1},
                      ReplyCase{"227 Entering Passive Mode (1,2,3,4,1000,1)", -1},
                      ReplyCase{"227 Entering Passive Mode (127,0,0,1,0,0)", -1},
                      ReplyCase{"227 Entering Passive Mode (127, 0, 0, 1, 4, 1)", -1},
                      ReplyCase{"227 Entering Passive Mode", -1}));

// The client's way through EPSV, PASV and PORT against scripted replies. Every case also has
// a listener on 127.0.0.2 at the server's passive port: a client that believed a 227 reply
// naming 127.0.0.2 would connect there.
struct NegotiationCase {
    const char *name;
    // Run on the server before the client starts; it changes just the replies the case is about,
    // and the rest keep the server's defaults.
    std::function<void(ScriptedFtpServer &)> script;
    // 0 for a transfer that succeeds, otherwise the server's reply code or one of the client's own
    // ftpErr values.
    quint16 error;
    const char *dataCommands; // as dataCommandsOf gives them
    qsizetype statusLines;    // "!" lines in the trace
};

// Keeps a failure readable: without it GoogleTest would dump the raw bytes of a struct that holds
// a std::function.
void PrintTo(const NegotiationCase &c, std::ostream *os) {
    *os << c.name;
}

class ModeNegotiation : public ::testing::TestWithParam<NegotiationCase> {};

TEST_P(ModeNegotiation, ReachesTheServersDataPort) {
    const NegotiationCase &c = GetParam();
    ScriptedFtpServer server;
    // The script must be in place before ReceiveAsync, as the client's first commands may already
    // meet the changed replies.
    c.script(server);
    QTcpServer decoy;
    // Same port number as the server's passive port but on another loopback address, so the
    // address alone decides which of the two listeners a client reaches.
    ASSERT_TRUE(decoy.listen(QHostAddress(QStringLiteral("127.0.0.2")), server.passivePort()))
        << decoy.errorString().toStdString();
    int decoyConnections = 0;
    QObject::connect(&decoy, &QTcpServer::newConnection, [&] { ++decoyConnections; });

    QTemporaryDir local;
    TFtpClient client;
    // Attached before the request starts, so that the trace holds the session from its first
    // command; the checks on the mode commands depend on that.
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    // In seconds; it bounds how long a case can hang when the client waits for a reply or a
    // connection that does not come.
    client.Timeout = 2;
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    const std::string trace = rec.trace.join('\n').toStdString();
    EXPECT_EQ(rec.error(), c.error) << trace;
    EXPECT_EQ(dataCommandsOf(rec.trace), QLatin1String(c.dataCommands)) << trace;
    EXPECT_EQ(statusLinesOf(rec.trace), c.statusLines) << trace;
    // A success must deliver the payload byte for byte, and a failure must leave no local file
    // behind, not even an empty one.
    if (c.error == 0)
        EXPECT_EQ(readAllOf(client.LocalFileName), server.payload);
    else
        EXPECT_FALSE(QFile::exists(client.LocalFileName));
    // Expected in every case, the failing ones too: a negotiation that ends in an error still
    // takes its leave of the server.
    EXPECT_TRUE(server.commands().contains(QStringLiteral("QUIT")));
    EXPECT_EQ(decoyConnections, 0);
    // Nothing here calls nextPendingConnection(), so a connection the decoy had accepted would
    // still be queued; this backs up the signal count above.
    EXPECT_FALSE(decoy.hasPendingConnections());
}

// A permanent refusal (500, 502 or 550) moves the client on from EPSV to PASV and from PASV to
// PORT. A transient 425 ends the request with that code, and a 229 without a port ends it as a
// protocol error; in both, the expected "EPSV" alone shows that no other mode was tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeNegotiation,
    ::testing::Values(NegotiationCase{"EpsvAccepted", [](ScriptedFtpServer &) {}, 0, "EPSV", 0},
                      NegotiationCase{"EpsvRefusedThenPasv",
                                      [](ScriptedFtpServer &s) {
                                          s.replies["EPSV"] =
                                              "500 'EPSV': command not understood.\r\n";
                                      },
                                      0, "EPSV PASV", 0},
                      NegotiationCase{"BothRefusedThenPort",
                                      [](ScriptedFtpServer &s) {
                                          // The two refusals carry different 5xx codes, so the
                                          // fallback cannot hang on one particular number.
                                          // Reaching PORT this way is expected to put one status
                                          // line in the trace.
                                          s.replies["EPSV"] = "502 Not implemented.\r\n";
                                          s.replies["PASV"] = "550 Permission denied.\r\n";
                                      },
                                      0, "EPSV PASV PORT", 1},
                      NegotiationCase{"PasvNamesAnotherAddress",
                                      [](ScriptedFtpServer &s) {
                                          s.replies["EPSV"] = "500 Unknown command.\r\n";
                                          // The transfer must still succeed with the decoy
                                          // untouched: the client takes the port from the 227
                                          // reply but connects to the server it is already talking
                                          // to, and notes the ignored address in one status line.
                                          s.pasvAddress = QHostAddress(QStringLiteral("127.0.0.2"));
                                      },
                                      0, "EPSV PASV", 1},
                      NegotiationCase{"TransientEpsvFailureEnds",
                                      [](ScriptedFtpServer &s) {
                                          s.replies["EPSV"] =
                                              "425 Cannot open passive connection.\r\n";
                                      },
                                      425, "EPSV", 0},
                      NegotiationCase{"EpsvReplyWithoutPort",
                                      [](ScriptedFtpServer &s) {
                                          s.replies["EPSV"] =
                                              "229 Entering Extended Passive Mode.\r\n";
                                      },
                                      ftpErrProtocol, "EPSV", 0}),
    [](const ::testing::TestParamInfo<NegotiationCase> &param) {
        // GoogleTest builds the test's name from this, so case names must be unique within the
        // suite and hold letters and digits only.
        return std::string(param.param.name);
    });

// A passive port nobody listens on (bound, never listening, so no one else takes it).
TEST(PassiveDataConnection, RefusedConnectionEndsWithDataConnectionError) {
    QTcpSocket closedPort;
    // Port 0 lets the system pick a free one. A connection to a port that is bound but not
    // listening is refused at once, so this test does not wait for a timeout.
    ASSERT_TRUE(closedPort.bind(QHostAddress::LocalHost, 0));
    ScriptedFtpServer server;
    server.replies["EPSV"] = QByteArray("229 Entering Extended Passive Mode (|||") +
                             QByteArray::number(closedPort.localPort()) + "|)\r\n";
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.LocalFileName = local.filePath(QStringLiteral("FTPDir.TXT"));
    client.DirectoryAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), ftpErrDataConnection) << rec.trace.join('\n').toStdString();
    // Compared by its beginning, because what follows the last colon is the reason for the failed
    // connection, whose wording this test leaves open.
    EXPECT_TRUE(rec.errorAtDone.startsWith(
        QStringLiteral("Cannot open the data connection: the server's data port 127.0.0.1:%1 "
                       "cannot be reached (passive mode): ")
            .arg(closedPort.localPort())))
        << rec.errorAtDone.toStdString();
    // In passive mode the data connection comes before the transfer command, so when it fails the
    // server must not have been asked for the listing.
    EXPECT_FALSE(server.commands().contains(QStringLiteral("LIST")));
    EXPECT_TRUE(server.commands().contains(QStringLiteral("QUIT")));
}

// A data connection that is never made is told as such: in active mode with a hint at
// passive mode (unless the server refused it), in passive mode naming the server's port.
struct DataFailureCase {
    const char *name;
    // The mode the client is told to start in, not the one it ends in: a passive client whose EPSV
    // and PASV are refused goes on to active mode.
    bool passive;
    std::function<void(ScriptedFtpServer &)> script;
    quint16 error;
    const char *text;    // what the error text holds
    // Checked in both directions: the hint must be there when true and must be absent when false.
    bool suggestPassive; // "passive mode may work"
};

class DataConnectionFailure : public ::testing::TestWithParam<DataFailureCase> {};

TEST_P(DataConnectionFailure, SaysWhatFailed) {
    const DataFailureCase &c = GetParam();
    ScriptedFtpServer server;
    c.script(server);
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.Passive = c.passive;
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    // The cases that end in ftpErrTimeout wait this long in full, so it is kept at one second.
    client.Timeout = 1;
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), c.error) << rec.errorAtDone.toStdString();
    EXPECT_TRUE(rec.errorAtDone.contains(QString::fromLatin1(c.text)))
        << rec.errorAtDone.toStdString();
    EXPECT_EQ(rec.errorAtDone.contains(QStringLiteral("passive mode may work")), c.suggestPassive)
        << rec.errorAtDone.toStdString();
}

// The silent server gets the general timeout text, without a word about data connections, because
// the session stops at TYPE before any mode is negotiated.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataConnectionFailure,
    ::testing::Values(DataFailureCase{"ActiveNeverConnected", false,
                                      [](ScriptedFtpServer &s) {
                                          s.dataAction =
                                              ScriptedFtpServer::DataAction::NeverConnect;
                                      },
                                      ftpErrTimeout, "did not open the data connection", true},
                      DataFailureCase{"ActiveRefusedByTheServer425", false,
                                      [](ScriptedFtpServer &s) {
                                          s.dataAction =
                                              ScriptedFtpServer::DataAction::NeverConnect;
                                          // With a reply of its own to RETR the server's 425 is
                                          // the result instead of a timeout, and the hint is
                                          // appended to the server's text.
                                          s.replies["RETR"] = "425 Can't open data connection.\r\n";
                                      },
                                      425, "425 Can't open data connection. In active mode", true},
                      DataFailureCase{"ActiveAfterPassiveWasRefused", true,
                                      [](ScriptedFtpServer &s) {
                                          // Both passive commands are refused, so the client falls
                                          // back to PORT and fails there. Suggesting passive mode
                                          // would then be pointless, hence no hint is expected.
                                          s.replies["EPSV"] = "502 Not implemented.\r\n";
                                          s.replies["PASV"] = "502 Not implemented.\r\n";
                                          s.dataAction =
                                              ScriptedFtpServer::DataAction::NeverConnect;
                                      },
                                      ftpErrTimeout, "did not open the data connection", false},
                      DataFailureCase{"SilentServer", true,
                                      [](ScriptedFtpServer &s) { s.replies["TYPE"] = Reply(); },
                                      ftpErrTimeout, "no response from the server", false}),
    [](const auto &param) { return std::string(param.param.name); });

// Passive mode, the server's data port never answers: the error names the port.
TEST(PassiveDataConnection, UnansweredPortIsNamed) {
    // listen() with a backlog of 0 holds one connection that is never accepted; the kernel
    // drops every later attempt, as a firewall that drops them would.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so sin_port is 0 and bind() picks a free port; getsockname() below reads back which
    // one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // A plain socket is used because a QTcpServer would accept connections by itself and empty the
    // queue that has to stay full.
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const quint16 port = ntohs(address.sin_port);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, port);
    // The kernel completes this handshake without an accept(). It has to be finished before the
    // client starts, or the client could take the one free place and its connection would succeed.
    ASSERT_TRUE(filler.waitForConnected(5000));

    ScriptedFtpServer server;
    server.replies["EPSV"] =
        QByteArray("229 Entering Extended Passive Mode (|||") + QByteArray::number(port) + "|)\r\n";
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    client.Timeout = 1;
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    ::close(listener);
    // Unlike the refused port above, which gives ftpErrDataConnection, an unanswered one gives a
    // timeout. The expected text also repeats the client's Timeout of 1.
    EXPECT_EQ(rec.error(), ftpErrTimeout);
    EXPECT_EQ(rec.errorAtDone,
              QStringLiteral("Timeout: the server's data port 127.0.0.1:%1 cannot be reached "
                             "(passive mode); no answer for 1 seconds.")
                  .arg(port));
    // The download command must not go out while there is no data connection to receive the file
    // on.
    EXPECT_FALSE(server.commands().contains(QStringLiteral("RETR mwup0101.exe")));
}

// Listing and download in each mode against real servers.
struct TransferCase {
    const char *name;
    bool passive;
    // ftpDirectoryAsync lists the directory; runTransfer takes any other value as a download.
    TFtpRequest request;
    const char *dataCommands;
};

void PrintTo(const TransferCase &c, std::ostream *os) {
    *os << c.name;
}

// Returns void because the ASSERT macros need that. A fatal failure leaves this function but not
// its caller, so the tests call it as their last step.
void runTransfer(const TransferCase &c, const QString &hostName, const QByteArray &content) {
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = hostName;
    client.Passive = c.passive;
    client.HostFileName = QStringLiteral("mwup0103.exe");
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    if (c.request == ftpDirectoryAsync)
        client.DirectoryAsync();
    else
        client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    const std::string trace = rec.trace.join('\n').toStdString();
    EXPECT_EQ(rec.error(), 0) << trace;
    // A matching file alone would not show which mode carried it; the commands sent do.
    EXPECT_EQ(dataCommandsOf(rec.trace), QLatin1String(c.dataCommands)) << trace;
    const QByteArray received = readAllOf(client.LocalFileName);
    // Servers format their listings differently, so a listing need only name the file. The
    // download is compared inside EXPECT_TRUE and reports sizes, since EXPECT_EQ would print both
    // contents of 2 MiB on a mismatch.
    if (c.request == ftpDirectoryAsync)
        EXPECT_TRUE(received.contains("mwup0103.exe")) << received.toStdString();
    else
        EXPECT_TRUE(received == content) << received.size() << " bytes of " << content.size();
}

std::string transferName(const ::testing::TestParamInfo<TransferCase> &param) {
    return param.param.name;
}

// Against a server that allows both modes the first command must do: one EPSV or one PORT, with no
// fallback.
const auto kBothModes =
    ::testing::Values(TransferCase{"PassiveListing", true, ftpDirectoryAsync, "EPSV"},
                      TransferCase{"PassiveDownload", true, ftpReceiveAsync, "EPSV"},
                      TransferCase{"ActiveListing", false, ftpDirectoryAsync, "PORT"},
                      TransferCase{"ActiveDownload", false, ftpReceiveAsync, "PORT"});

class PyftpdlibModes : public ::testing::TestWithParam<TransferCase> {};

TEST_P(PyftpdlibModes, TransferArrives) {
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    // 2097155 bytes: the odd length leaves a partial block at the end for any even buffer size,
    // and random content shows blocks that are lost or out of order.
    const QByteArray content = randomBytes(2 * 1024 * 1024 + 3);
    site.addFile(QStringLiteral("mwup0103.exe"), content);
    runTransfer(GetParam(), site.hostName(), content);
}

INSTANTIATE_TEST_SUITE_P(Cases, PyftpdlibModes, kBothModes, transferName);

// vsftpd with one of the modes switched off.
struct VsftpdCase {
    // What the client does and is expected to send; kept as a TransferCase so that runTransfer
    // serves both servers.
    TransferCase transfer;
    VsftpdSite::Modes server;
};

void PrintTo(const VsftpdCase &c, std::ostream *os) {
    *os << c.transfer.name;
}

class VsftpdModes : public ::testing::TestWithParam<VsftpdCase> {};

TEST_P(VsftpdModes, TransferArrives) {
    // Asked before a site is created: a machine that cannot run vsftpd skips the test with the
    // reason instead of failing it.
    if (const QString reason = VsftpdSite::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    VsftpdSite site(GetParam().server);
    ASSERT_TRUE(site.isRunning()) << site.startError().toStdString();
    const QByteArray content = randomBytes(2 * 1024 * 1024 + 3);
    site.addFile(QStringLiteral("mwup0103.exe"), content);
    runTransfer(GetParam().transfer, site.hostName(), content);
}

// Against the active-only server a passive client has to go through both refusals, "EPSV PASV
// PORT", and still complete the transfer, while a client set to active mode sends PORT straight
// away.
INSTANTIATE_TEST_SUITE_P(
    Cases, VsftpdModes,
    ::testing::Values(
        VsftpdCase{{"PassiveOnlyListing", true, ftpDirectoryAsync, "EPSV"},
                   VsftpdSite::Modes::PassiveOnly},
        VsftpdCase{{"PassiveOnlyDownload", true, ftpReceiveAsync, "EPSV"},
                   VsftpdSite::Modes::PassiveOnly},
        VsftpdCase{{"ActiveOnlyFallbackListing", true, ftpDirectoryAsync, "EPSV PASV PORT"},
                   VsftpdSite::Modes::ActiveOnly},
        VsftpdCase{{"ActiveOnlyFallbackDownload", true, ftpReceiveAsync, "EPSV PASV PORT"},
                   VsftpdSite::Modes::ActiveOnly},
        VsftpdCase{{"ActiveOnlyActiveDownload", false, ftpReceiveAsync, "PORT"},
                   VsftpdSite::Modes::ActiveOnly}),
    [](const ::testing::TestParamInfo<VsftpdCase> &param) {
        return std::string(param.param.transfer.name);
    });

// Active mode alone cannot reach a passive-only server: it ends with the server's refusal.
TEST(VsftpdPassiveOnly, ActiveModeIsRefused) {
    if (const QString reason = VsftpdSite::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    VsftpdSite site(VsftpdSite::Modes::PassiveOnly);
    ASSERT_TRUE(site.isRunning()) << site.startError().toStdString();
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = site.hostName();
    // The fallback runs one way: passive may end in PORT, but a client set to active mode does not
    // try EPSV or PASV after a refusal.
    client.Passive = false;
    client.LocalFileName = local.filePath(QStringLiteral("out"));
    client.DirectoryAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), 550) << rec.trace.join('\n').toStdString();
    // The refused listing must not leave an empty file that could be taken for an empty directory.
    EXPECT_FALSE(QFile::exists(client.LocalFileName));
}

} // namespace
