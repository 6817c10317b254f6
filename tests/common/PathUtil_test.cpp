/*
 * Checks the path helpers and the stream copy on a POSIX file system. The first groups pin string
 * results: adding or removing a separator, the temporary directory taken from TMPDIR, the system
 * directory and the short name of a path. The copy tests then work on real files in a temporary
 * directory and separate a source that cannot be read, which is ignored, from a destination that
 * cannot be written, which throws.
 */
#include "common/core/MwError.h"
#include "common/utility/PathUtil.h"
#include "tests/support/ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SeparatorCase {
    const char *path;
    const char *added;
    const char *removed;
};

class SeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorTest, AddsOrRemovesOneSeparator) {
    const QString path = QString::fromLatin1(GetParam().path);
    EXPECT_EQ(AddBackslash(path), QString::fromLatin1(GetParam().added));
    EXPECT_EQ(RemoveBackslash(path), QString::fromLatin1(GetParam().removed));
}

// At most one separator is added or removed: "/tmp//" is left alone by AddBackslash and loses one
// slash in RemoveBackslash. Only "/" counts, so "a\" gains a slash and keeps its backslash. Empty
// text stays empty, and the root "/" is reduced to empty text.
INSTANTIATE_TEST_SUITE_P(Paths, SeparatorTest,
                         ::testing::Values(SeparatorCase{"", "", ""},
                                           SeparatorCase{"/tmp/temp", "/tmp/temp/", "/tmp/temp"},
                                           SeparatorCase{"/tmp/temp/", "/tmp/temp/", "/tmp/temp"},
                                           SeparatorCase{"/tmp//", "/tmp//", "/tmp/"},
                                           SeparatorCase{"/", "/", ""},
                                           SeparatorCase{"a\\", "a\\/", "a\\"}));

struct TempCase {
    const char *tmpdir; // nullptr: unset
    const char *expected;
};

class TempDirectoryTest : public ::testing::TestWithParam<TempCase> {};

TEST_P(TempDirectoryTest, EndsInOneSeparator) {
    ScopedEnv env("TMPDIR", GetParam().tmpdir);
    EXPECT_EQ(TempDirectory(), QString::fromLatin1(GetParam().expected));
}

// Only an absolute TMPDIR is used; unset, empty and relative values all fall back to "/tmp/".
INSTANTIATE_TEST_SUITE_P(Environment, TempDirectoryTest,
                         ::testing::Values(TempCase{nullptr, "/tmp/"}, TempCase{"", "/tmp/"},
                                           TempCase{"relative/dir", "/tmp/"},
                                           TempCase{"/var/tmp", "/var/tmp/"},
                                           TempCase{"/var/tmp/", "/var/tmp/"}));

TEST(SystemPathsTest, SystemDirectoryAndShortNames) {
    EXPECT_EQ(WindowsDirectory(), "/usr");
    QTemporaryDir dir;
    const QString mixedCase = dir.path() + "/Mixed Case.TXT";
    QFile(mixedCase).open(QIODevice::WriteOnly);
    // An existing path comes back unchanged, with its case and spaces; a missing or empty one
    // gives empty text.
    EXPECT_EQ(ShortPathName(mixedCase), mixedCase);
    EXPECT_EQ(ShortPathName(dir.path()), dir.path());
    EXPECT_EQ(ShortPathName(dir.path() + "/missing"), "");
    EXPECT_EQ(ShortPathName(""), "");
}

class CopyFileByStreamTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.path() + u'/' + QLatin1String(name); }
    void write(const char *name, const QByteArray &content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read(const char *name) const {
        QFile file(path(name));
        // The marker text keeps a missing file distinct from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

TEST_F(CopyFileByStreamTest, DestinationComesFirst) {
    write("x", "old and longer content");
    // The explicit length of 9 keeps the NUL and what follows it. The new content is shorter than
    // the old, so a destination that was not truncated would show leftover bytes.
    write("y", QByteArray("new\0bytes", 9));
    CopyFileByStream(path("x"), path("y"));
    EXPECT_EQ(read("x"), QByteArray("new\0bytes", 9));
    EXPECT_EQ(read("y"), QByteArray("new\0bytes", 9));
    CopyFileByStream(path("fresh"), path("y"));
    EXPECT_EQ(read("fresh"), QByteArray("new\0bytes", 9));
}

TEST_F(CopyFileByStreamTest, MissingSourceIsIgnored) {
    write("x", "kept");
    CopyFileByStream(path("x"), path("missing"));
    CopyFileByStream(path("x"), dir.path()); // a directory is no file
    // The old content survives only if the source is opened successfully before the destination is
    // truncated.
    EXPECT_EQ(read("x"), "kept");
}

TEST_F(CopyFileByStreamTest, UnwritableDestinationRaises) {
    write("y", "data");
    EXPECT_THROW(CopyFileByStream(path("no/such/dir/x"), path("y")), MwError);
}

} // namespace
