// The library's road as an ordinary user takes it once installed: the host's directory
// cannot be written, so updates go to the user's data directory; a working directory that
// cannot be written moves the listing file there too.

#include "common/core/HostNames.h"
#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"
#include "common/core/VerifiedUpdate.h"
#include "ftp/ListingParser.h"
#include "ftp/UPDFtpDlg.h"
#include "ftp/UpdateSession.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ParentExchange.h"
#include "tests/support/SignedSite.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OrdinaryUser, ReadOnlyHostAndWorkingDirectories) {
    const OrdinaryUserRun run = runAsOrdinaryUser(QStringLiteral("OrdinaryUserRun*"));
    if (!run.skipped.isEmpty())
        GTEST_SKIP() << run.skipped.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("[  SKIPPED ]"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 2 tests")))
        << run.output.toStdString();
}

TEST(OrdinaryUserRun, ListingAndUpdateGoToTheDataDirectory) {
    if (!inOrdinaryUserRun())
        GTEST_SKIP() << "runs as an ordinary user, from OrdinaryUser.*";
    ASSERT_FALSE(LocalFiles::isWritableDirectory(homeDir()))
        << "the host's directory can be written";
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(homeDir()));
    SignedSite site;
    ASSERT_TRUE(site.isReady());
    const QString name = QStringLiteral("wzuser.exe");
    site.publish(name, "#!/bin/sh\n");
    const QString updates = privateUpdatesDirectory();
    QWidget owner;
    ModalDriver driver({}); // the dialogs end by themselves

    TUPDftpDlg listing(&owner);
    EXPECT_EQ(listing.RunListing(site.entry()), TUPDftpDlg::kSucceeded);
    // The run's private runtime directory, never the working directory.
    EXPECT_TRUE(listing.ListingPath.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' +
                                               kListingFileName + u'.'))
        << listing.ListingPath.toStdString();
    EXPECT_TRUE(LocalFiles::fileExists(listing.ListingPath));
    QList<ListingRow> rows;
    ParseListing(rows, listing.ListingPath);
    EXPECT_EQ(rows.size(), 1);
    EXPECT_FALSE(LocalFiles::fileExists(listing.ListingPath));

    const QString local = SignedSite::localPath(name);
    EXPECT_EQ(local, updates + u'/' + name);
    TUPDftpDlg download(&owner);
    EXPECT_EQ(download.RunDownload(site.entry(), name, 10, local), TUPDftpDlg::kSucceeded);
    EXPECT_TRUE(QFileInfo(local).isExecutable());
    const QString log = download.Display->toPlainText();
    EXPECT_TRUE(log.startsWith(updatesDirectoryLine(updates) + QStringLiteral("\nConnecting...")))
        << log.toStdString();
    QDir::setCurrent(previous);
}

// Whoever may write the data directory's parent exchanges the whole directory after the
// check and before Run Setup: what starts is the verified update, from the held directory.
TEST(OrdinaryUserRun, AParentExchangedBeforeTheStartStartsNothingForeign) {
    if (!inOrdinaryUserRun())
        GTEST_SKIP() << "runs as an ordinary user, from OrdinaryUser.*";
    QTemporaryDir work;
    const QString marker = work.filePath(QStringLiteral("ran"));
    const QString foreignMarker = work.filePath(QStringLiteral("foreign-ran"));
    SignedSite site;
    ASSERT_TRUE(site.isReady());
    const QString name = QStringLiteral("wzexchanged.exe");
    const QByteArray script = SignedSite::markerScript(marker);
    site.publish(name, script);
    ASSERT_TRUE(QDir().mkpath(privateUpdatesDirectory()));
    const QString parent = QFileInfo(QFileInfo(privateUpdatesDirectory()).path()).path();
    ParentExchange exchange(parent, name, foreignMarker);
    QWidget owner;
    ModalDriver driver({}); // the dialog ends by itself

    TUPDftpDlg download(&owner);
    const auto stage = download.session().onStage;
    download.session().onStage = [&](UpdateSession::Stage entered) {
        stage(entered);
        if (entered == UpdateSession::Stage::Checking) {
            EXPECT_TRUE(exchange.exchange());
        }
    };
    EXPECT_EQ(download.RunDownload(site.entry(), name, script.size(), SignedSite::localPath(name)),
              TUPDftpDlg::kSucceeded);
    ASSERT_TRUE(exchange.exchanged());
    // The wizard's Run Setup.
    UpdateStart start = startVerifiedUpdate(download.Verified);
    ASSERT_TRUE(start.started()) << start.result.errorText().toStdString();
    EXPECT_TRUE(start.process.waitFor(10000));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(foreignMarker));
}

} // namespace
