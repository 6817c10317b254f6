// The program's dialog while its update's transfer breaks off: the log tells of the lost
// connection and the resume, the download continues, verifies and starts; Cancel while the
// road waits to resume ends at once.

#include "common/core/LocalFiles.h"
#include "common/core/UpdateSignature.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/standalone/ProgramTestSupport.h"
#include "tests/support/ScriptedFtpServer.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using standalone::TUPDateMwDlg;
using standalone::TUPDdirectoryDlg;

namespace {

// Names the update on the site, in the server's listing and in the local copy alike, so a lookup
// by this name finds the same file in all three places.
const QString kUpdate = QStringLiteral("resumed.exe");

// Gives an empty array when the file can't be opened, so a download that is missing shows up as a
// failed comparison with the non-empty content.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The update signed on the site, served by a scripted server whose first transfer of it
// breaks off after half its bytes.
class ProgramResumeTest : public ProgramTest {
protected:
    // Publishes the content on the site, then hands the file and the signature found beside it to
    // the scripted server under their own names. The listing line carries content.size(), the same
    // total the resume test expects in the log's "of N bytes".
    void serve(const QByteArray &content) {
        const QString published = site.publish(kUpdate, content);
        server.payload = QStringLiteral("-rw-r--r--   1 ftp ftp %1 Jan 01 12:00 %2\r\n")
                             .arg(content.size())
                             .arg(kUpdate)
                             .toLatin1();
        server.files[kUpdate.toLatin1()] = content;
        server.files[signatureFileName(kUpdate).toLatin1()] =
            fileBytes(published + QStringLiteral(".minisig"));
        // 350 is the reply that accepts a restart offset, so the client may go on from where the
        // first transfer stopped.
        server.replies["REST"] = "350 Restarting.\r\n";
        server.cutTransfers = 0; // the listing goes through
    }
    // The selection dialog is up only once the listing has come through, so arming a single cut
    // here makes it hit the update and leaves the resumed transfer whole. The step reads half when
    // it runs, so a test must set it before the dialog starts.
    ModalDriver::Step chooseTheUpdate() {
        return when(
            "the selection dialog", [] { return topModal<TUPDdirectoryDlg>() != nullptr; },
            [this] {
                server.cutTransfers = 1;
                server.cutAfter = half;
                TUPDdirectoryDlg *selection = topModal<TUPDdirectoryDlg>();
                QListWidget *list = selection->ListBox1;
                // Item rectangles are in viewport coordinates, so the click has to go to the
                // viewport and not to the list itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(0)).center());
                QTest::mouseClick(selection->OkBtn, Qt::LeftButton);
            });
    }
    ScriptedFtpServer server;
    qsizetype half = 0;
};

TEST_F(ProgramResumeTest, ResumedDownloadVerifiesAndStarts) {
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    // The padding is one line starting with #, which makes the file long enough to cut without
    // adding a command to the script.
    const QByteArray content =
        SignedSite::markerScript(marker) + "# " + QByteArray(200000, 'x') + "\n";
    half = content.size() / 2;
    serve(content);
    TUPDateMwDlg dialog(nullptr);
    dialog.FtpSite->setItemText(0, server.hostName() + QStringLiteral("/pub/marblewing"));
    QString cancelCaption;
    // Stops before the budget's figure, so the text serves as a prefix. With a 97-byte script the
    // content has 200100 bytes and half is 100050, giving "Connection lost after 100050 of 200100
    // bytes; resuming in 1 s (try 2, budget ".
    const QString resuming =
        QStringLiteral("Connection lost after %1 of %2 bytes; resuming in 1 s (try 2, budget ")
            .arg(half)
            .arg(content.size());
    ModalDriver driver(
        {when(
             "the dialog", [&] { return topModal<TUPDateMwDlg>() == &dialog; },
             [&] { QTest::mouseClick(dialog.OkBtn, Qt::LeftButton); }),
         chooseTheUpdate(),
         when(
             "the resume", [&] { return !logLines(dialog).filter(resuming).isEmpty(); },
             [&] { cancelCaption = dialog.CancelBtn->text(); })});
    EXPECT_EQ(dialog.exec(), 1);
    // Must come before waitUntil, so that a quit request left by the finished dialog can't end a
    // later event loop early.
    drainQuitRequest();
    const QStringList log = logLines(dialog);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); })) << log.join('\n').toStdString();
    // While it resumes, the dialog still offers Cancel.
    EXPECT_EQ(cancelCaption, u"Cancel");
    const QStringList lost = log.filter(QStringLiteral("Connection lost"));
    // Stops the test here on an empty list, since first() below needs an element.
    ASSERT_EQ(lost.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(lost.first().startsWith(resuming)) << lost.first().toStdString();
    // The restart offset equals the bytes already received; together with the byte comparison at
    // the end this shows the halves join without gap or overlap.
    EXPECT_TRUE(log.contains(QStringLiteral("> REST %1").arg(half)))
        << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), u"OK...");
    EXPECT_EQ(fileBytes(SignedSite::localPath(kUpdate)), content);
}

TEST_F(ProgramResumeTest, CancelWhileWaitingToResumeEndsAtOnce) {
    const QByteArray content = SignedSite::markerScript(workDir.filePath(QStringLiteral("ran"))) +
                               "# " + QByteArray(100000, 'x') + "\n";
    half = content.size() / 2;
    serve(content);
    TUPDateMwDlg dialog(nullptr);
    dialog.FtpSite->setItemText(0, server.hostName() + QStringLiteral("/pub/marblewing"));
    ModalDriver driver(
        {when(
             "the dialog", [&] { return topModal<TUPDateMwDlg>() == &dialog; },
             [&] { QTest::mouseClick(dialog.OkBtn, Qt::LeftButton); }),
         chooseTheUpdate(),
         when(
             "the pause before the resume",
             [&] { return !logLines(dialog).filter(QStringLiteral("(try 2, budget ")).isEmpty(); },
             [&] {
                 // The checks follow the click directly, with no waiting between: by the time it
                 // returns, the transfer is idle, the partial file is gone and the button reads
                 // Close. The second click then ends the dialog with 2.
                 QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
                 EXPECT_FALSE(dialog.FTP->Busy());
                 EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
                 EXPECT_FALSE(LocalFiles::fileExists(SignedSite::localPath(kUpdate)));
                 EXPECT_TRUE(logLines(dialog).contains(LocalFiles::deletingLine(kUpdate)));
                 QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
             })});
    EXPECT_EQ(dialog.exec(), 2);
    // No command ever named the signature file, so the cancelled download did not go on to
    // verification.
    EXPECT_TRUE(server.commands().filter(signatureFileName(kUpdate)).isEmpty());
}

} // namespace
