#include "ftp/UPDFtpDlg.h"

#include "common/ErrorBox.h"
#include "common/HostPort.h"
#include "common/LocalFiles.h"
#include "common/MwError.h"
#include "common/Settings.h"
#include "common/SysResult.h"
#include "common/UPDutil.h"
#include "common/UpdatePaths.h"
#include "common/WindowHelpers.h"
#include "ftp/ListingParser.h"
#include "ftp/TransferProgress.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <utility>

TUPDftpDlg::TUPDftpDlg(QWidget *owner, const Settings::Snapshot &settings)
    : ModalForm(owner)
    , settings_(settings) {
    setWindowTitle(QStringLiteral("Marblewing FTP"));
    setFont(sansFont(11));
    setFixedSize(341, 161);

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setGeometry(8, 136, 233, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(sansFont(13));
    Label1->setAccessibleName(tr("Bytes received"));

    CancelBtn = makeButton(this, tr("Cancel"), QRect(257, 131, 75, 25));
    setCancelButton(CancelBtn); // Esc runs the cancel steps; the close box does not
    connect(CancelBtn, &QPushButton::clicked, this, guarded(this, &TUPDftpDlg::CancelBtnClick));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(8, 105, 291, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setAccessibleName(tr("Download progress"));

    // The panel lies over the progress bar: the user sees the byte counter, not the bar.
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 341, 129);
    Panel1->setFrameShape(QFrame::NoFrame);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(5, 5, 5, 5);

    Display = new QPlainTextEdit(Panel1);
    Display->setReadOnly(true);
    // Long lines (a refusal's reason) wrap at the log's width: read without scrolling.
    Display->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Display->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Display->setAccessibleName(tr("Session log"));
    Display->setAccessibleDescription(tr("The FTP session's messages, the latest last"));
    Display->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panelLayout->addWidget(Display);
    keepShowingLastLine(Display);

    FTP = new TFtpClient(this);
    FTP->Timeout = 15;
    FTP->Binary = true;
    FTP->Options = ftpAcceptLF;
    FTP->OnDisplay = guarded(this, &TUPDftpDlg::FTPDisplay);
    FTP->OnProgress = guarded(this, &TUPDftpDlg::FTPProgress);
    FTP->OnRequestDone = guarded(this, &TUPDftpDlg::FTPRequestDone);
    FTP->OnSessionClosed = guarded(this, &TUPDftpDlg::FTPSessionClosed);
    // A download's road; the client's other requests still end in FTPRequestDone.
    road_ = new UpdateRoad(FTP, this);
    road_->onStage = guarded(this, &TUPDftpDlg::roadStageEntered);
    road_->onFinished = guarded(this, &TUPDftpDlg::roadEnded);
    // A lost connection and its resume, told like the component's status lines.
    road_->onLog = guarded(this, &TUPDftpDlg::roadLogged);

    // The controls carry their field names, as the form's components do.
    const std::pair<QObject *, const char *> names[] = {
        {Label1, "Label1"}, {CancelBtn, "CancelBtn"}, {ProgressBar1, "ProgressBar1"},
        {Panel1, "Panel1"}, {Display, "Display"},     {FTP, "FTP"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));

    setTabOrder(Display, CancelBtn);
    Display->setFocus();

    CenterForm(this, owner);
    FTP->PassWord = settings_.password;
    FTP->Passive = settings_.passiveFtpMode;
    FTP->UserName = QStringLiteral("anonymous");
    FTP->Port = QStringLiteral("ftp");
    ExpectedSize = 0;
    Cancelled = false;
    Label1->setText(QString());
}

TUPDftpDlg::~TUPDftpDlg() {
    // The client goes first, so that no event of a request still running reaches a dialog
    // that is half destroyed.
    delete FTP;
    FTP = nullptr;
}

void TUPDftpDlg::startRequest(const QString &siteEntry, const QString &firstLine) {
    const SiteEntryParts parts = splitSiteEntry(siteEntry);
    Display->clear();
    rateLine_ = -1;
    if (!firstLine.isEmpty())
        Display->appendPlainText(firstLine);
    Display->appendPlainText(tr("Connecting..."));
    FTP->HostName = parts.host;
    FTP->HostDirName = parts.directory;
}

int TUPDftpDlg::RunListing(const QString &siteEntry) {
    const SysValue<QString> listing = createListingFile(kListingFileName);
    if (!listing) {
        // Told in the log like a failed request; the user leaves with Cancel.
        Display->clear();
        Display->appendPlainText(listing.errorText());
        return exec();
    }
    ListingPath = *listing;
    startRequest(siteEntry);
    FTP->LocalFileName = ListingPath;
    FTP->DirectoryAsync();
    return exec();
}

int TUPDftpDlg::RunDownload(const QString &siteEntry, const QString &hostFileName,
                            qint32 expectedSize, const QString &localPath) {
    Verified = VerifiedUpdate();
    const QString directory = LocalFiles::directoryPart(localPath);
    if (directory == updatesDirectory() + u'/') {
        if (const std::optional<QString> problem = makeUpdatesDirectory()) {
            DirectoryProblem = *problem;
            return kNoDirectory;
        }
    } else if (!LocalFiles::directoryExists(directory)) {
        if (const SysResult made = LocalFiles::createDirectory(directory); !made) {
            DirectoryProblem =
                tr("Cannot create the directory \"%1\": %2").arg(directory, made.reason());
            return kNoDirectory;
        }
    }
    startRequest(siteEntry, updatesDirectoryLine(directory.chopped(1)));
    ExpectedSize = expectedSize;
    LastCount = 0;
    throttle_.restart();
    meter_.restart();
    try {
        road_->start(hostFileName, expectedSize, settings_.trustedKeys);
    } catch (const MwError &problem) {
        // Boundary: told in the log like a failed request (the update's file cannot be made,
        // the updates directory is not private); the user leaves with Cancel.
        Display->appendPlainText(problem.message());
        return exec();
    }
    const int result = exec();
    if (road_->running()) { // closed by the close box: nothing unverified is kept
        FTP->Abort();
        road_->cancel();
    }
    return result;
}

void TUPDftpDlg::FTPDisplay(QString &msg) {
    if (!Cancelled)
        Display->appendPlainText(msg);
}

void TUPDftpDlg::FTPProgress(qint64 count, bool &abort) {
    if (Cancelled)
        abort = true;
    if (abort)
        return;
    if (!(ExpectedSize > 0)) {
        meter_.record(count); // no counter, but the log tells how much arrived in how long
        return;
    }
    if (throttle_.offer(count))
        showCount(count);
}

void TUPDftpDlg::showCount(qint64 count) {
    setFittingText(Label1, tr("%1 bytes ").arg(countOfExpectedText(count, ExpectedSize)));
    ProgressBar1->setValue(percentOfExpected(count, ExpectedSize));
    LastCount = static_cast<double>(count);
    meter_.record(count);
    if (!Cancelled)
        showRateLine(meter_.rateText(ExpectedSize));
}

// The counter beside Cancel has no room for more: the rate and the time left are the log's
// last line, kept last while the download runs.
void TUPDftpDlg::showRateLine(const QString &text) {
    if (text.isEmpty())
        return;
    QTextDocument *log = Display->document();
    if (rateLine_ < 0 || rateLine_ != log->blockCount() - 1) {
        endRateLine();
        Display->appendPlainText(text);
        rateLine_ = log->blockCount() - 1;
        return;
    }
    const QTextBlock line = log->findBlockByNumber(rateLine_);
    if (line.text() == text)
        return;
    QTextCursor cursor(line);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

// Takes the rate line out of the log, with the line break that set it apart.
void TUPDftpDlg::endRateLine() {
    if (rateLine_ < 0)
        return;
    const QTextBlock line = Display->document()->findBlockByNumber(rateLine_);
    rateLine_ = -1;
    if (!line.isValid())
        return;
    QTextCursor cursor(line);
    const int end = line.position() + line.length() - 1; // before the block's separator
    if (line.blockNumber() > 0)
        cursor.setPosition(line.position() - 1);
    cursor.setPosition(line.next().isValid() && line.blockNumber() == 0 ? end + 1 : end,
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// The last count the throttle held back, once the transfer has ended.
void TUPDftpDlg::showFinalCount() {
    if (const std::optional<qint64> count = throttle_.takePending(); count && ExpectedSize > 0)
        showCount(*count);
}

void TUPDftpDlg::FTPRequestDone(TFtpRequest rqType, quint16 error) {
    if (error != 0) {
        QString line = tr("Error = %1 (%2)").arg(QString::number(error), FTP->ErrorMessage());
        FTPDisplay(line);
        return;
    }
    if (rqType != ftpDirectoryAsync)
        return; // a download ends through its road
    if (Cancelled) {
        // A cancelled listing's file is not read; one that cannot be deleted is overwritten
        // by the next listing.
        if (LocalFiles::fileExists(ListingPath))
            (void)LocalFiles::deleteFile(ListingPath);
        PlayBeep(MB_ICONHAND);
    } else {
        done(kSucceeded);
    }
}

// The download's end: a verified update ends the run; anything else is told in the log
// (even once cancelled, for the lines about deleted files) and the user leaves.
void TUPDftpDlg::roadEnded(const UpdateRoad::Result &result) {
    showFinalCount();
    endRateLine();
    if (result.kind == UpdateRoad::Result::Kind::Verified) {
        Verified = result.verified;
        done(kSucceeded);
        return;
    }
    for (const QString &line : result.lines)
        Display->appendPlainText(line);
}

void TUPDftpDlg::FTPSessionClosed(quint16) {}

void TUPDftpDlg::roadLogged(const QString &line) {
    QString msg = line;
    FTPDisplay(msg);
}

void TUPDftpDlg::roadStageEntered(UpdateRoad::Stage stage) {
    if (stage != UpdateRoad::Stage::Signature)
        return;
    showFinalCount();
    ExpectedSize = 0; // the counter keeps showing the update's transfer
    // The update's bytes have all arrived: how many in how long replaces the rate.
    endRateLine();
    QString summary = meter_.summaryText();
    FTPDisplay(summary);
    meter_.restart(); // the signature's bytes are not the update's
}

void TUPDftpDlg::CancelBtnClick() {
    // Abort runs no event and the aborted request never reports its end; the road, told
    // below, deletes what the download wrote.
    Cancelled = true;
    FTP->Abort();
    endRateLine();
    Display->appendPlainText(QString());
    Display->appendPlainText(tr("User cancelled operation..."));
    road_->cancel(); // tells of the files it deletes
    PlayBeep(MB_ICONHAND);
    blockingPause(1000);
    done(kCancelled);
}

bool FetchListing(QWidget *owner, const QString &siteEntry, QList<ListingRow> &target,
                  const Settings::Snapshot &settings) {
    target.clear();
    bool result = false;
    TUPDftpDlg dialog(owner, settings);
    if (dialog.RunListing(siteEntry) == TUPDftpDlg::kSucceeded &&
        LocalFiles::fileExists(dialog.ListingPath)) {
        QList<ListingRow> rows;
        ParseListing(rows, dialog.ListingPath);
        target = rows;
        result = true;
    }
    // What a failed listing left behind; a file that cannot be deleted is overwritten by the
    // next listing.
    if (LocalFiles::fileExists(dialog.ListingPath))
        (void)LocalFiles::deleteFile(dialog.ListingPath);
    return result;
}

bool FetchFile(QWidget *owner, const QString &siteEntry, const QString &hostFileName,
               qint32 expectedSize, const QString &localPath, VerifiedUpdate *verified,
               const Settings::Snapshot &settings) {
    TUPDftpDlg dialog(owner, settings);
    const int result = dialog.RunDownload(siteEntry, hostFileName, expectedSize, localPath);
    if (result == TUPDftpDlg::kNoDirectory)
        showErrorBox(owner, dialog.DirectoryProblem);
    const bool fetched = result == TUPDftpDlg::kSucceeded && dialog.Verified.isValid() &&
                         LocalFiles::fileExists(localPath);
    if (verified)
        *verified = fetched ? dialog.Verified : VerifiedUpdate();
    return fetched;
}
