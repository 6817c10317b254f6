// Encrypted sessions (explicit TLS): the steps before the login, the certificate checks
// against pyftpdlib with certificates made for the test, vsftpd requiring TLS with its
// defaults (the data connections resume the control connection's session) in both data
// modes with a resume after a cut data connection, and servers that break the TLS steps.
#include "ftpclient/FtpSteps.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/FtpSite.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/VsftpdSite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using Kind = TestCertificates::Kind;
using Action = FtpDecision::Action;

FtpReply replyOf(int code, QList<QByteArray> lines) {
    FtpReply reply;
    reply.code = code;
    reply.lines = std::move(lines);
    return reply;
}

const FtpReply kFeatWithTls =
    replyOf(211, {"211-Features:", " EPSV", " AUTH TLS", " PBSZ", " PROT", " UTF8", "211 End"});
const FtpReply kFeatWithoutTls = replyOf(211, {"211-Features:", " EPSV", " UTF8", "211 End"});

// ---- The steps before the login --------------------------------------------------------

struct StepCase {
    const char *name;
    FtpTlsMode mode;
    FtpStep step;
    FtpReply reply;
    Action action;
    const char *command; // Send: the command; Quit: part of the text
    FtpStep next = FtpStep::Idle;
};

class TlsSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(TlsSteps, DecideWhatComesBeforeTheLogin) {
    const StepCase &c = GetParam();
    FtpRequestPlan plan;
    plan.userName = QStringLiteral("anonymous");
    plan.tls = c.mode;
    const FtpDecision decision = nextFtpStep(c.step, plan, c.reply);
    EXPECT_EQ(decision.action, c.action);
    if (c.action == Action::Send) {
        EXPECT_EQ(decision.command, QLatin1String(c.command));
        EXPECT_EQ(decision.next, c.next);
    }
    if (c.action == Action::Quit) {
        EXPECT_EQ(decision.error, ftpErrTls);
        EXPECT_TRUE(decision.text.contains(QLatin1String(c.command)))
            << decision.text.toStdString();
    }
    if (c.action == Action::StartTls) {
        EXPECT_EQ(decision.next, FtpStep::TlsHandshake);
    }
}

const FtpReply kGreeting = replyOf(220, {"220 Ready."});

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsSteps,
    ::testing::Values(
        StepCase{"OffLogsInAtOnce", FtpTlsMode::Off, FtpStep::Greeting, kGreeting, Action::Send,
                 "USER anonymous", FtpStep::User},
        StepCase{"AutoAsksForFeatures", FtpTlsMode::Auto, FtpStep::Greeting, kGreeting,
                 Action::Send, "FEAT", FtpStep::TlsFeat},
        StepCase{"OfferedAuthTls", FtpTlsMode::Auto, FtpStep::TlsFeat, kFeatWithTls, Action::Send,
                 "AUTH TLS", FtpStep::AuthTls},
        StepCase{"AutoGoesOnInTheClear", FtpTlsMode::Auto, FtpStep::TlsFeat, kFeatWithoutTls,
                 Action::Send, "USER anonymous", FtpStep::User},
        StepCase{"AutoWithoutFeat", FtpTlsMode::Auto, FtpStep::TlsFeat, replyOf(502, {"502 No."}),
                 Action::Send, "USER anonymous", FtpStep::User},
        StepCase{"RequireWithoutAuthTls", FtpTlsMode::Require, FtpStep::TlsFeat, kFeatWithoutTls,
                 Action::Quit, "ftp_tls = require"},
        StepCase{"AcceptedAuthTls", FtpTlsMode::Require, FtpStep::AuthTls,
                 replyOf(234, {"234 Proceed."}), Action::StartTls, ""},
        StepCase{"RequireRefusedAuthTls", FtpTlsMode::Require, FtpStep::AuthTls,
                 replyOf(534, {"534 No TLS today."}), Action::Quit, "534 No TLS today."},
        StepCase{"AutoRefusedAuthTls", FtpTlsMode::Auto, FtpStep::AuthTls,
                 replyOf(534, {"534 No TLS today."}), Action::Send, "USER anonymous",
                 FtpStep::User},
        StepCase{"Pbsz", FtpTlsMode::Auto, FtpStep::Pbsz, replyOf(200, {"200 PBSZ=0"}),
                 Action::Send, "PROT P", FtpStep::Prot},
        StepCase{"ProtThenLogin", FtpTlsMode::Auto, FtpStep::Prot, replyOf(200, {"200 Ok."}),
                 Action::Send, "USER anonymous", FtpStep::User},
        StepCase{"ProtRefusedEvenInAuto", FtpTlsMode::Auto, FtpStep::Prot,
                 replyOf(536, {"536 Not here."}), Action::Quit, "536 Not here."},
        StepCase{"PbszRefused", FtpTlsMode::Require, FtpStep::Pbsz, replyOf(500, {"500 What?"}),
                 Action::Quit, "500 What?"}),
    [](const ::testing::TestParamInfo<StepCase> &param) { return std::string(param.param.name); });

