/*
 * Tests the modal FTP session dialog and the calls FetchListing and FetchFile that run it, against
 * a site with signed updates or a scripted server. Those calls block until the dialog ends, so a
 * ModalDriver is set up beforehand; its steps return false until the dialog shows the awaited
 * state, then press a button. Once the call returns, the tests check the result, the log, the
 * beeps and which files remain. The progress tests need no server and call the dialog's event
 * methods directly.
 */
#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"
#include "common/formkit/WindowHelpers.h"
#include "ftp/ListingParser.h"
#include "ftp/UPDFtpDlg.h"
#include "tests/support/BeepRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/SignedSite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString logOf(QWidget *dialog) {
    return part<QPlainTextEdit>(dialog, "Display")->toPlainText();
}

// Waits until the session log holds `text`, then leaves the dialog by its Cancel button.
ModalDriver::Step cancelOnceLogged(const QString &text) {
    // The text is captured by value because the step runs after this function has returned.
    return on("TUPDftpDlg", [text](QWidget *dialog) {
        if (!logOf(dialog).contains(text))
            return false;
        clickOn(part<QPushButton>(dialog, "CancelBtn"));
        return true;
    });
}

class FtpSessionDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running without a server.
        ASSERT_TRUE(site.isReady());
        owner.resize(640, 480);
    }
    // Runs after each test of this fixture and of those derived from it, so a listing file left
    // behind by a success, an error or a cancel is noticed everywhere.
    void TearDown() override { EXPECT_FALSE(LocalFiles::fileExists(kListingFileName)); }

    SignedSite site;
    QWidget owner;
    BeepRecorder beeps;
};

struct ProgressCase {
    double expected;
    qint64 count;
    bool cancelled;
    const char *label;
    int bar;
};

class ProgressCounterTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressCounterTest, ShowsCountOfExpectedBytes) {
    const ProgressCase &c = GetParam();
    QWidget owner;
    TUPDftpDlg dialog(&owner);
    dialog.ExpectedSize = c.expected;
    dialog.Cancelled = c.cancelled;
    // Starts out false, so a true value afterwards can only have come from the dialog's handler.
    bool abort = false;
    dialog.FTPProgress(c.count, abort);
    EXPECT_EQ(abort, c.cancelled);
    EXPECT_EQ(dialog.Label1->text(), QString::fromLatin1(c.label));
    EXPECT_EQ(dialog.ProgressBar1->value(), c.bar);
}

// The bar shows whole percents, rounded down: 2 of 3 is 66.7 and gives 66, and 1000 of 1234567 is
// about 0.08 and gives 0. 5 of 3 would be 166 and is held at 100. The space at the end of the
// label is part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Counts, ProgressCounterTest,
    ::testing::Values(ProgressCase{3, 1, false, "1 of 3 bytes ", 33},
                      ProgressCase{3, 2, false, "2 of 3 bytes ", 66},
                      ProgressCase{3, 3, false, "3 of 3 bytes ", 100},
                      ProgressCase{3, 5, false, "5 of 3 bytes ", 100}, // beyond: bar stays full
                      ProgressCase{1234567, 1000, false, "1000 of 1234567 bytes ", 0},
                      ProgressCase{0, 5, false, "", 0},  // no expected size: no counter
                      ProgressCase{3, 1, true, "", 0})); // cancelled: abort, no counter

// The counter beside Cancel keeps its text; the rate and the time left the progress event
// carries are the log's last line, kept last while the download runs.
TEST(FtpSessionProgress, TheLogsLastLineTellsTheRateAndTheTimeLeft) {
    QWidget owner;
    TUPDftpDlg dialog(&owner);
    dialog.ExpectedSize = 10485760;
    dialog.Display->appendPlainText(QStringLiteral("< 150 Opening BINARY mode data connection"));
    bool abort = false;
    const struct {
        qint64 count;
        const char *rate;
    } events[] = {{0, ""}, {1048576, "2.0 MiB/s, 5 s left"}, {2097152, "2.0 MiB/s, 4 s left"}};
    for (const auto &event : events) {
        dialog.FTPProgress(event.count, abort, QString::fromLatin1(event.rate));
        if (event.count == 1048576) {
            // FTPDisplay takes its line by non-const reference, so it needs a named variable.
            QString line = QStringLiteral("< 226 Transfer complete");
            dialog.FTPDisplay(line); // a trace line in between
        }
    }
    const QStringList log = dialog.Display->toPlainText().split(u'\n');
    EXPECT_EQ(dialog.Label1->text(), u"2097152 of 10485760 bytes ");
    // Two rates were reported but only the newer one remains: the "5 s left" line was replaced,
    // while the trace line that came in between was kept and stands above the rate.
    EXPECT_EQ(log, QStringList({QStringLiteral("< 150 Opening BINARY mode data connection"),
                                QStringLiteral("< 226 Transfer complete"),
                                QStringLiteral("2.0 MiB/s, 4 s left")}));
}

