// The local-file routines on the system's 8-bit names, and the failure each one reports.

#include "common/core/LocalFiles.h"
#include "common/core/Text8.h"

#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A name that is no UTF-8: Qt's own file classes would re-encode it.
const QByteArray kEightBitName = QByteArrayLiteral("caf\xe9 \xff.txt");

// Creates or replaces a file through the POSIX calls, so the name reaches the system byte for
// byte. Mode 0644 leaves the file without an execute bit, which the makeExecutable test relies on.
// A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
void writeRaw(const QByteArray &path, const QByteArray &content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())),
              content.size());
    ::close(fd);
}

// One file size against one bound, and whether the read is expected to succeed.
struct ReadCase {
    const char *name;
    qsizetype size;     // of the file
    qsizetype maxBytes; // the bound given, -1 for none
    bool ok;
};

class ReadWholeFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFileTest, ReadsTheBytesThroughTheEightBitNameUpToTheBound) {
    const ReadCase &c = GetParam();
    QTemporaryDir dir;
    // The path is assembled as bytes and passed on through fromBytes8, so the test also needs that
    // conversion to lead back to the same bytes.
    const QByteArray path = toBytes8(dir.path()) + '/' + kEightBitName;
    QByteArray content(c.size, '\0');
    // The values i * 7 modulo 256 run through all 256 byte values before repeating, so NUL and
    // bytes above 127 are part of the larger files.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    writeRaw(path, content);

    const SysValue<QByteArray> read = LocalFiles::readWholeFile(fromBytes8(path), c.maxBytes);
    EXPECT_EQ(read.ok(), c.ok) << read.errorText().toStdString();
    if (c.ok) {
        EXPECT_EQ(*read, content);
    } else {
        // A file over the bound is an error, not a shortened result, and the message has to name
        // the file.
        EXPECT_EQ(read.result().errorCode(), EFBIG);
        EXPECT_TRUE(read.errorText().contains(fromBytes8(path)));
    }
}

// The bound is inclusive: 1000 bytes pass a bound of 1000 and 1001 do not. The empty file must
// count as a successful read of nothing.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadWholeFileTest,
                         ::testing::Values(ReadCase{"Empty", 0, -1, true},
                                           ReadCase{"SeveralBuffers", 200000, -1, true},
                                           ReadCase{"AtTheBound", 1000, 1000, true},
                                           ReadCase{"OneByteOver", 1001, 1000, false},
                                           ReadCase{"FarOver", 200000, 10, false}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// An operation that has to fail, with the errno value its result must carry.
struct FailureCase {
    const char *name;
    // Runs the operation on a fixture directory holding the file "file" and the directory
    // "dir".
    std::function<SysResult(const QString &root)> operation;
    int code;
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, CarriesTheSystemsTextCapturedWhereItFailed) {
    QTemporaryDir dir;
    writeRaw(toBytes8(dir.path()) + "/file", "x");
    ASSERT_TRUE(LocalFiles::createDirectory(dir.path() + QStringLiteral("/dir")));

    const SysResult result = GetParam().operation(dir.path());
    errno = 0; // read later, errno would no longer tell anything
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errorCode(), GetParam().code);
    // The message has to name the path and end in the system's reason, so that a caller can show
    // errorText() alone.
    EXPECT_TRUE(result.errorText().contains(dir.path())) << result.errorText().toStdString();
    EXPECT_FALSE(result.reason().isEmpty());
    EXPECT_TRUE(result.errorText().endsWith(result.reason()));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FailureTest,
    ::testing::Values(
        FailureCase{
            "ReadMissing",
            [](const QString &root) {
                // result() drops the value type, which lets reads share one function signature
                // with the operations that return a plain SysResult.
                return LocalFiles::readWholeFile(root + QStringLiteral("/missing")).result();
            },
            ENOENT},
        FailureCase{"ReadDirectory",
                    [](const QString &root) {
                        // Linux lets a directory be opened for reading and fails only the read
                        // itself with EISDIR, so a successful open does not settle the outcome.
                        return LocalFiles::readWholeFile(root + QStringLiteral("/dir")).result();
                    },
                    EISDIR},
        FailureCase{"DeleteDirectory",
                    [](const QString &root) {
                        // Linux reports EISDIR when unlink is used on a directory.
                        return LocalFiles::deleteFile(root + QStringLiteral("/dir"));
                    },
                    EISDIR},
        FailureCase{"CreateDirectoryOverFile",
                    [](const QString &root) {
                        // mkdir answers EEXIST for any name already taken. ENOTDIR here separates
                        // a file in the way from an existing directory, which counts as success.
                        return LocalFiles::createDirectory(root + QStringLiteral("/file"));
                    },
                    ENOTDIR},
        FailureCase{"CreateDirectoryBelowMissing",
                    [](const QString &root) {
                        // Only the last level is created; a missing parent is an error.
                        return LocalFiles::createDirectory(root + QStringLiteral("/no/such"));
                    },
                    ENOENT},
        FailureCase{"MakeDirectoryExecutable",
                    [](const QString &root) {
                        // A directory is refused although chmod would accept it.
                        return LocalFiles::makeExecutable(root + QStringLiteral("/dir"));
                    },
                    EINVAL}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// Takes one 8-bit name through its whole life: file, executable file, nothing, directory. The
// order matters, because the directory can be made only once the file of that name is gone.
TEST(LocalFilesTest, OperationsSucceedOnEightBitNames) {
    QTemporaryDir dir;
    const QString path = dir.path() + u'/' + fromBytes8(kEightBitName);
    writeRaw(toBytes8(path), "#!/bin/sh\n");
    EXPECT_TRUE(LocalFiles::makeExecutable(path));
    // Even for root, access() grants X_OK on a regular file only if some execute bit is set, so
    // this holds for root too.
    EXPECT_EQ(::access(toBytes8(path).constData(), X_OK), 0);
    EXPECT_TRUE(LocalFiles::deleteFile(path));
    EXPECT_TRUE(LocalFiles::deleteFile(path)) << "nothing standing there is success";
    EXPECT_FALSE(LocalFiles::fileExists(path));
    EXPECT_TRUE(LocalFiles::createDirectory(path));
    EXPECT_TRUE(LocalFiles::createDirectory(path)) << "an existing directory is success";
    EXPECT_TRUE(LocalFiles::directoryExists(path));
}

} // namespace