TEST(TlsSteps, AfterTheHandshakeComesPbsz) {
    const FtpDecision decision = ftpAfterTlsHandshake();
    EXPECT_EQ(decision.command, QStringLiteral("PBSZ 0"));
    EXPECT_EQ(decision.next, FtpStep::Pbsz);
    // A reply while the handshake runs cannot be one.
    EXPECT_EQ(nextFtpStep(FtpStep::TlsHandshake, {}, replyOf(200, {"200 Hm."})).action,
              Action::End);
}

// ---- Certificates ----------------------------------------------------------------------

const TestCertificates &certificates() {
    return TestCertificates::shared();
}

QStringList tlsSiteArguments(Kind kind, const QStringList &more = {}) {
    return certificates().siteArguments(kind) + more;
}

enum class Trust { CaFile, PinOwn, PinOther, System };

struct CertificateCase {
    const char *name;
    Kind served;
    bool byName; // the site is named localhost instead of 127.0.0.1
    Trust trust;
    const char *refusal; // part of the refusal; nullptr: the session completes
};

void PrintTo(const CertificateCase &c, std::ostream *os) {
    *os << c.name;
}

FtpTlsOptions optionsFor(FtpTlsMode mode, Trust trust, Kind served) {
    FtpTlsOptions options;
    options.mode = mode;
    const auto pin = [](Kind kind) {
        return *parseTlsFingerprint(certificates().fingerprint(kind));
    };
    switch (trust) {
    case Trust::CaFile:
        options.caFile = certificates().caFile();
        break;
    case Trust::PinOwn:
        options.fingerprints = {pin(Kind::OtherHost), pin(served)};
        break;
    case Trust::PinOther:
        options.fingerprints = {pin(Kind::OtherHost)};
        break;
    case Trust::System:
        break;
    }
    return options;
}

class CertificateChecks : public ::testing::TestWithParam<std::tuple<CertificateCase, FtpTlsMode>> {
};

TEST_P(CertificateChecks, CompleteOrEndBeforeTheLoginSayingWhyAndHowToPin) {
    const auto &[c, mode] = GetParam();
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    FtpSite site(tlsSiteArguments(c.served));
    ASSERT_TRUE(site.isRunning());
    site.addFile(QStringLiteral("pub/mwup0101.exe"), "MZ");
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = c.byName ? QStringLiteral("localhost:%1").arg(site.port()) : site.hostName();
    client.HostDirName = QStringLiteral("/pub");
    client.LocalFileName = local.filePath(QStringLiteral("listing"));
    client.PassWord = QStringLiteral("secret@example.org");
    client.Tls = optionsFor(mode, c.trust, c.served);
    client.DirectoryAsync();
    ASSERT_TRUE(rec.waitDone());
    const QString log = site.log();
    EXPECT_TRUE(rec.traced(QStringLiteral("> AUTH TLS"))) << rec.trace.join('\n').toStdString();
    if (!c.refusal) {
        EXPECT_EQ(rec.error(), 0) << rec.errorAtDone.toStdString();
        EXPECT_TRUE(readAllOf(client.LocalFileName).contains("mwup0101.exe"));
        const QString how = c.trust == Trust::PinOwn ? QStringLiteral("matches the pinned")
                                                     : QStringLiteral("verified by its issuer");
        EXPECT_EQ(rec.trace.filter(QStringLiteral("! Encrypted with TLS")).size(), 1);
        EXPECT_EQ(rec.trace.filter(how).size(), 1) << rec.trace.join('\n').toStdString();
        EXPECT_TRUE(rec.traced(QStringLiteral("> PASS ********")));
        EXPECT_FALSE(rec.trace.join('\n').contains(QStringLiteral("secret@example.org")));
        return;
    }
    EXPECT_EQ(rec.error(), ftpErrTls) << rec.errorAtDone.toStdString();
    EXPECT_TRUE(rec.errorAtDone.contains(QLatin1String(c.refusal)))
        << rec.errorAtDone.toStdString();
    EXPECT_TRUE(rec.errorAtDone.contains(certificates().fingerprint(c.served)))
        << rec.errorAtDone.toStdString();
    EXPECT_TRUE(rec.errorAtDone.contains(QStringLiteral("tls_fingerprint")));
    EXPECT_FALSE(rec.trace.join('\n').contains(QStringLiteral("> USER")));
    EXPECT_FALSE(log.contains(QStringLiteral("logged in"))) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(client.LocalFileName));
}

