/*
 * Follows a listing from its raw bytes to the rows a user picks from, and a picked name on to its
 * local path. The bytes are split into lines that keep one character per byte; lines for .exe
 * names become rows with a readable text, the name as sent and a size. toBytes8 turns such a name
 * back into bytes, which is how the tests prove nothing was lost. ParseListing does the same work
 * on a file in the current directory and deletes it, so its fixture first moves the process into a
 * temporary directory.
 */
#include "common/core/MwError.h"
#include "common/core/Text8.h"
#include "common/core/UpdatePaths.h"
#include "ftp/ListingParser.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Latin-1 maps each byte to the character of the same value, so \xe9 becomes U+00E9 and \xc3\xbc
// stays two characters. Decoding as UTF-8 here would replace invalid bytes such as \xff and lose
// the server's name.
QString line(const char *text) {
    return QString::fromLatin1(text);
}

// For a line that gives no row, name and size are not looked at.
struct RowCase {
    const char *line; // the listing line's bytes
    const char *text; // the row the user sees, in UTF-8; nullptr: not an update line
    const char *name; // the name's bytes, as RETR sends them
    qint64 size;
};

class ListingRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ListingRowTest, PicksUpdateLinesKeepsTheirNamesAndPadsTheColumns) {
    const RowCase &c = GetParam();
    const QList<ListingRow> rows = listingRows({line(c.line)});
    // This return also keeps the null name and text away from the comparisons below.
    if (!c.text) {
        EXPECT_TRUE(rows.isEmpty());
        return;
    }
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(toBytes8(rows[0].fileName), QByteArray(c.name));
    EXPECT_EQ(rows[0].size, c.size);
}

