// A name from a server listing travels byte for byte: into the row, into the RETR command
// and into the local file's name.

#include "common/Text8.h"
#include "ftp/ListingParser.h"
#include "ftp/TFtpClient.h"
#include "tests/ftp/FtpRecorder.h"
#include "tests/support/ScriptedFtpServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(EightBitNames, RoundTripFromListingToCommandAndLocalFile) {
    const QByteArray name("Caf\xe9-\xff.exe");
    const QStringList rows =
        listingRows(splitListingText("-rw-r--r-- 1 ftp ftp 7 Jan 5 2024 " + name + "\r\n"));
    ASSERT_EQ(rows.size(), 1);
    const QString chosen = readListingRow(rows[0]).fileName;
    EXPECT_EQ(toBytes8(chosen), name);

    ScriptedFtpServer server;
    server.payload = "content";
    QTemporaryDir dir;
    TFtpClient client;
    FtpRecorder recorder(client);
    client.HostName = server.hostName();
    client.HostFileName = chosen;
    client.LocalFileName = dir.path() + u'/' + chosen;
    client.ReceiveAsync();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.error(), 0);

    EXPECT_TRUE(server.commands().contains(QStringLiteral("RETR ") + fromBytes8(name)));
    struct stat st {};
    const QByteArray localName = QFile::encodeName(dir.path()) + '/' + name;
    ASSERT_EQ(::stat(localName.constData(), &st), 0);
    EXPECT_EQ(st.st_size, 7);
    ::unlink(localName.constData()); // Qt's own clean-up re-encodes the name and would miss it
}

} // namespace