TEST_F(FtpSessionDialogTest, ListingGivesRowsOfUpdatesAndConsumesTheFile) {
    // Two files are published, but only the .exe may give a row; notes.txt is left out.
    site.publish(QStringLiteral("wzlist.exe"), QByteArray(1234, 'x'));
    site.publish(QStringLiteral("notes.txt"), "text");
    site.site().addFile(QStringLiteral("rootfix.exe"), "12345");

    struct {
        QString entry;
        // Each row is 20 characters wide, with the name at the left and the size at the right: 10
        // + 6 spaces + 4 digits, and 11 + 8 spaces + 1 digit.
        QStringList rows;
    } const cases[] = {
        {site.entry(), {QStringLiteral("wzlist.exe      1234")}},
        {site.site().hostName(), {QStringLiteral("rootfix.exe        5")}}, // no CWD
    };
    for (const auto &c : cases) {
        // The driver has no steps, so nothing presses a button: after a good listing the dialog
        // must close by itself.
        ModalDriver driver({});
        // The stale row shows that the result replaces the caller's rows and is not appended to
        // them.
        QList<ListingRow> rows{ListingRow{QStringLiteral("stale"), QString(), 0}};
        EXPECT_TRUE(FetchListing(&owner, c.entry, rows)) << c.entry.toStdString();
        EXPECT_EQ(rowTexts(rows), c.rows);
        EXPECT_FALSE(LocalFiles::fileExists(kListingFileName));
    }
}

// How the user leaves a session that failed.
enum class Leave { CancelButton, EscKey, CloseBox };

class FailedListingTest : public FtpSessionDialogTest,
                          public ::testing::WithParamInterface<Leave> {};

