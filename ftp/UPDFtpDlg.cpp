#include "ftp/UPDFtpDlg.h"

#include "common/core/LocalFiles.h"
#include "common/core/SysResult.h"
#include "common/core/UpdatePaths.h"
#include "common/formkit/CounterLabel.h"
#include "common/formkit/ErrorBox.h"
#include "common/formkit/WindowHelpers.h"
#include "common/utility/UPDutil.h"
#include "ftp/TransferMeter.h"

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
    : ModalForm(owner) {
    setWindowTitle(QStringLiteral("Marblewing FTP"));
    setFont(sansFont(11));
    setFixedSize(341, 161);

    Label1 = new CounterLabel(tr("Bytes received"), this);
    Label1->setGeometry(8, 136, 233, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(sansFont(13));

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

    session_ = std::make_unique<UpdateSession>(settings);
    session_->onDisplay = guarded(this, &TUPDftpDlg::FTPDisplay);
    session_->onProgress = guarded(this, &TUPDftpDlg::FTPProgress);
    session_->onStage = guarded(this, &TUPDftpDlg::stageEntered);
    session_->onFinished = guarded(this, &TUPDftpDlg::FTPRequestDone);
    session_->onSessionClosed = guarded(this, &TUPDftpDlg::FTPSessionClosed);
    FTP = session_->client();

    // The controls carry their field names, as the form's components do.
    const std::pair<QObject *, const char *> names[] = {{Label1, "Label1"},
                                                        {CancelBtn, "CancelBtn"},
                                                        {ProgressBar1, "ProgressBar1"},
                                                        {Panel1, "Panel1"},
                                                        {Display, "Display"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));

    setTabOrder(Display, CancelBtn);
    Display->setFocus();

    CenterForm(this, owner); // the session has set up the client's login
    ExpectedSize = 0;
    Cancelled = false;
    Label1->setText(QString());
}

TUPDftpDlg::~TUPDftpDlg() {
    // The session goes first, so that no event of a request still running reaches a dialog
    // that is half destroyed.
    session_.reset();
    FTP = nullptr;
}

int TUPDftpDlg::RunListing(const QString &siteEntry) {
    Display->clear();
    rateLine_ = -1;
    const SysResult started = session_->list(siteEntry);
    ListingPath = session_->listingPath();
    if (!started) { // told in the log like a failed request; the user leaves with Cancel
        Display->appendPlainText(started.errorText());
        Ended = RunEnd::Failed;
    }
    return exec();
}

int TUPDftpDlg::RunDownload(const QString &siteEntry, const QString &hostFileName,
                            qint64 expectedSize, const QString &localPath) {
    Verified = VerifiedUpdate();
    // The session saves an update under its name in the updates directory, and nowhere else.
    const std::optional<QString> updatePath = UpdateSession::updatePathOf(hostFileName);
    if (!updatePath || localPath != *updatePath) {
        const QString directory = LocalFiles::directoryPart(localPath);
        DirectoryProblem =
            (LocalFiles::directoryExists(directory)
                 ? tr("Cannot save the update in the directory \"%1\": updates are saved in %2 "
                      "only.")
                 : tr("Cannot create the directory \"%1\": updates are saved in %2 only."))
                .arg(directory, updatesDirectory());
        return kNoDirectory;
    }
    if (const std::optional<QString> problem = makeUpdatesDirectory()) {
        DirectoryProblem = *problem;
        return kNoDirectory;
    }
    Display->clear();
    rateLine_ = -1;
    ExpectedSize = expectedSize;
    LastCount = 0;
    if (const SysResult started = session_->download(siteEntry, hostFileName, expectedSize);
        !started) { // told in the log like a failed request; the user leaves with Cancel
        Display->appendPlainText(started.errorText());
        Ended = RunEnd::Failed;
    }
    const int result = exec();
    session_->cancel(); // closed by the close box while running: nothing unverified is kept
    return result;
}

void TUPDftpDlg::FTPDisplay(QString &msg) {
    if (!Cancelled)
        Display->appendPlainText(msg);
}

void TUPDftpDlg::FTPProgress(qint64 count, bool &abort) {
    if (Cancelled)
        abort = true;
    if (abort || !(ExpectedSize > 0))
        return;
    showCount(count);
}

void TUPDftpDlg::showCount(qint64 count) {
    // The exact count while it fits the counter, else the sizes in binary units.
    Label1->showFitting(
        tr("%1 bytes ").arg(countOfExpectedText(count, ExpectedSize)),
        countOfExpectedText(byteSizeText(count), byteSizeText(static_cast<qint64>(ExpectedSize))));
    ProgressBar1->setValue(percentOfExpected(count, ExpectedSize));
    LastCount = static_cast<double>(count);
    const QString rate = session_->measure(count, ExpectedSize);
    if (!Cancelled)
        showRateLine(rate);
}

// The counter beside Cancel has no room for more: the rate and the time left are the log's
// last line, kept last while the download runs.
void TUPDftpDlg::showRateLine(const QString &text) {
    if (text.isEmpty())
        return endRateLine();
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

// The end of the listing or of the download. A failed request's lines go through the trace
// like any of its lines; what a refused or cancelled download deleted shows even once
// cancelled.
void TUPDftpDlg::FTPRequestDone(const UpdateSession::Result &result) {
    using Kind = UpdateSession::Result::Kind;
    endRateLine();
    switch (result.kind) {
    case Kind::Listed:
        done(kSucceeded);
        return;
    case Kind::Verified:
        Verified = session_->verified();
        done(kSucceeded);
        return;
    case Kind::Failed:
        for (QString line : result.lines)
            FTPDisplay(line);
        Ended = Cancelled ? RunEnd::Cancelled : RunEnd::Failed;
        // Nothing is left to cancel: the button leaves the dialog, as after a refusal.
        CancelBtn->setText(tr("Close"));
        return;
    case Kind::Refused:
        for (const QString &line : result.lines)
            Display->appendPlainText(line);
        Ended = RunEnd::Refused;
        CancelBtn->setText(tr("Close"));
        return;
    case Kind::Cancelled:
        for (const QString &line : result.lines)
            Display->appendPlainText(line);
        Ended = RunEnd::Cancelled;
        return;
    }
}

void TUPDftpDlg::FTPSessionClosed(quint16) {}

// The update's bytes have all arrived: how many in how long, which the session tells next,
// replaces the rate.
void TUPDftpDlg::stageEntered(UpdateSession::Stage stage) {
    if (stage == UpdateSession::Stage::Signature)
        endRateLine();
}

void TUPDftpDlg::CancelBtnClick() {
    Cancelled = true;
    Ended = RunEnd::Cancelled;
    endRateLine();
    Display->appendPlainText(QString());
    Display->appendPlainText(tr("User cancelled operation..."));
    // Ends the request at once; its end tells of the files it deleted.
    session_->cancel();
    PlayBeep(MB_ICONHAND);
    blockingPause(1000);
    done(kCancelled);
}

namespace {

// The run's log lines, and how it ended when it did not succeed.
void keepRun(RunLog *log, const TUPDftpDlg &dialog, bool succeeded) {
    if (log == nullptr)
        return;
    if (!dialog.Display->document()->isEmpty())
        log->add(dialog.Display->toPlainText().split(u'\n'));
    if (!dialog.DirectoryProblem.isEmpty())
        log->add(dialog.DirectoryProblem);
    log->setEnd(succeeded ? RunEnd::Cancelled
                          : (dialog.DirectoryProblem.isEmpty() ? dialog.Ended : RunEnd::Failed));
}

} // namespace

bool FetchListing(QWidget *owner, const QString &siteEntry, QList<ListingRow> &target,
                  const Settings::Snapshot &settings, RunLog *log) {
    target.clear();
    TUPDftpDlg dialog(owner, settings);
    const bool listed = dialog.RunListing(siteEntry) == TUPDftpDlg::kSucceeded;
    keepRun(log, dialog, listed);
    if (!listed)
        return false; // the session has deleted what the listing left
    const std::optional<QList<ListingRow>> rows = dialog.session().takeListing();
    if (!rows)
        return false;
    target = *rows;
    return true;
}

bool FetchFile(QWidget *owner, const QString &siteEntry, const QString &hostFileName,
               qint64 expectedSize, const QString &localPath, VerifiedUpdate *verified,
               const Settings::Snapshot &settings, RunLog *log) {
    TUPDftpDlg dialog(owner, settings);
    const int result = dialog.RunDownload(siteEntry, hostFileName, expectedSize, localPath);
    if (result == TUPDftpDlg::kNoDirectory)
        showErrorBox(owner, dialog.DirectoryProblem);
    const bool fetched = result == TUPDftpDlg::kSucceeded && dialog.Verified.isPresent();
    keepRun(log, dialog, fetched);
    if (verified)
        *verified = fetched ? dialog.Verified : VerifiedUpdate();
    return fetched;
}
