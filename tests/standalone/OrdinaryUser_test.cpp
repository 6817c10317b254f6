// The program as an ordinary user runs it once installed: its directory cannot be written,
// so updates go to the user's data directory, and the listing file to the private runtime
// directory.

#include "common/core/HostNames.h"
#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"
#include "ftp/ListingParser.h"
#include "ftp/UpdateSession.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/standalone/ProgramTestSupport.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ParentExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using standalone::TUPDateMwDlg;
using standalone::TUPDdirectoryDlg;

namespace {

// Checks the program where its own directory cannot be written, which a privileged account would
// not notice. The first test starts a run as an ordinary user with the pattern "*OrdinaryUserRun*"
// and judges it by exit code and output, where one skipped test counts as a failure. The pattern
// matches the suites below but not this one, so the run does not start itself again; those suites
// skip themselves outside such a run. They cover the choice of the updates directory by modes,
// then the whole dialog from listing to started update, including a directory exchanged in
// between.
TEST(OrdinaryUser, ReadOnlyProgramAndWorkingDirectories) {
    const OrdinaryUserRun run = runAsOrdinaryUser(QStringLiteral("*OrdinaryUserRun*"));
    if (!run.skipped.isEmpty())
        GTEST_SKIP() << run.skipped.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("[  SKIPPED ]"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ]"))) << run.output.toStdString();
}

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits. A path that
// cannot be read gives 0, so a comparison with 0700 fails for it.
mode_t modeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// One arrangement of the program directory and its "updates" entry. updatesMode counts for "dir"
// alone; a file keeps the mode it is created with.
struct PlaceCase {
    const char *name;
    mode_t home;         // mode of the home directory
    const char *updates; // "" none, "dir" a directory, "file" a file
    mode_t updatesMode;
    bool beside; // true: HomeDir + "updates", false: the private directory
};

// A skip in SetUp keeps the test body from running, so the modes are not tried under an account
// that may ignore them.
class OrdinaryUserRunPlaces : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        if (!inOrdinaryUserRun())
            GTEST_SKIP() << "runs as an ordinary user, from OrdinaryUser.*";
    }
};

// Builds the arrangement first and sets the modes afterwards with chmod, which the process's umask
// does not alter as it would a mode given at creation.
TEST_P(OrdinaryUserRunPlaces, UpdatesDirectoryIsOneTheUserMayWrite) {
    const PlaceCase &c = GetParam();
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("program/"));
    const QString updates = home + QStringLiteral("updates");
    ASSERT_TRUE(QDir().mkpath(home));
    if (QByteArray(c.updates) == "dir") {
        ASSERT_TRUE(QDir().mkpath(updates));
        ASSERT_EQ(::chmod(QFile::encodeName(updates).constData(), c.updatesMode), 0);
    } else if (QByteArray(c.updates) == "file") {
        QFile file(updates);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The home's mode comes last: with 0555 set earlier, "updates" could not be created in it.
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), c.home), 0);
    const QString privateOne = dir.filePath(QStringLiteral("data/marblewing/updates"));
    // An EXPECT, so that a failure still reaches the two chmod calls below. They give back write
    // permission, without which the temporary directory's contents could not be removed.
    EXPECT_EQ(chooseUpdatesDirectory(home, privateOne, QStringLiteral("/nonexistent/prefix")),
              c.beside ? updates : privateOne);
    ::chmod(QFile::encodeName(home).constData(), 0755);
    ::chmod(QFile::encodeName(updates).constData(), 0755);
}