const CertificateCase kCertificateCases[] = {
    {"IssuedForTheAddress", Kind::Address, false, Trust::CaFile, nullptr},
    {"IssuedForTheName", Kind::Name, true, Trust::CaFile, nullptr},
    {"SelfSignedPinned", Kind::SelfSigned, false, Trust::PinOwn, nullptr},
    {"IssuedAndPinned", Kind::Address, false, Trust::PinOwn, nullptr},
    {"Expired", Kind::Expired, false, Trust::CaFile, "it expired on 2020-01-02"},
    {"OtherHost", Kind::OtherHost, false, Trust::CaFile, "another host (other.invalid)"},
    {"NameOnTheAddress", Kind::Name, false, Trust::CaFile, "another host (localhost)"},
    {"SelfSigned", Kind::SelfSigned, false, Trust::CaFile, "self-signed"},
    {"UnknownIssuer", Kind::Address, false, Trust::System, "its issuer is unknown"},
    {"NotThePinned", Kind::Address, false, Trust::PinOther, "does not match the pinned"},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, CertificateChecks,
    ::testing::Combine(::testing::ValuesIn(kCertificateCases),
                       ::testing::Values(FtpTlsMode::Auto, FtpTlsMode::Require)),
    [](const ::testing::TestParamInfo<std::tuple<CertificateCase, FtpTlsMode>> &param) {
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) == FtpTlsMode::Auto ? "_auto" : "_require");
    });

// The CAs decide whom a session trusts: a CA file another user may have written is not
// read, and nothing is sent before the refusal.
TEST(CertificateChecks, ACaFileOthersMayWriteIsNotRead) {
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("ca.pem"));
    ASSERT_TRUE(QFile::copy(certificates().caFile(), copy));
    for (const QFile::Permissions mode :
         {QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther,
          QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup}) {
        ASSERT_TRUE(QFile::setPermissions(copy, mode | QFile::ReadGroup | QFile::ReadOther));
        FtpSite site(tlsSiteArguments(Kind::Address));
        ASSERT_TRUE(site.isRunning());
        TFtpClient client;
        FtpRecorder rec(client);
        client.HostName = site.hostName();
        client.HostDirName = QStringLiteral("/pub");
        client.LocalFileName = dir.filePath(QStringLiteral("listing"));
        client.Tls.mode = FtpTlsMode::Require;
        client.Tls.caFile = copy;
        client.DirectoryAsync();
        ASSERT_TRUE(rec.waitDone());
        EXPECT_NE(rec.error(), 0);
        EXPECT_TRUE(rec.errorAtDone.contains(QStringLiteral("tls_ca_file")))
            << rec.errorAtDone.toStdString();
        EXPECT_TRUE(rec.errorAtDone.contains(QStringLiteral("may be changed by")))
            << rec.errorAtDone.toStdString();
        EXPECT_FALSE(rec.trace.join('\n').contains(QStringLiteral("> USER")));
        EXPECT_FALSE(QFileInfo::exists(client.LocalFileName));
    }
}

// ---- vsftpd, its defaults for TLS ------------------------------------------------------

// Shuts down this process's TCP connections to 127.0.0.1 other than the one to controlPort:
// the data connection breaks off as if the network had cut it.
int cutDataConnections(quint16 controlPort) {
    int cut = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
            continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 ||
            peer.sin_family != AF_INET || ntohl(peer.sin_addr.s_addr) != INADDR_LOOPBACK ||
            ntohs(peer.sin_port) == controlPort)
            continue;
        if (::shutdown(fd, SHUT_RDWR) == 0)
            ++cut;
    }
    return cut;
}

