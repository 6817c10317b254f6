// The receive buffers and the digest that hashes them where they landed: buffers go back to
// their pool once the file write and the hash are done with them, a download hashed this way
// has the digest of its file, and the digest's queue stays within its bound.
#include "common/core/UpdateSignature.h"
#include "ftp/BackgroundDigest.h"
#include "ftpclient/ReceiveBuffer.h"
#include "ftpclient/TFtpClient.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/FtpSite.h"
#include "tests/support/RandomBytes.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

QByteArray digestOf(const QByteArray &bytes) {
    UpdateDigest digest;
    digest.add(bytes.constData(), bytes.size());
    return digest.result();
}

std::optional<QByteArray> waitForDigest(BackgroundDigest &digest) {
    std::optional<QByteArray> result;
    digest.finish([&](const QByteArray &value) { result = value; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        return std::nullopt;
    return result;
}

TEST(ReceiveBufferPool, BufferReturnsWhenItsLastHandleGoesAndIsReused) {
    ReceiveBufferPool pool(16);
    ReceiveBuffer piece = pool.take();
    ASSERT_EQ(piece.capacity(), 16);
    std::memcpy(piece.room(), "abcdef", 6);
    piece.setSize(6);
    const char *where = piece.data();

    // The file write's handle and the hash's, let go in either order and on another thread.
    ReceiveBuffer forHash = piece;
    EXPECT_EQ(pool.inUse(), 1);
    piece = ReceiveBuffer();
    EXPECT_EQ(pool.inUse(), 1) << "the hash still holds it";
    EXPECT_EQ(QByteArray(forHash.data(), forHash.size()), "abcdef");
    std::thread([held = std::move(forHash)]() mutable { held = ReceiveBuffer(); }).join();
    EXPECT_EQ(pool.inUse(), 0);

    const ReceiveBuffer again = pool.take();
    EXPECT_EQ(again.data(), where) << "the same buffer, not a new one";
    EXPECT_EQ(again.size(), 0);
    EXPECT_EQ(pool.created(), 1);
}

TEST(ReceiveBufferPool, BufferOutlivesItsPool) {
    std::optional<ReceiveBufferPool> pool(std::in_place, 8);
    ReceiveBuffer piece = pool->take();
    std::memcpy(piece.room(), "12345678", 8);
    piece.setSize(8);
    pool.reset();
    EXPECT_EQ(QByteArray(piece.data(), piece.size()), "12345678");
    // Freed with its last handle (the sanitizer build sees a leak or a use after free).
}

// The hash holds at most its bound in buffers, whatever the caller hands it and however
// few bytes each buffer holds; add() waits instead. Every buffer is back at the end.
TEST(BackgroundDigestQueue, BoundHoldsAndBuffersComeBack) {
    constexpr qsizetype kBufferSize = 64 * 1024;
    constexpr qsizetype kBound = 1024 * 1024;
    for (const qsizetype pieceSize : {kBufferSize, qsizetype(1)}) {
        SCOPED_TRACE(pieceSize);
        ReceiveBufferPool pool(kBufferSize);
        BackgroundDigest digest(kBound);
        QByteArray all;
        const int pieces = pieceSize == 1 ? 2000 : 256; // 16 MiB of full buffers
        for (int i = 0; i < pieces; ++i) {
            ReceiveBuffer piece = pool.take();
            std::memset(piece.room(), 'a' + i % 26, static_cast<size_t>(pieceSize));
            piece.setSize(pieceSize);
            all.append(piece.data(), piece.size());
            digest.add(std::move(piece));
        }
        const std::optional<QByteArray> result = waitForDigest(digest);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, digestOf(all));
        EXPECT_LE(digest.peakQueuedBytes(), kBound);
        EXPECT_LE(pool.created(), kBound / kBufferSize + 1);
        EXPECT_EQ(pool.inUse(), 0);
    }
}

// A real download hashed from its receive buffers has the digest of the file it wrote, for
// sizes around the buffer's; the buffers are recycled, their count bounded by the queue's.
class PooledDownload : public ::testing::TestWithParam<qsizetype> {};

TEST_P(PooledDownload, DigestEqualsTheFilesAndEveryBufferReturns) {
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    const QByteArray content = randomBytes(GetParam());
    site.addFile(QStringLiteral("pub/update.exe"), content);
    QTemporaryDir local;
    TFtpClient client;
    FtpRecorder rec(client);
    client.HostName = site.hostName();
    client.PassWord = QStringLiteral("updater@example.org");
    client.HostDirName = QStringLiteral("/pub");
    client.HostFileName = QStringLiteral("update.exe");
    client.LocalFileName = local.filePath(QStringLiteral("update.exe"));
    BackgroundDigest digest;
    qint64 handed = 0;
    client.OnDataReceived = [&](const ReceiveBuffer &piece) {
        handed += piece.size();
        digest.add(piece);
    };
    client.ReceiveAsync();
    ASSERT_TRUE(rec.waitDone());
    ASSERT_EQ(rec.error(), 0) << rec.errorAtDone.toStdString();

    const std::optional<QByteArray> result = waitForDigest(digest);
    ASSERT_TRUE(result.has_value());
    const QByteArray file = readAllOf(client.LocalFileName);
    EXPECT_EQ(file, content);
    EXPECT_EQ(handed, content.size());
    EXPECT_EQ(*result, digestOf(file));
    const ReceiveBufferPool &buffers = client.receiveBuffers();
    EXPECT_EQ(buffers.inUse(), 0);
    EXPECT_LE(buffers.created(),
              BackgroundDigest::kDefaultMaxQueuedBytes / buffers.bufferSize() + 1);
}

constexpr qsizetype kBuffer = ReceiveBufferPool::kDefaultBufferSize;
INSTANTIATE_TEST_SUITE_P(AroundTheBufferSize, PooledDownload,
                         ::testing::Values(0, 1, kBuffer - 1, kBuffer, kBuffer + 1, 5 * kBuffer + 3,
                                           24 * kBuffer + 11));

} // namespace
