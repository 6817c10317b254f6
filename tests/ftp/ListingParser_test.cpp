#include "common/MwError.h"
#include "common/Text8.h"
#include "common/UpdatePaths.h"
#include "ftp/ListingParser.h"

#include "tests/support/QtPrinters.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString line(const char *text) {
    return QString::fromLatin1(text);
}

struct RowCase {
    const char *line;
    const char *row; // nullptr: not an update line
};

class ListingRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ListingRowTest, PicksUpdateLinesAndPadsTheirColumns) {
    const RowCase &c = GetParam();
    const QStringList rows = listingRows({line(c.line)});
    if (!c.row) {
        EXPECT_TRUE(rows.isEmpty());
        return;
    }
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], line(c.row));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ListingRowTest,
    ::testing::Values(
        RowCase{"-rw-r--r--   1 ftp  ftp   1234567 Jan  5  2024 UPDATE.EXE",
                "UPDATE.EXE   1234567"},
        RowCase{"-rw-r--r-- 1 ftp ftp 123456 Jan 5 12:00 upd.exe", "upd.exe       123456"},
        RowCase{"-rw-r--r-- 1 ftp ftp 123456789 Jan 5 2024 fifteen-chars.exe",
                "fifteen-chars.exe 123456789"},
        RowCase{"-rw-r--r-- 1 ftp ftp 42 Jan 5 2024 Setup.ExE", "Setup.ExE         42"},
        RowCase{"fix.exe", "                    "},
        RowCase{"-rw-r--r-- 1 ftp ftp 9 Jan 5 2024 two words.exe", "two"
                                                                   "                9"},
        RowCase{"lrwxrwxrwx 1 ftp ftp 9 Jan 5 2024 new.exe -> old.exe", "new.exe            9"},
        RowCase{"drwxr-xr-x 2 ftp ftp 4096 Jan 5 2024 dir.exe", "dir.exe         4096"},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 readme.txt", nullptr},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 tool.exe.bak", nullptr},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 fix.exe ", nullptr},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 fix.exe\t", nullptr},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 a.exe\\b", nullptr},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 c:exe", nullptr}));

TEST(ListingText, EndsLinesAtCrLfLfOrCrAndStopsAtNul) {
    static const char raw[] = "a\r\nb\nc\rd\r\n\r\ne\0f\ng";
    const QByteArray data(raw, sizeof raw - 1);
    EXPECT_EQ(splitListingText(data), (QStringList{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(splitListingText("x\n"), QStringList{"x"});
    EXPECT_EQ(splitListingText("x"), QStringList{"x"});
    // 8-bit names come through byte for byte.
    EXPECT_EQ(toBytes8(splitListingText("caf\xe9.exe")[0]), QByteArray("caf\xe9.exe"));
}

class ParseListingTest : public ::testing::Test {
protected:
    void SetUp() override { QDir::setCurrent(dir.path()); }
    void TearDown() override { QDir::setCurrent(previous); }
    void writeListing(const QByteArray &data) {
        QFile f(kListingFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QString previous = QDir::currentPath();
    QTemporaryDir dir;
};

TEST_F(ParseListingTest, FillsRowsInFileOrderAndConsumesTheFile) {
    writeListing("-rw-r--r-- 1 ftp ftp 20 Jan 5 2024 b.exe\r\n"
                 "-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 notes.txt\r"
                 "-rw-r--r-- 1 ftp ftp 30 Jan 5 2024 A.EXE\n");
    QStringList target{"stale"};
    ParseListing(target);
    EXPECT_EQ(target, (QStringList{"b.exe             20", "A.EXE             30"}));
    EXPECT_FALSE(QFile::exists(kListingFileName));
}

TEST_F(ParseListingTest, ClearsTheTargetWhenThereIsNothingToParse) {
    QStringList target{"stale"};
    ParseListing(target); // no file
    EXPECT_TRUE(target.isEmpty());

    writeListing("-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 notes.txt\n");
    target = {"stale"};
    ParseListing(target);
    EXPECT_TRUE(target.isEmpty());
    EXPECT_FALSE(QFile::exists(kListingFileName));
}

TEST_F(ParseListingTest, ALargerFileIsNotReadButDeleted) {
    writeListing(QByteArray(kMaxListingBytes + 1, '\n'));
    QStringList target{"stale"};
    EXPECT_THROW(ParseListing(target), MwError);
    EXPECT_FALSE(QFile::exists(kListingFileName));

    writeListing(QByteArray(kMaxListingBytes - 6, ' ') + "\nx.exe");
    ParseListing(target);
    EXPECT_EQ(target, QStringList{"            " + QString(8, u' ')});
}

struct ReadBackCase {
    const char *row;
    const char *name;
    qint32 size;
};

TEST(ReadListingRow, GivesTheNameAndASignedThirtyTwoBitSize) {
    const ReadBackCase cases[] = {
        {"setup.exe    1234567", "setup.exe", 1234567},
        {"upd.exe       123456", "upd.exe", 123456},
        {"fifteen-chars.exe 123456789", "fifteen-chars.exe", 123456789},
        {"big.exe   2147483647", "big.exe", 2147483647},
        {"huge.exe  2147483648", "huge.exe", 0},
        {"odd.exe        12x", "odd.exe", 0},
        {"nosize.exe          ", "nosize.exe", 0},
        {"                    ", "", 0},
        {"neg.exe          -12", "neg.exe", -12},
    };
    for (const ReadBackCase &c : cases) {
        const ListingRowParts parts = readListingRow(QString::fromLatin1(c.row));
        EXPECT_EQ(parts.fileName, QString::fromLatin1(c.name)) << c.row;
        EXPECT_EQ(parts.size, c.size) << c.row;
    }
}

TEST(UpdateFilePath, AcceptsOnlyPlainFileNames) {
    EXPECT_EQ(updateFilePath(QStringLiteral("setup.exe")),
              updatesDirectory() + QStringLiteral("/setup.exe"));
    EXPECT_EQ(updateFilePath(QString::fromLatin1("caf\xe9 1.exe")),
              updatesDirectory() + QString::fromLatin1("/caf\xe9 1.exe"));
    for (const QString &bad :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x.exe"),
          QStringLiteral("a/b.exe"), QStringLiteral("a\\b.exe"), QString::fromLatin1("a\0b", 3),
          QStringLiteral("a\tb.exe"), QStringLiteral("a\nb.exe"), QString::fromLatin1("a\x7f")})
        EXPECT_FALSE(updateFilePath(bad).has_value()) << bad.toStdString();
}

} // namespace
