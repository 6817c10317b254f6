// A name from a server listing travels byte for byte: from the listing into the row, into the
// RETR command and into the local file's name, whatever its encoding; the row shows it
// readable.

#include "common/core/Text8.h"
#include "ftp/ListingParser.h"
#include "ftpclient/TFtpClient.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/ScriptedFtpServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct NameCase {
    const char *label;
    QByteArray name;   // as the server lists it
    const char *shown; // the row's name as the user reads it, in UTF-8
    bool featuresUtf8; // the server's FEAT lists UTF8
};

class EightBitNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EightBitNames, RoundTripFromListingToCommandAndLocalFile) {
    const NameCase &c = GetParam();
    ScriptedFtpServer server;
    if (c.featuresUtf8) {
        server.replies["FEAT"] = "211-Features:\r\n EPSV\r\n UTF8\r\n211 End\r\n";
        server.replies["OPTS"] = "200 Always in UTF8 mode.\r\n";
    }
    QTemporaryDir dir;
    TFtpClient client;
    client.HostName = server.hostName();

    server.payload = "-rw-r--r-- 1 ftp ftp 7 Jan 5 2024 notes.txt\r\n"
                     "-rw-r--r-- 1 ftp ftp 7 Jan 5 2024 " +
                     c.name + "\r\n";
    client.LocalFileName = dir.filePath(kListingFileName);
    {
        FtpRecorder listing(client);
        client.DirectoryAsync();
        ASSERT_TRUE(listing.waitDone());
        ASSERT_EQ(listing.error(), 0);
    }
    const std::optional<QStringList> lines = consumeListingFile(client.LocalFileName);
    ASSERT_TRUE(lines);
    const QList<ListingRow> rows = listingRows(*lines);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].text.startsWith(QString::fromUtf8(c.shown) + u' ')) << c.label;
    const QString chosen = rows[0].fileName;
    EXPECT_EQ(toBytes8(chosen), c.name);

    server.payload = "content";
    FtpRecorder download(client);
    client.HostFileName = chosen;
    client.LocalFileName = dir.path() + u'/' + chosen;
    client.ReceiveAsync();
    ASSERT_TRUE(download.waitDone());
    EXPECT_EQ(download.error(), 0);

    const QStringList commands = server.commands();
    EXPECT_EQ(commands.count(QStringLiteral("FEAT")), 2);
    EXPECT_EQ(commands.count(QStringLiteral("OPTS UTF8 ON")), c.featuresUtf8 ? 2 : 0);
    EXPECT_TRUE(commands.contains(QStringLiteral("RETR ") + fromBytes8(c.name)));
    struct stat st {};
    const QByteArray localName = QFile::encodeName(dir.path()) + '/' + c.name;
    ASSERT_EQ(::stat(localName.constData(), &st), 0);
    EXPECT_EQ(st.st_size, 7);
    ::unlink(localName.constData()); // Qt's own clean-up re-encodes the name and would miss it
}

INSTANTIATE_TEST_SUITE_P(
    Names, EightBitNames,
    ::testing::Values(NameCase{"Latin1", "Caf\xe9-\xff.exe", "Café-ÿ.exe", false},
                      NameCase{"Utf8",
                               "Gr\xc3\xb6\xc3\x9f"
                               "e-\xc3\x9c"
                               "bung.exe",
                               "Größe-Übung.exe", true},
                      NameCase{"Utf8FromAServerWithoutFeatures", "\xc3\xa9t\xc3\xa9.exe", "été.exe",
                               false},
                      NameCase{"Spaces", "my  new update.exe", "my  new update.exe", true}),
    [](const auto &testCase) { return std::string(testCase.param.label); });

} // namespace