// The name is padded to 11 visible characters, then come a space and the size right-aligned in 8.
// UPDATE.EXE has 10 characters, so 1 + 1 + 1 = 3 spaces precede its 7 digits and the row is 20
// wide. Longer values are not cut: the 17 characters of fifteen-chars.exe and 9 digits give 27. A
// combining accent takes no width, so Cafe\xcc\x81.exe counts as 8 and gets 3 + 1 + 7 = 11 spaces.
// A bare "fix.exe" has no columns to read and yields 20 blanks, an empty name and size 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListingRowTest,
    ::testing::Values(
        RowCase{"-rw-r--r--   1 ftp  ftp   1234567 Jan  5  2024 UPDATE.EXE", "UPDATE.EXE   1234567",
                "UPDATE.EXE", 1234567},
        RowCase{"-rw-r--r-- 1 ftp ftp 123456 Jan 5 12:00 upd.exe", "upd.exe       123456",
                "upd.exe", 123456},
        RowCase{"-rw-r--r-- 1 ftp ftp 123456789 Jan 5 2024 fifteen-chars.exe",
                "fifteen-chars.exe 123456789", "fifteen-chars.exe", 123456789},
        RowCase{"-rw-r--r-- 1 ftp ftp 42 Jan 5 2024 Setup.ExE", "Setup.ExE         42", "Setup.ExE",
                42},
        RowCase{"fix.exe", "                    ", "", 0},
        // The name is the rest of the line: spaces inside it are kept.
        RowCase{"-rw-r--r-- 1 ftp ftp 9 Jan 5 2024 two words.exe", "two words.exe        9",
                "two words.exe", 9},
        RowCase{"-rw-r--r-- 1 ftp ftp 9 Jan 5 2024   my  update.exe", "my  update.exe        9",
                "my  update.exe", 9},
        RowCase{"lrwxrwxrwx 1 ftp ftp 9 Jan 5 2024 new.exe -> old.exe", "new.exe            9",
                "new.exe", 9},
        RowCase{"lrwxrwxrwx 1 ftp ftp 9 Jan 5 2024 new one.exe -> old.exe", "new one.exe        9",
                "new one.exe", 9},
        RowCase{"drwxr-xr-x 2 ftp ftp 4096 Jan 5 2024 dir.exe", "dir.exe         4096", "dir.exe",
                4096},
        // Valid UTF-8 is shown decoded and padded by the characters it shows; anything else
        // as Latin-1. The name stays the server's bytes.
        RowCase{"-rw-r--r-- 1 ftp ftp 12 Jan 5 2024 Gr\xc3\xbc\xc3\x9f"
                "e.exe",
                "Grüße.exe         12",
                "Gr\xc3\xbc\xc3\x9f"
                "e.exe",
                12},
        RowCase{"-rw-r--r-- 1 ftp ftp 1234 Jan 5 2024 Gr\xc3\xb6\xc3\x9f"
                "e-\xc3\x9c"
                "bung.exe",
                "Größe-Übung.exe     1234",
                "Gr\xc3\xb6\xc3\x9f"
                "e-\xc3\x9c"
                "bung.exe",
                1234},
        RowCase{"-rw-r--r-- 1 ftp ftp 7 Jan 5 2024 Cafe\xcc\x81.exe", // e and a combining acute
                "Cafe\xcc\x81.exe"
                "           7",
                "Cafe\xcc\x81.exe", 7},
        RowCase{"-rw-r--r-- 1 ftp ftp 7 Jan 5 2024 caf\xe9 \xff.exe", "café ÿ.exe         7",
                "caf\xe9 \xff.exe", 7},
        RowCase{"-rw-r--r-- 1 ftp ftp 7 Jan 5 2024 \xc3\xa9\xe9.exe", // UTF-8, then not
                "Ã©é.exe            7", "\xc3\xa9\xe9.exe", 7},
        RowCase{"-rw-r--r-- 1 ftp ftp 7 Jan 5 2024 \xc0\xaf.exe", // an overlong "/"
                "À¯.exe             7", "\xc0\xaf.exe", 7},
        // The size column as a 64-bit decimal, 0 (no usable size) when it is not one above 0.
        RowCase{"-rw-r--r-- 1 ftp ftp 2147483647 Jan 5 2024 big.exe", "big.exe     2147483647",
                "big.exe", 2147483647},
        RowCase{"-rw-r--r-- 1 ftp ftp 2147483648 Jan 5 2024 huge.exe", "huge.exe    2147483648",
                "huge.exe", 2147483648},
        RowCase{"-rw-r--r-- 1 ftp ftp 8589934592 Jan 5 2024 huger.exe", "huger.exe   8589934592",
                "huger.exe", 8589934592},
        RowCase{"-rw-r--r-- 1 ftp ftp 12x Jan 5 2024 odd.exe", "odd.exe          12x", "odd.exe",
                0},
        RowCase{"-rw-r--r-- 1 ftp ftp -5 Jan 5 2024 neg.exe", "neg.exe           -5", "neg.exe", 0},
        RowCase{"-rw-r--r-- 1 ftp ftp 0 Jan 5 2024 nil.exe", "nil.exe            0", "nil.exe", 0},
        // A format character would turn the row around: it shows as U+FFFD.
        RowCase{"-rw-r--r-- 1 ftp ftp 28 Jan 5 2024 invoice\xe2\x80\xaegpj.exe",
                "invoice\xef\xbf\xbdgpj.exe       28", "invoice\xe2\x80\xaegpj.exe", 28},
        // Not update lines.
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 readme.txt", nullptr, nullptr, 0},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 tool.exe.bak", nullptr, nullptr, 0},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 fix.exe ", nullptr, nullptr, 0},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 fix.exe\t", nullptr, nullptr, 0},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 a.exe\\b", nullptr, nullptr, 0},
        RowCase{"-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 c:exe", nullptr, nullptr, 0}));

TEST(ListingText, EndsLinesAtCrLfLfOrCrAndStopsAtNul) {
    static const char raw[] = "a\r\nb\nc\rd\r\n\r\ne\0f\ng";
    // The length is passed because a plain char pointer would end at the embedded NUL; the 1 taken
    // off is the literal's own terminator.
    const QByteArray data(raw, sizeof raw - 1);
    // CR LF counts as one break, so no empty line follows "a". The second CR LF after "d" does
    // give one, and "f" and "g" lie behind the NUL and are dropped.
    EXPECT_EQ(splitListingText(data), (QStringList{"a", "b", "c", "d", "", "e"}));
    // A final line break ends the last line and does not open an empty one.
    EXPECT_EQ(splitListingText("x\n"), QStringList{"x"});
    EXPECT_EQ(splitListingText("x"), QStringList{"x"});
    // 8-bit names come through byte for byte.
    EXPECT_EQ(toBytes8(splitListingText("caf\xe9.exe")[0]), QByteArray("caf\xe9.exe"));
}

