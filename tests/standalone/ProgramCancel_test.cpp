// Cancel while a transfer runs: the transfer is aborted at once and what it wrote goes,
// whatever the server would still send. A scripted server gives each reply on demand.

#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "common/formkit/WindowHelpers.h"
#include "ftp/ListingParser.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/standalone/ProgramTestSupport.h"
#include "tests/support/ScriptedFtpServer.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using standalone::TUPDateMwDlg;
using standalone::TUPDdirectoryDlg;

namespace {

using DataAction = ScriptedFtpServer::DataAction;

// Cancels the dialog during the listing or the update's download and checks the log, the files
// left and the result 2. The scripted server first serves a one-line listing; for download cases
// its action and payload are changed while the selection dialog is open, between the two
// transfers. The driver's steps press the buttons while exec() runs. One suite cancels from within
// a progress event, the other presses Cancel while no byte arrives and so no such event can help.
const QString kUpdate = QStringLiteral("sample.exe");
// The size the listing promises. A payload of 300 bytes is therefore a partial update, one of 1000
// a whole one.
constexpr int kListedSize = 1000;

// One moment to cancel at, and how the server behaves around it. In the listing case payloadBytes
// is not read, since the selection dialog does not open.
struct CancelCase {
    const char *name;
    bool duringListing;     // else during the update's download
    DataAction dataAction;  // of the cancelled transfer
    int payloadBytes;       // of the update sent before the server waits or closes
    const char *finalReply; // the server's reply once the transfer has ended
    bool cancelAfterShown;  // Cancel after the progress event was shown, else before it
    bool partialDeleted;    // "Deleting sample.exe..." and the file gone (any unverified one)
};

class CancelTest : public ProgramTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, AbortsTheTransferAndCloseEnds) {
    const CancelCase &c = GetParam();
    ScriptedFtpServer server;
    // Gives "-rw-r--r--   1 ftp ftp 1000 Jan 01 12:00 sample.exe", a listing with a single file,
    // so row 0 is the update.
    server.payload = QStringLiteral("-rw-r--r--   1 ftp ftp %1 Jan 01 12:00 %2\r\n")
                         .arg(kListedSize)
                         .arg(kUpdate)
                         .toLatin1();
    // Here the listing itself is the transfer to cancel, so the server's behaviour must be set
    // before Ok is pressed.
    if (c.duringListing) {
        server.dataAction = c.dataAction;
        server.finalReply = c.finalReply;
    }

    TUPDateMwDlg dialog(nullptr);
    dialog.FtpSite->setItemText(0, server.hostName() + QStringLiteral("/pub/marblewing"));
    bool cancelled = false;
    const auto cancel = [&] {
        // Set before the click, so a progress event that arrives while the click is handled is no
        // longer a target.
        cancelled = true;
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    };
    const auto progress = dialog.FTP->OnProgress;
    dialog.FTP->OnProgress = [&](qint64 count, bool &abort) {
        // ExpectedSize is not positive during the listing. For a download case the listing's event
        // compares false with true and passes by; once the size is 1000 both sides are false and
        // the event is the target. The result is kept, because cancelling changes what it is
        // computed from.
        const bool target = !cancelled && c.duringListing == (dialog.ExpectedSize <= 0);
        if (target && !c.cancelAfterShown)
            cancel();
        progress(count, abort);
        if (target && c.cancelAfterShown)
            cancel();
    };
    bool selectionShown = false;
    ModalDriver driver(
        {when(
             "the dialog", [&] { return topModal<TUPDateMwDlg>() == &dialog; },
             [&] { QTest::mouseClick(dialog.OkBtn, Qt::LeftButton); }),
         when(
             "the selection dialog or the cancelled listing's end",
             [&] { return topModal<TUPDdirectoryDlg>() || (cancelled && !dialog.FTP->Busy()); },
             [&] {
                 // Without a selection dialog the listing was cancelled and there is nothing to
                 // choose; the step then just passes, so one list of steps serves both kinds of
                 // case.
                 TUPDdirectoryDlg *selection = topModal<TUPDdirectoryDlg>();
                 if (!selection)
                     return;
                 selectionShown = true;
                 // The listing is complete and the download has not begun, so these values apply
                 // to the update's transfer.
                 server.dataAction = c.dataAction;
                 server.payload = QByteArray(c.payloadBytes, 'u');
                 server.finalReply = c.finalReply;
                 QListWidget *list = selection->ListBox1;
                 QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                   list->visualItemRect(list->item(0)).center());
                 QTest::mouseClick(selection->OkBtn, Qt::LeftButton);
             }),
         when(
             "the cancelled request's end", [&] { return cancelled && !dialog.FTP->Busy(); },
             [&] {
                 EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
                 const QStringList log = logLines(dialog);
                 // The trace is checked before the last press, which by now reads Close and ends
                 // the dialog.
                 EXPECT_EQ(log.contains(QStringLiteral("User cancelled session!")), true);
                 EXPECT_EQ(log.contains(QStringLiteral("Deleting sample.exe...")),
                           c.partialDeleted);
                 // No trace and no error line once cancelled.
                 EXPECT_TRUE(log.filter(QStringLiteral("Error =")).isEmpty());
                 QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
             })});
    EXPECT_EQ(dialog.exec(), 2);

    EXPECT_EQ(selectionShown, !c.duringListing);
    EXPECT_FALSE(LocalFiles::fileExists(kListingFileName));
    if (!c.duringListing) {
        EXPECT_EQ(LocalFiles::fileExists(SignedSite::localPath(kUpdate)), !c.partialDeleted);
    }
    // No command names the signature file: even when all 1000 bytes had arrived, the cancelled
    // update does not go on to its check.
    EXPECT_TRUE(server.commands().filter(signatureFileName(kUpdate)).isEmpty());
    // Looks for the beep anywhere, as a finished listing sounds one of its own before it.
    EXPECT_TRUE(std::find(beeps.heard.begin(), beeps.heard.end(), MB_ICONHAND) !=
                beeps.heard.end());
}

