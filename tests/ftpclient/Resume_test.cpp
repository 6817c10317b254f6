// A resumed download: REST right before RETR, and the local file continued at the offset,
// never created afresh and never reached through a symbolic link.
#include "tests/support/FtpRecorder.h"
#include "tests/support/ScriptedFtpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

enum class Local { Partial, Missing, Shorter, SymbolicLink };

struct RestartCase {
    const char *name;
    Local local;
    const char *restReply;
    quint16 error;
    const char *errorPart; // of ErrorMessage ("" none)
};

class RestartAt : public ::testing::TestWithParam<RestartCase> {};

constexpr qint64 kOffset = 1000;

TEST_P(RestartAt, ContinuesTheLocalFile) {
    const RestartCase &c = GetParam();
    QByteArray content;
    for (int i = 0; content.size() < 5000; ++i)
        content += QByteArray::number(i) + ' ';
    ScriptedFtpServer server;
    server.files["mwup0101.exe"] = content;
    server.replies["REST"] = c.restReply;
    QTemporaryDir local;
    const QString path = local.filePath(QStringLiteral("out"));
    const QString target = local.filePath(QStringLiteral("target"));
    // What stands at the local name before: the first bytes and more that did not count
    // (cut off when the download continues), too few bytes, or a link to another file.
    QByteArray before;
    if (c.local == Local::Partial || c.local == Local::Shorter) {
        before = c.local == Local::Partial ? content.left(kOffset) + "not counted" : "short";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    } else if (c.local == Local::SymbolicLink) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.left(2 * kOffset));
        ASSERT_TRUE(QFile::link(target, path));
    }

    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = server.hostName();
    client.HostFileName = QStringLiteral("mwup0101.exe");
    client.LocalFileName = path;
    client.RestartAt = kOffset;
    client.Timeout = 5;
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(rec.error(), c.error) << rec.errorAtDone.toStdString();
    EXPECT_TRUE(rec.errorAtDone.contains(QString::fromLatin1(c.errorPart)))
        << rec.errorAtDone.toStdString();
    const QStringList commands = server.commands();
    const qsizetype rest = commands.indexOf(QStringLiteral("REST %1").arg(kOffset));
    ASSERT_GE(rest, 0) << commands.join('\n').toStdString();
    EXPECT_LT(commands.indexOf(QStringLiteral("TYPE I")), rest);
    if (c.error == 0) {
        EXPECT_EQ(commands.value(rest + 1), QStringLiteral("RETR mwup0101.exe"));
        EXPECT_EQ(readAllOf(path), content);
        ASSERT_FALSE(rec.progress.isEmpty());
        EXPECT_GT(rec.progress.first(), kOffset);
        EXPECT_EQ(rec.progress.last(), content.size());
        return;
    }
    // Nothing was written: the file is as it was, or still missing.
    EXPECT_TRUE(rec.progress.isEmpty());
    EXPECT_EQ(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), c.local != Local::Missing);
    if (c.local == Local::SymbolicLink) {
        EXPECT_EQ(readAllOf(target), content.left(2 * kOffset));
    } else if (c.local != Local::Missing) {
        EXPECT_EQ(readAllOf(path), before);
    }
}

const char *const k350 = "350 Restarting at 1000.\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartAt,
    ::testing::Values(RestartCase{"Continued", Local::Partial, k350, 0, ""},
                      RestartCase{"RestRefused", Local::Partial, "502 REST not implemented.\r\n",
                                  502, "502 REST not implemented."},
                      RestartCase{"NoLocalFile", Local::Missing, k350, ftpErrLocalFile,
                                  "Cannot continue"},
                      RestartCase{"LocalFileTooShort", Local::Shorter, k350, ftpErrLocalFile,
                                  "holds 5 bytes, not 1000"},
                      RestartCase{"SymbolicLinkNotFollowed", Local::SymbolicLink, k350,
                                  ftpErrLocalFile, "Cannot continue"}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace

namespace {

// A server that cuts a transfer may answer 426 before its last bytes are read: the request
// still fails with the server's reply, and every byte the server sent counts, so a resume
// asks for what is really missing. In both data modes.
TEST(CutTransfer, CountsTheBytesSentBeforeAnEarlyFailureReply) {
    const QByteArray content(8000, 'u');
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        ScriptedFtpServer server;
        server.files["mwup0101.exe"] = content;
        server.cutTransfers = 1;
        server.cutAfter = 3000;
        server.cutReplyFirst = true;
        QTemporaryDir local;
        TFtpClient client;
        FtpRecorder rec(client);
        client.HostName = server.hostName();
        client.Passive = passive;
        client.HostFileName = QStringLiteral("mwup0101.exe");
        client.LocalFileName = local.filePath(QStringLiteral("out"));
        client.Timeout = 5;
        client.ReceiveAsync();
        ASSERT_TRUE(rec.waitDone());
        EXPECT_EQ(rec.error(), 426) << rec.errorAtDone.toStdString();
        ASSERT_FALSE(rec.progress.isEmpty());
        EXPECT_EQ(rec.progress.last(), 3000);
    }
}

} // namespace