TEST_P(FailedListingTest, ShowsTheErrorUntilTheUserLeaves) {
    const Leave leave = GetParam();
    ModalDriver driver({on("TUPDftpDlg", [&](QWidget *dialog) {
        if (!logOf(dialog).contains(QStringLiteral("Error = 550")))
            return false;
        EXPECT_TRUE(dialog->isVisible()); // the error line keeps the dialog open
        // Nothing is left to cancel.
        EXPECT_EQ(part<QPushButton>(dialog, "CancelBtn")->text(), u"Close");
        if (leave == Leave::CancelButton)
            clickOn(part<QPushButton>(dialog, "CancelBtn"));
        else if (leave == Leave::EscKey)
            pressKey(dialog, Qt::Key_Escape);
        else
            QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
        return true;
    })});
    QList<ListingRow> rows{ListingRow{QStringLiteral("stale"), QString(), 0}};
    // The dialog is created here instead of through FetchListing, so that its log and its
    // Cancelled flag can still be read after it has ended.
    TUPDftpDlg dialog(&owner);
    const int result = dialog.RunListing(site.site().siteEntry(QStringLiteral("/missing")));
    EXPECT_EQ(result, TUPDftpDlg::kCancelled);
    // All three ways out return kCancelled. The close box does so without setting Cancelled and
    // without a beep, while the button and Esc go through the cancel path, which logs a message
    // and beeps once.
    if (leave == Leave::CloseBox) {
        EXPECT_FALSE(dialog.Cancelled);
        EXPECT_TRUE(beeps.heard.empty());
    } else {
        EXPECT_TRUE(logOf(&dialog).endsWith(QStringLiteral("\n\nUser cancelled operation...")));
        EXPECT_EQ(beeps.heard, std::vector<quint16>{MB_ICONHAND});
    }
    EXPECT_TRUE(logOf(&dialog).startsWith(QStringLiteral("Connecting...\n")));

    // The same failure again through FetchListing, which must return false and empty the caller's
    // rows, stale one included.
    ModalDriver again({cancelOnceLogged(QStringLiteral("Error = 550"))});
    EXPECT_FALSE(FetchListing(&owner, site.site().siteEntry(QStringLiteral("/missing")), rows));
    EXPECT_TRUE(rows.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Leaving, FailedListingTest,
                         ::testing::Values(Leave::CancelButton, Leave::EscKey, Leave::CloseBox));

// A request the client refuses is told in the error box before any session dialog shows.
TEST_F(FtpSessionDialogTest, EmptySiteCannotStartTheRequest) {
    QList<ListingRow> rows{ListingRow{QStringLiteral("stale"), QString(), 0}};
    QString told;
    ModalDriver driver({on("QMessageBox", [&](QWidget *box) {
        told = static_cast<QMessageBox *>(box)->text();
        static_cast<QMessageBox *>(box)->accept();
        return true;
    })});
    // An empty entry yields an empty host name, which the client refuses with an exception; its
    // message is what the box shows.
    EXPECT_FALSE(FetchListing(&owner, QString(), rows));
    EXPECT_EQ(told, QStringLiteral("DNS lookup: invalid host name."));
    EXPECT_TRUE(rows.isEmpty());
    // No session dialog may be left running as modal once the call has returned.
    EXPECT_EQ(topModal<TUPDftpDlg>(), nullptr);
}

TEST_F(FtpSessionDialogTest, VerifiedDownloadIsMadeExecutable) {
    const QString name = QStringLiteral("wzgood.exe");
    const QByteArray content(70000, 'u');
    site.publish(name, content);
    const QString local = SignedSite::localPath(name);
    ModalDriver driver({}); // the dialog ends by itself
    // The return value alone is not enough: the checks below also want the bytes unchanged, the
    // execute permission set and the signature file removed.
    EXPECT_TRUE(FetchFile(&owner, site.entry(), name, content.size(), local));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    EXPECT_TRUE(QFileInfo(local).isExecutable());
    EXPECT_FALSE(LocalFiles::fileExists(local + QStringLiteral(".minisig")));
}

// One way for the signature check to fail. The name is also the published file's name, and the
// logged text is searched for without regard to case.
struct SignatureCase {
    const char *name;
    SignedSite::Signature signature;
    bool trustedKey;
    const char *logged; // what the log's last line says
};

class RejectedSignatureTest : public FtpSessionDialogTest,
                              public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(RejectedSignatureTest, UpdateIsDeletedAndTheDialogStaysOpen) {
    const SignatureCase &c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    site.publish(name, SignedSite::markerScript(QStringLiteral("/nonexistent/marker")),
                 c.signature);
    // Must happen before the fetch: the signature itself is good here, so the missing key is the
    // only reason for the rejection.
    if (!c.trustedKey)
        qunsetenv("MWUPD_TRUSTED_KEY");
    const QString local = SignedSite::localPath(name);
    QString lastLine;
    QString firstLines;
    QStringList received; // how much of the update arrived in how long
    ModalDriver driver({on("TUPDftpDlg", [&](QWidget *dialog) {
        const QString log = logOf(dialog);
        // The log ends this way only after the verdict, so the step does not press the button
        // while the transfer is still running.
        if (!log.endsWith(QStringLiteral("not started.")))
            return false;
        lastLine = log.section(u'\n', -1);
        firstLines = log.section(u'\n', 0, 1);
        EXPECT_EQ(part<QPushButton>(dialog, "CancelBtn")->text(), u"Close");
        // Picks out lines such as "Received 1.5 KiB in 0.2 s". Exactly one is expected, so
        // fetching the signature must not add a second.
        received = log.split(u'\n').filter(
            QRegularExpression(QStringLiteral("^Received [0-9.]+ (bytes|KiB) in [0-9.]+ s")));
        clickOn(part<QPushButton>(dialog, "CancelBtn"));
        return true;
    })});
    // The expected size is 0, the case in which the dialog shows no counter.
    EXPECT_FALSE(FetchFile(&owner, site.entry(), name, 0, local));
    EXPECT_TRUE(lastLine.contains(QString::fromLatin1(c.logged), Qt::CaseInsensitive))
        << lastLine.toStdString();
    EXPECT_EQ(firstLines,
              updatesDirectoryLine(updatesDirectory()) + QStringLiteral("\nConnecting..."));
    EXPECT_EQ(received.size(), 1);
    // The download itself succeeded, yet a rejected update must leave neither the program nor its
    // signature on the disk.
    EXPECT_FALSE(LocalFiles::fileExists(local));
    EXPECT_FALSE(LocalFiles::fileExists(local + QStringLiteral(".minisig")));
}

// The first four cases vary the signature while a key is set; the last has a good signature but no
// key. Each expects its own reason in the log.
INSTANTIATE_TEST_SUITE_P(
    Signatures, RejectedSignatureTest,
    ::testing::Values(
        SignatureCase{"wznone.exe", SignedSite::Signature::None, true, "No signature"},
        SignatureCase{"wzbad.exe", SignedSite::Signature::Tampered, true, "signature"},
        SignatureCase{"wzforeign.exe", SignedSite::Signature::Foreign, true, "key"},
        SignatureCase{"wzother.exe", SignedSite::Signature::OtherName, true, "another file"},
        SignatureCase{"wznokey.exe", SignedSite::Signature::Good, false, "key"}));

TEST_F(FtpSessionDialogTest, CancelDuringDownloadDeletesThePartialFile) {
    ScriptedFtpServer server;
    // The server sends 1000 bytes and then stalls, while the caller expects 5000. The label
    // therefore stays at "1000 of 5000 bytes ", which gives the step a steady point at which to
    // cancel.
    server.dataAction = ScriptedFtpServer::DataAction::Stall;
    server.payload = QByteArray(1000, 'p');
    const QString name = QStringLiteral("wzstall.exe");
    const QString local = SignedSite::localPath(name);
    QString log;
    ModalDriver driver({on("TUPDftpDlg", [&](QWidget *dialog) {
        if (part<QLabel>(dialog, "Label1")->text() != QStringLiteral("1000 of 5000 bytes "))
            return false;
        // FetchFile owns this dialog, so the log is copied as the dialog finishes; after the call
        // has returned there is nothing left to read it from.
        QObject::connect(static_cast<QDialog *>(dialog), &QDialog::finished, dialog,
                         [&log, dialog] { log = logOf(dialog); });
        clickOn(part<QPushButton>(dialog, "CancelBtn"));
        return true;
    })});
    EXPECT_FALSE(FetchFile(&owner, server.hostName() + SignedSite::kDirectory, name, 5000, local));
    // Cancelling beeps exactly once; deleting the partial file adds no second beep.
    EXPECT_EQ(beeps.heard, std::vector<quint16>{MB_ICONHAND});
    // Nothing unverified stays in the updates directory.
    EXPECT_TRUE(
        log.endsWith(QStringLiteral("User cancelled operation...\nDeleting wzstall.exe...")))
        << log.toStdString();
    EXPECT_FALSE(LocalFiles::fileExists(local));
}

TEST_F(FtpSessionDialogTest, LocalProblemsAreTold) {
    QTemporaryDir scratch;
    const QString blocker = scratch.filePath(QStringLiteral("file"));
    // Creates a plain file. Since the target path below runs through it as if it were a directory,
    // the "sub" directory cannot be made, whatever the user's permissions.
    QFile(blocker).open(QIODevice::WriteOnly);
    site.publish(QStringLiteral("wzlocal.exe"), "content");

    QString boxText;
    ModalDriver noDirectory({onDo("QMessageBox", [&](QWidget *box) {
        boxText = static_cast<QMessageBox *>(box)->text();
        clickOn(static_cast<QMessageBox *>(box)->button(QMessageBox::Ok));
    })});
    // The directory is tried before the session, so the problem is told in a message box and not
    // in the dialog's log.
    EXPECT_FALSE(FetchFile(&owner, site.entry(), QStringLiteral("wzlocal.exe"), 7,
                           blocker + QStringLiteral("/sub/wzlocal.exe")));
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("Cannot create the directory")))
        << boxText.toStdString();

    // A directory standing at the update's path: the file cannot be made, and nothing is
    // fetched.
    const QString directory = SignedSite::localPath(QStringLiteral("wzlocal.exe"));
    QDir().mkpath(directory);
    // Here the session dialog does open and tells the problem in its log, then waits for the user,
    // so the step has to close it.
    ModalDriver unwritable({cancelOnceLogged(QStringLiteral("Cannot delete ") + directory)});
    EXPECT_FALSE(FetchFile(&owner, site.entry(), QStringLiteral("wzlocal.exe"), 7, directory));
    // rmdir removes only an empty directory; this clears the update's path again for other tests.
    QDir().rmdir(directory);
}

} // namespace