// The final replies matter as much as the byte counts: a late 226 must not turn a cancelled
// transfer into a success, nor a 426 add an error line.
const CancelCase kCancelCases[] = {
    {"DuringListing", true, DataAction::Stall, 0, "226 Transfer complete.\r\n", false, false},
    {"FewerBytesCountedServerSucceeds", false, DataAction::Stall, 300, "226 Transfer complete.\r\n",
     false, true},
    {"WholeSizeCountedServerSucceeds", false, DataAction::Send, kListedSize,
     "226 Transfer complete.\r\n", true, true},
    {"ServerReportsTheAbort", false, DataAction::Stall, 300,
     "426 Connection closed; transfer aborted.\r\n", false, true},
};

INSTANTIATE_TEST_SUITE_P(CancelCases, CancelTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace

namespace {

// Cancel while the server sends nothing at all: no progress event comes to act on, and
// Cancel still ends the transfer before the click returns, with the usual clean-up.
class StalledCancelTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

// Waits until the server has received the transfer's command, then makes a single press and checks
// the outcome straight after it, with no waiting in between.
TEST_P(StalledCancelTest, ActsAtOnce) {
    const bool duringListing = GetParam();
    ScriptedFtpServer server;
    server.payload = QStringLiteral("-rw-r--r--   1 ftp ftp %1 Jan 01 12:00 %2\r\n")
                         .arg(kListedSize)
                         .arg(kUpdate)
                         .toLatin1();
    const auto stall = [&] {
        server.dataAction = DataAction::Stall;
        // With an empty payload the stalled transfer delivers no byte, hence no progress event.
        server.payload.clear();
    };
    if (duringListing)
        stall();
    TUPDateMwDlg dialog(nullptr);
    dialog.FtpSite->setItemText(0, server.hostName() + QStringLiteral("/pub/marblewing"));
    int progressEvents = 0;
    const auto progress = dialog.FTP->OnProgress;
    dialog.FTP->OnProgress = [&](qint64 count, bool &abort) {
        ++progressEvents;
        progress(count, abort);
    };
    // Compared as a whole command: "LIST", or "RETR sample.exe".
    const QString transferCommand =
        duringListing ? QStringLiteral("LIST") : QStringLiteral("RETR ") + kUpdate;
    std::vector<ModalDriver::Step> steps{when(
        "the dialog", [&] { return topModal<TUPDateMwDlg>() == &dialog; },
        [&] { QTest::mouseClick(dialog.OkBtn, Qt::LeftButton); })};
    if (!duringListing) {
        steps.push_back(when(
            "the selection dialog", [&] { return topModal<TUPDdirectoryDlg>() != nullptr; },
            [&] {
                TUPDdirectoryDlg *selection = topModal<TUPDdirectoryDlg>();
                // Not earlier, or the listing would stall too; not after Ok, or the download might
                // already be served.
                stall();
                QListWidget *list = selection->ListBox1;
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(0)).center());
                QTest::mouseClick(selection->OkBtn, Qt::LeftButton);
            }));
    }
    steps.push_back(when(
        "the stalled transfer", [&] { return server.commands().contains(transferCommand); },
        [&] {
            // Compared with the count before the click, not with zero, since the listing of a
            // download case may have raised events already.
            const int eventsBefore = progressEvents;
            QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
            // Acted on before the click returned, without a progress event.
            EXPECT_EQ(progressEvents, eventsBefore);
            EXPECT_FALSE(dialog.FTP->Busy());
            EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
            EXPECT_FALSE(LocalFiles::fileExists(kListingFileName));
            EXPECT_FALSE(LocalFiles::fileExists(SignedSite::localPath(kUpdate)));
            EXPECT_TRUE(logLines(dialog).filter(QStringLiteral("Error =")).isEmpty());
            QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        }));
    ModalDriver driver(std::move(steps));
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_TRUE(logLines(dialog).contains(QStringLiteral("User cancelled session!")));
}

INSTANTIATE_TEST_SUITE_P(Transfers, StalledCancelTest, ::testing::Bool(), [](const auto &param) {
    return std::string(param.param ? "DuringListing" : "DuringDownload");
});

} // namespace
