// One update session over an encrypted site, as both deliverables run it: the listing, the
// update and its signature each in a session of its own, in both data modes.
#include "common/core/LocalFiles.h"
#include "common/core/Settings.h"
#include "ftp/UpdateSession.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/SignedSite.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

namespace {

using Kind = TestCertificates::Kind;

const TestCertificates &certificates() {
    return TestCertificates::shared();
}

// ---- One update session, as both deliverables run it -----------------------------------

TEST(EncryptedUpdateSession, ListsDownloadsAndVerifiesOverTls) {
    ASSERT_TRUE(certificates().isReady()) << certificates().error().toStdString();
    // Certificate and key come from the same kind, so they form a pair. The server presents them,
    // while the client is given only the CA file through the settings below.
    const QStringList tls{QStringLiteral("--tls-cert"),
                          certificates().certificateFile(Kind::Address),
                          QStringLiteral("--tls-key"), certificates().keyFile(Kind::Address)};
    SignedSite site(tls);
    ASSERT_TRUE(site.isReady());
    const QString name = updateNameOfThisTest();
    site.publish(name, randomBytes(300 * 1024));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SignedSite::localPath(name)).absolutePath()));
    QTemporaryDir work;
    // The working directory belongs to the whole process, so the old one is kept here and put back
    // at the end.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    Settings::Snapshot settings = Settings::load();
    ASSERT_TRUE(settings.usable()) << settings.problems.join('\n').toStdString();
    // These two fields override whatever was loaded. With TLS required and the test's CA file
    // named, the session has what it needs to check the server's certificate.
    settings.ftpTls = FtpTlsMode::Require;
    settings.tlsCaFile = certificates().caFile();
    for (const bool passive : {true, false}) {
        settings.passiveFtpMode = passive;
        UpdateSession session(settings);
        QStringList trace;
        std::optional<UpdateSession::Result> result;
        session.setOnDisplay([&](QString &line) { trace << line; });
        // The callback's argument is copied into the optional, which stays empty until the request
        // ends. The waits below test exactly that.
        session.onFinished = [&](const UpdateSession::Result &r) {
            result = r;
        };
        // ok() covers only the start of the request; the outcome arrives later through onFinished.
        ASSERT_TRUE(session.list(site.entry()).ok());
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        ASSERT_EQ(result->kind, UpdateSession::Result::Kind::Listed)
            << result->lines.join('\n').toStdString();
        EXPECT_TRUE(session.takeListing().has_value());
        // Without this reset the next wait would return at once, still holding the Listed result.
        result.reset();
        // The size passed is the published one, 300 * 1024 = 307200 bytes.
        ASSERT_TRUE(session.download(site.entry(), name, 300 * 1024).ok());
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        EXPECT_EQ(result->kind, UpdateSession::Result::Kind::Verified)
            << result->lines.join('\n').toStdString() << trace.join('\n').toStdString();
        // The listing, the update and its signature: one session each.
        EXPECT_EQ(trace.filter(QStringLiteral("! Encrypted with TLS")).size(), 3);
        (void)LocalFiles::deleteFile(SignedSite::localPath(name)); // the next round downloads anew
    }
    // Leaving the temporary directory here comes before its removal, which happens when work goes
    // out of scope.
    QDir::setCurrent(previous);
}

} // namespace