struct VsftpdTlsCase {
    const char *name;
    VsftpdSite::Modes modes;
    bool passive;
};

class VsftpdTls : public ::testing::TestWithParam<VsftpdTlsCase> {
protected:
    void SetUp() override {
        if (const QString reason = VsftpdSite::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
        site = std::make_unique<VsftpdSite>(
            GetParam().modes, VsftpdSite::Tls{certificates().certificateFile(Kind::Address),
                                              certificates().keyFile(Kind::Address)});
        ASSERT_TRUE(site->isRunning()) << site->startError().toStdString();
    }
    void setUp(TFtpClient &client) {
        client.HostName = site->hostName();
        client.Passive = GetParam().passive;
        client.Timeout = 10;
        client.Tls.mode = FtpTlsMode::Require;
        client.Tls.caFile = certificates().caFile();
    }
    std::unique_ptr<VsftpdSite> site;
    QTemporaryDir local;
};

TEST_P(VsftpdTls, ListsDownloadsAndResumesAfterACutDataConnection) {
    // More than the loopback's socket buffers hold, so that the server is still sending when
    // the connection is cut.
    const QByteArray content = randomBytes(32 * 1024 * 1024 + 5);
    site->addFile(QStringLiteral("mwup0104.exe"), content);
    {
        TFtpClient client;
        FtpRecorder rec(client);
        setUp(client);
        client.LocalFileName = local.filePath(QStringLiteral("listing"));
        client.DirectoryAsync();
        ASSERT_TRUE(rec.waitDone());
        ASSERT_EQ(rec.error(), 0) << rec.errorAtDone.toStdString() << "\n"
                                  << rec.trace.join('\n').toStdString();
        EXPECT_TRUE(readAllOf(client.LocalFileName).contains("mwup0104.exe"));
        for (const char *step : {"> AUTH TLS", "> PBSZ 0", "> PROT P"})
            EXPECT_LT(rec.trace.indexOf(QLatin1String(step)),
                      rec.trace.indexOf(QStringLiteral("> USER anonymous")));
    }
    // The download breaks off once its first bytes are in, and continues with REST.
    const QString path = local.filePath(QStringLiteral("update"));
    const quint16 controlPort = site->hostName().section(u':', 1).toUShort();
    {
        TFtpClient client;
        FtpRecorder rec(client);
        setUp(client);
        client.HostFileName = QStringLiteral("mwup0104.exe");
        client.LocalFileName = path;
        bool cut = false;
        client.OnProgress = [&](qint64 count, bool &) {
            if (!cut && count >= 512 * 1024)
                cut = cutDataConnections(controlPort) > 0;
        };
        client.ReceiveAsync();
        ASSERT_TRUE(rec.waitDone());
        ASSERT_TRUE(cut);
        EXPECT_NE(rec.error(), 0) << rec.trace.join('\n').toStdString();
    }
    const qint64 partial = QFileInfo(path).size();
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, content.size());
    TFtpClient client;
    FtpRecorder rec(client);
    setUp(client);
    client.HostFileName = QStringLiteral("mwup0104.exe");
    client.LocalFileName = path;
    client.RestartAt = partial;
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), 0) << rec.errorAtDone.toStdString() << "\n"
                              << rec.trace.join('\n').toStdString();
    EXPECT_TRUE(rec.traced(QStringLiteral("> REST %1").arg(partial)));
    EXPECT_TRUE(readAllOf(path) == content);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VsftpdTls,
    ::testing::Values(VsftpdTlsCase{"Passive", VsftpdSite::Modes::PassiveOnly, true},
                      VsftpdTlsCase{"Active", VsftpdSite::Modes::ActiveOnly, false}),
    [](const ::testing::TestParamInfo<VsftpdTlsCase> &param) {
        return std::string(param.param.name);
    });

// ---- Servers that break the TLS steps --------------------------------------------------

struct BrokenCase {
    const char *name;
    FtpTlsMode mode;
    std::function<void(ScriptedFtpServer &)> script;
    quint16 error;
    const char *errorPart;
};

void PrintTo(const BrokenCase &c, std::ostream *os) {
    *os << c.name;
}

