/*
 * Checks how a block of program strings is computed from the path of an executable.
 * computeHostNames takes the path and a PathRules value, so both the Windows and the POSIX
 * derivation run on one machine. The parameterized cases compare five derived paths; the plain
 * tests then pin fixed entries by index, the case folding of 8-bit characters, and the block that
 * hostNames() and homeDir() give for the running process.
 */
#include "common/core/HostNames.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// One input path with the five entries expected from it; windows picks the rule set. The strings
// are read as Latin-1, one character per byte.
struct DerivedCase {
    const char *exePath;
    bool windows;
    const char *exe, *home, *dbc, *ini, *pgpBak;
};

class HostNamesTest : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(HostNamesTest, DerivesPathsFromTheExecutable) {
    const DerivedCase &c = GetParam();
    const HostNameBlock n = computeHostNames(QString::fromLatin1(c.exePath),
                                             c.windows ? PathRules::windows() : PathRules::posix());
    EXPECT_EQ(n[ExePath], QString::fromLatin1(c.exe));
    EXPECT_EQ(n[HomeDir], QString::fromLatin1(c.home));
    EXPECT_EQ(n[DbcPath], QString::fromLatin1(c.dbc));
    EXPECT_EQ(n[IniPath], QString::fromLatin1(c.ini));
    EXPECT_EQ(n[PgpBakPath], QString::fromLatin1(c.pgpBak));
}

// Under Windows rules the path is upper-cased, the directory lower-cased, and the last extension
// replaced by a lower-case one: "C:\Apps\Host.exe" gives "C:\APPS\HOST.dbc". A dot in a directory
// name starts no extension, so "C:\My.Apps\HOST" just gains ".dbc". In "C:Host.Exe" the directory
// ends at the colon, and a bare "Host" has an empty one.
INSTANTIATE_TEST_SUITE_P(
    Paths, HostNamesTest,
    ::testing::Values(DerivedCase{"C:\\Apps\\Host.exe", true, "C:\\APPS\\HOST.EXE", "c:\\apps\\",
                                  "C:\\APPS\\HOST.dbc", "C:\\APPS\\HOST.ini",
                                  "C:\\APPS\\HOST.pgp.bak"},
                      DerivedCase{"C:\\My.Apps\\HOST", true, "C:\\MY.APPS\\HOST", "c:\\my.apps\\",
                                  "C:\\MY.APPS\\HOST.dbc", "C:\\MY.APPS\\HOST.ini",
                                  "C:\\MY.APPS\\HOST.pgp.bak"},
                      DerivedCase{"C:Host.Exe", true, "C:HOST.EXE", "c:", "C:HOST.dbc",
                                  "C:HOST.ini", "C:HOST.pgp.bak"},
                      DerivedCase{"Host", true, "HOST", "", "HOST.dbc", "HOST.ini", "HOST.pgp.bak"},
                      // Linux keeps the case of real paths, and a colon is an ordinary character.
                      DerivedCase{"/opt/My.Apps/MwHost", false, "/opt/My.Apps/MwHost",
                                  "/opt/My.Apps/", "/opt/My.Apps/MwHost.dbc",
                                  "/opt/My.Apps/MwHost.ini", "/opt/My.Apps/MwHost.pgp.bak"},
                      DerivedCase{"/home/Ann/a:b/Host.bin", false, "/home/Ann/a:b/Host.bin",
                                  "/home/Ann/a:b/", "/home/Ann/a:b/Host.dbc",
                                  "/home/Ann/a:b/Host.ini", "/home/Ann/a:b/Host.pgp.bak"}));

// Entries are read by position, so inserting or reordering one shifts those behind it and fails
// here. "/x/y" has no extension, so each suffix is simply appended.
TEST(HostNames, HoldsAllFiftyTwoEntriesInOrder) {
    const HostNameBlock n = computeHostNames(QStringLiteral("/x/y"), PathRules::posix());
    EXPECT_EQ(n[0], u".dbc");
    EXPECT_EQ(n[6], u".org");
    EXPECT_EQ(n[11], u"MixPool");
    EXPECT_EQ(n[DpcPath], u"/x/y.dpc");
    EXPECT_EQ(n[PgpPath], u"/x/y.pgp");
    EXPECT_EQ(n[PgpTmpPath], u"/x/y.pgp.tmp");
    EXPECT_EQ(n[16], u"UpdateOnSend");
    EXPECT_EQ(n[35], u"Update Sites");
    EXPECT_EQ(n[50], u"pubring.asc");
    EXPECT_EQ(n[51], u"-----Begin Mix Key-----");
    EXPECT_EQ(n[51].size(), 23);
}

TEST(HostNames, LatinOneCaseFoldingKeepsOneCharacterPerByte) {
    // y with diaeresis has no upper case inside Latin-1: it must stay a single 8-bit char.
    const HostNameBlock n =
        computeHostNames(QString::fromLatin1("C:\\\xe9t\xff\\a.exe"), PathRules::windows());
    // Byte E9 folds to C9 within Latin-1, while FF stays as it is, since its Unicode upper case is
    // U+0178 and would not fit in one byte.
    EXPECT_EQ(n[ExePath], QString::fromLatin1("C:\\\xc9T\xff\\A.EXE"));
    EXPECT_EQ(n[HomeDir], QString::fromLatin1("c:\\\xe9t\xff\\"));
}

TEST(HostNames, HomeDirIsTheRunningExecutablesDirectory) {
    const QString exe = runningExecutablePath();
    ASSERT_FALSE(exe.isEmpty());
    // The block of the running process must keep the path exactly, with no case folding.
    EXPECT_EQ(hostNames()[ExePath], exe);
    EXPECT_EQ(homeDir(), QFileInfo(exe).absolutePath() + u'/');
}

} // namespace