// Being writable is not enough: 0775 on "updates" or 0757 on the home lets others write too, and
// the private directory is chosen. A read-only home does no harm when a 0755 "updates" already
// exists in it, as nothing has to be created there.
INSTANTIATE_TEST_SUITE_P(
    Places, OrdinaryUserRunPlaces,
    ::testing::Values(PlaceCase{"WritableHomeWithoutUpdates", 0755, "", 0, true},
                      PlaceCase{"WritableHomeAndUpdates", 0755, "dir", 0755, true},
                      PlaceCase{"ReadOnlyHome", 0555, "", 0, false},
                      PlaceCase{"ReadOnlyHomeWithWritableUpdates", 0555, "dir", 0755, true},
                      PlaceCase{"ReadOnlyUpdates", 0755, "dir", 0555, false},
                      PlaceCase{"GroupWritableUpdates", 0755, "dir", 0775, false},
                      PlaceCase{"OtherWritableHome", 0757, "", 0, false},
                      PlaceCase{"UpdatesIsAFile", 0755, "file", 0, false}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

class OrdinaryUserRunProgram : public ProgramTest {
public:
    void SetUp() override {
        // The skip returns from SetUp here, so the base fixture is set up just in the ordinary
        // user's run.
        if (!inOrdinaryUserRun())
            GTEST_SKIP() << "runs as an ordinary user, from OrdinaryUser.*";
        ProgramTest::SetUp();
    }
};

TEST_F(OrdinaryUserRunProgram, UpdateAndListingGoToTheDataDirectory) {
    // A precondition: with a writable program directory the updates would go beside the program
    // and the test would show nothing.
    ASSERT_FALSE(LocalFiles::isWritableDirectory(homeDir()))
        << "the program directory can be written";
    // The working directory is the program's, which the user cannot write either.
    ASSERT_TRUE(QDir::setCurrent(homeDir()));
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    site.publish(QStringLiteral("sample.exe"), SignedSite::markerScript(marker));
    const QString updates = privateUpdatesDirectory();

    TUPDateMwDlg dialog(nullptr);
    QString listingFile;
    QStringList downloadLog;
    ModalDriver driver(
        {when(
             "the dialog", [&] { return topModal<TUPDateMwDlg>() == &dialog; },
             [&] { QTest::mouseClick(dialog.OkBtn, Qt::LeftButton); }),
         when(
             "the selection dialog", [] { return topModal<TUPDdirectoryDlg>() != nullptr; },
             [&] {
                 // The name is taken while the selection dialog is open; the checks at the end
                 // need it to show where the file was and that it has gone.
                 listingFile = dialog.FTP->LocalFileName;
                 TUPDdirectoryDlg *selection = topModal<TUPDdirectoryDlg>();
                 ASSERT_EQ(selection->ListBox1->count(), 1);
                 selection->ListBox1->setCurrentRow(0);
                 QTest::mouseClick(selection->OkBtn, Qt::LeftButton);
             })});
    const auto display = dialog.FTP->OnDisplay;
    // Calls the dialog's own handler first and then copies the log, so after the last line from
    // the client the copy holds the download's log.
    dialog.FTP->OnDisplay = [&](QString &line) {
        display(line);
        downloadLog = logLines(dialog);
    };
    EXPECT_EQ(dialog.exec(), 1) << logLines(dialog).join(u'\n').toStdString();
    drainQuitRequest();

    // The run's private runtime directory, never the working directory.
    EXPECT_TRUE(listingFile.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                       QStringLiteral("/FTPDir.TXT.")))
        << listingFile.toStdString();
    EXPECT_FALSE(LocalFiles::fileExists(listingFile));
    ASSERT_FALSE(downloadLog.isEmpty());
    EXPECT_EQ(downloadLog.first(), updatesDirectoryLine(updates));
    // The update runs as a process of its own, so its marker may appear some time after exec() has
    // returned.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); })) << "the update did not run";
    EXPECT_TRUE(QFileInfo(updates + QStringLiteral("/sample.exe")).isExecutable());
    // Both the updates directory and the one above it must be closed to everyone but the user.
    EXPECT_EQ(modeOf(updates), mode_t(0700));
    EXPECT_EQ(modeOf(QFileInfo(updates).path()), mode_t(0700));
    EXPECT_FALSE(QFileInfo::exists(homeDir() + QStringLiteral("updates")));
}

// Whoever may write the data directory's parent exchanges the whole directory after the
// check and before the start: what starts is the verified update, from the held directory.
TEST_F(OrdinaryUserRunProgram, AParentExchangedBeforeTheStartStartsNothingForeign) {
    ASSERT_TRUE(QDir::setCurrent(homeDir()));
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    const QString foreignMarker = workDir.filePath(QStringLiteral("foreign-ran"));
    site.publish(QStringLiteral("exchanged.exe"), SignedSite::markerScript(marker));
    // Two steps up: for a path a/b/updates the inner call gives a/b and the outer one a.
    const QString parent = QFileInfo(QFileInfo(privateUpdatesDirectory()).path()).path();
    // Made in advance, so the exchange finds a directory to replace.
    ASSERT_TRUE(QDir().mkpath(privateUpdatesDirectory()));
    ParentExchange exchange(parent, QStringLiteral("exchanged.exe"), foreignMarker);

    TUPDateMwDlg dialog(nullptr);
    const auto stage = dialog.session().onStage;
    // The dialog's handler runs first, then the exchange takes place on entering Checking, when
    // the download is already in the old directory.
    dialog.session().onStage = [&](UpdateSession::Stage entered) {
        stage(entered);
        if (entered == UpdateSession::Stage::Checking) {
            EXPECT_TRUE(exchange.exchange());
        }
    };
    ModalDriver driver(
        {when(
             "the dialog", [&] { return topModal<TUPDateMwDlg>() == &dialog; },
             [&] { QTest::mouseClick(dialog.OkBtn, Qt::LeftButton); }),
         when(
             "the selection dialog", [] { return topModal<TUPDdirectoryDlg>() != nullptr; },
             [&] {
                 TUPDdirectoryDlg *selection = topModal<TUPDdirectoryDlg>();
                 ASSERT_EQ(selection->ListBox1->count(), 1);
                 selection->ListBox1->setCurrentRow(0);
                 QTest::mouseClick(selection->OkBtn, Qt::LeftButton);
             })});
    EXPECT_EQ(dialog.exec(), 1) << logLines(dialog).join(u'\n').toStdString();
    drainQuitRequest();
    EXPECT_TRUE(exchange.exchanged());
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); })) << "the update did not run";
    // The two markers tell the scripts apart: this one would appear if the start went by path into
    // the exchanged directory.
    EXPECT_FALSE(QFile::exists(foreignMarker));
}

} // namespace