class BrokenTls : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTls, EndsBeforeTheLoginAndSavesNothing) {
    const BrokenCase &c = GetParam();
    ScriptedFtpServer server;
    c.script(server);
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = local.filePath(QStringLiteral("update"));
    client.Timeout = 5;
    client.Tls.mode = c.mode;
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), c.error) << rec.errorAtDone.toStdString();
    EXPECT_TRUE(rec.errorAtDone.contains(QLatin1String(c.errorPart)))
        << rec.errorAtDone.toStdString();
    EXPECT_FALSE(server.commands().join('\n').contains(QStringLiteral("USER")))
        << server.commands().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(client.LocalFileName));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTls,
    ::testing::Values(
        BrokenCase{"GarbageAfterAuthTls", FtpTlsMode::Auto,
                   [](ScriptedFtpServer &server) {
                       server.replies["FEAT"] = "211-Features:\r\n AUTH TLS\r\n211 End\r\n";
                       server.replies["AUTH"] = ScriptedFtpServer::Reply(
                           QList<QByteArray>{"234 Go ahead.\r\n", "this is not TLS at all\r\n"});
                   },
                   ftpErrTls, "TLS handshake failed"},
        BrokenCase{"ClearBytesBehindThe234", FtpTlsMode::Auto,
                   [](ScriptedFtpServer &server) {
                       server.replies["FEAT"] = "211-Features:\r\n AUTH TLS\r\n211 End\r\n";
                       server.replies["AUTH"] = "234 Go ahead.\r\n230 Injected.\r\n";
                   },
                   ftpErrProtocol, "after its reply to AUTH TLS"},
        BrokenCase{"AuthTlsStrippedUnderRequire", FtpTlsMode::Require,
                   [](ScriptedFtpServer &server) {
                       server.replies["FEAT"] = "211-Features:\r\n EPSV\r\n UTF8\r\n211 End\r\n";
                   },
                   ftpErrTls, "ftp_tls = require"},
        BrokenCase{"AuthTlsRefusedUnderRequire", FtpTlsMode::Require,
                   [](ScriptedFtpServer &server) {
                       server.replies["FEAT"] = "211-Features:\r\n AUTH TLS\r\n211 End\r\n";
                       server.replies["AUTH"] = "431 Not now.\r\n";
                   },
                   ftpErrTls, "431 Not now."}),
    [](const ::testing::TestParamInfo<BrokenCase> &param) {
        return std::string(param.param.name);
    });

TEST(BrokenTls, ProtRefusedEndsBeforeTheLogin) {
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    FtpSite site(tlsSiteArguments(Kind::Address, {QStringLiteral("--refuse-prot")}));
    ASSERT_TRUE(site.isRunning());
    site.addFile(QStringLiteral("mwup0101.exe"), "MZ");
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = site.hostName();
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = local.filePath(QStringLiteral("update"));
    client.Tls.mode = FtpTlsMode::Auto;
    client.Tls.caFile = certificates().caFile();
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), ftpErrTls);
    EXPECT_TRUE(rec.errorAtDone.contains(QStringLiteral("536 PROT refused")))
        << rec.errorAtDone.toStdString();
    EXPECT_FALSE(site.log().contains(QStringLiteral("logged in")));
    EXPECT_FALSE(QFileInfo::exists(client.LocalFileName));
}

// ---- A session in the clear --------------------------------------------------------------

bool tlsLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libssl.so");
}

// The default mode against a server without TLS: the session goes on in the clear without
// the TLS library ever being loaded (it costs some 4 MiB of memory).
TEST(ClearSession, AutoAgainstAServerWithoutTlsNeverLoadsTheTlsLibrary) {
    if (tlsLibraryMapped())
        GTEST_SKIP() << "an earlier test in this process loaded the TLS library";
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    site.addFile(QStringLiteral("pub/mwup0101.exe"), "MZ");
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = site.hostName();
    client.HostDirName = QStringLiteral("/pub");
    client.LocalFileName = local.filePath(QStringLiteral("listing"));
    client.Tls.mode = FtpTlsMode::Auto;
    client.DirectoryAsync();
    ASSERT_TRUE(rec.waitDone());
    ASSERT_EQ(rec.error(), 0) << rec.errorAtDone.toStdString();
    EXPECT_TRUE(rec.traced(QStringLiteral("> FEAT")));
    EXPECT_FALSE(tlsLibraryMapped());
}

} // namespace