// A listing the list cannot show whole is an error that names the line, not rows lost.
TEST(ListingText, ANulOrALineWithoutANameIsAnErrorNamingTheLine) {
    const QByteArray good = "-rw-r--r-- 1 ftp ftp 9 Jan 5 2024 a.exe\n";
    struct Case {
        QByteArray data;
        const char *expected; // part of the error
    };
    // Lines are counted from 1. The explicit lengths carry the bytes from the NUL onwards into the
    // array. The last case lacks the size column, so the fields move up by one and none is left
    // for the name.
    const Case cases[] = {
        {good + good + QByteArray("-rw-r--r-- 1 ftp ftp 9 Jan 5 2024 b\0.exe\n", 40) + good,
         "Line 3 of the listing holds a NUL byte"},
        {QByteArray("\0", 1) + good, "Line 1 of the listing holds a NUL byte"},
        {good + "-rw-r--r-- 1 ftp ftp Jan 5 2024 c.exe\n",
         "Line 2 of the listing is not a listing line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        try {
            (void)checkedListingLines(c.data);
            // Reached only when nothing was thrown, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const MwError &error) {
            EXPECT_TRUE(error.message().startsWith(QLatin1String(c.expected)))
                << error.message().toStdString();
        }
    }
    EXPECT_EQ(checkedListingLines(good + good).size(), 2);
}

// The member previous is set during construction, before SetUp changes the directory. TearDown
// runs before the members are destroyed, so the process has left dir by the time it is deleted.
class ParseListingTest : public ::testing::Test {
protected:
    void SetUp() override { QDir::setCurrent(dir.path()); }
    void TearDown() override { QDir::setCurrent(previous); }
    // The file name is relative and lands in the temporary directory. The file object closes on
    // return, so the data is written out before the parser opens it.
    void writeListing(const QByteArray &data) {
        QFile f(kListingFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QString previous = QDir::currentPath();
    QTemporaryDir dir;
};

TEST_F(ParseListingTest, FillsRowsInFileOrderAndConsumesTheFile) {
    // The three lines end in CR LF, CR and LF. The order b.exe, A.EXE also shows that rows are not
    // sorted.
    writeListing("-rw-r--r-- 1 ftp ftp 20 Jan 5 2024 b.exe\r\n"
                 "-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 notes.txt\r"
                 "-rw-r--r-- 1 ftp ftp 30 Jan 5 2024 A.EXE\n");
    // A row left from before must vanish: the target is replaced, not appended to.
    QList<ListingRow> target{ListingRow{QStringLiteral("stale"), QString(), 0}};
    ParseListing(target);
    EXPECT_EQ(rowTexts(target), (QStringList{"b.exe             20", "A.EXE             30"}));
    EXPECT_FALSE(QFile::exists(kListingFileName));
}

TEST_F(ParseListingTest, ClearsTheTargetWhenThereIsNothingToParse) {
    QList<ListingRow> target{ListingRow{QStringLiteral("stale"), QString(), 0}};
    // A missing file is no error here; it counts as an empty listing.
    ParseListing(target); // no file
    EXPECT_TRUE(target.isEmpty());

    writeListing("-rw-r--r-- 1 ftp ftp 10 Jan 5 2024 notes.txt\n");
    target = {ListingRow{QStringLiteral("stale"), QString(), 0}};
    ParseListing(target);
    EXPECT_TRUE(target.isEmpty());
    EXPECT_FALSE(QFile::exists(kListingFileName));
}

TEST_F(ParseListingTest, ALargerFileIsNotReadButDeleted) {
    // One byte above the limit is enough to be refused. The file is gone even though the call
    // throws, so a later call does not meet it again.
    writeListing(QByteArray(kMaxListingBytes + 1, '\n'));
    QList<ListingRow> target{ListingRow{QStringLiteral("stale"), QString(), 0}};
    EXPECT_THROW(ParseListing(target), MwError);
    EXPECT_FALSE(QFile::exists(kListingFileName));

    const QByteArray line = "-rw-r--r-- 1 ftp ftp 1 Jan 5 2024 x.exe";
    // The limit itself is still accepted: the blanks, one line break and the line add up to
    // exactly kMaxListingBytes. The row comes from the very last bytes, so the file was read to
    // its end, and the blank line yields neither a row nor an error.
    writeListing(QByteArray(kMaxListingBytes - line.size() - 1, ' ') + '\n' + line);
    ParseListing(target);
    EXPECT_EQ(rowTexts(target), QStringList{"x.exe       " + QString(7, u' ') + u'1'});
}

// Spaces and 8-bit letters pass. An empty name, the two dot names, either kind of slash and
// control characters up to 0x7f give no path, so a result stays directly inside the updates
// directory. The explicit length 3 keeps the NUL inside "a\0b"; without it the name would be just
// "a".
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
